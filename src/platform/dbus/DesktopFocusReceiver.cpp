/*
 * Receives a desktop shell's focus reports over the user's session bus and passes them on as
 * FocusedApplication values. Open connects to the bus, follows NameOwnerChanged for the desktop's
 * bus name, records that name's current unique owner, takes kBusName and exports the
 * WindowActivated method. Listen then runs Run on a worker thread, which dispatches both the
 * method calls and the ownership signals. OnWindowActivated accepts a call only from the recorded
 * owner, checks its four texts with ToApplication and hands the result to the focus handler on
 * that thread. Close stops the thread first and then undoes what Open set up.
 */
#include "platform/dbus/DesktopFocusReceiver.h"

#include "platform/DebugOutput.h"
#include "platform/ProcessNames.h"

#include <algorithm>

namespace platform {

namespace {

// Byte limits on a call's texts. Nine pid digits top out at 999999999, which fits an int, so
// std::stoi cannot overflow.
constexpr size_t kMaxIdBytes = 255;
constexpr size_t kMaxTitleBytes = 1024;
constexpr size_t kMaxPidDigits = 9;
// Timeout for outgoing calls such as CallDesktop's, three seconds in microseconds, so a stuck
// shell cannot hold the caller longer than that.
constexpr uint64_t kCallTimeoutUsec = 3'000'000;

bool HasControlCharacters(const std::string& text)
{
    // Bytes from 0x80 up pass, so UTF-8 text is kept; only C0 controls and DEL count.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool IsIdentifier(const std::string& text, bool mayBeEmpty)
{
    if (text.empty())
        return mayBeEmpty;
    return text.size() <= kMaxIdBytes && !HasControlCharacters(text);
}

// Decimal text of a positive process id, or empty for none.
bool ReadPid(const std::string& text, int& pid)
{
    pid = 0;
    if (text.empty())
        return true;
    // For example "1234" gives 1234 and true, while "12a" or "-5" give false. All-zero text such
    // as "0" parses to 0 and fails the check below.
    if (text.size() > kMaxPidDigits || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    pid = std::stoi(text);
    return pid > 0;
}

// These are sd-bus trampolines: userdata is the receiver registered in Open, so each call reaches
// its member.
int OnMethodCall(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    return static_cast<DesktopFocusReceiver*>(userdata)->OnWindowActivated(message);
}

int OnNameOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    return static_cast<DesktopFocusReceiver*>(userdata)->OnOwnerChanged(message);
}

const sd_bus_vtable kFocusVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("WindowActivated", "ssss", "", OnMethodCall, 0),
    SD_BUS_VTABLE_END,
};

// The unique name of the connection owning name; empty when nobody owns it.
std::string OwnerOf(sd_bus* bus, const char* name)
{
    sd_bus_creds* creds = nullptr;
    // Any failure, including an unowned name, gives the empty string that callers read as "shell
    // not running".
    if (sd_bus_get_name_creds(bus, name, SD_BUS_CREDS_UNIQUE_NAME, &creds) < 0)
        return "";
    const char* unique = nullptr;
    std::string owner = sd_bus_creds_get_unique_name(creds, &unique) >= 0 && unique ? unique : "";
    sd_bus_creds_unref(creds);
    return owner;
}

} // namespace

DesktopFocusReceiver::~DesktopFocusReceiver()
{
    Close();
}

bool DesktopFocusReceiver::ToApplication(const std::string& appId, const std::string& instance,
                                         const std::string& pid, const std::string& title, FocusedApplication& app)
{
    if (!IsIdentifier(appId, false) || !IsIdentifier(instance, true) || !ReadPid(pid, app.pid))
        return false;
    app.appId = appId;
    app.instance = instance;
    const bool usableTitle = title.size() <= kMaxTitleBytes && !HasControlCharacters(title);
    app.title = usableTitle ? title : "";
    return true;
}

bool DesktopFocusReceiver::Open(const char* desktopName, IFocusWatcher::Handler onFocus)
{
    if (m_bus || sd_bus_open_user(&m_bus) < 0) {
        m_bus = nullptr;
        return false;
    }
    sd_bus_set_method_call_timeout(m_bus, kCallTimeoutUsec);
    // Followed before the owner is asked, so that a restart in between is not missed.
    m_desktopName = desktopName;
    const std::string match = std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                          "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                              desktopName + "'";
    // The arg0 term limits the signals to those about desktopName.
    if (sd_bus_add_match(m_bus, &m_ownerMatch, match.c_str(), OnNameOwnerChanged, this) < 0) {
        Close();
        return false;
    }
    m_desktopOwner = OwnerOf(m_bus, desktopName);
    // An empty owner means the desktop is not running, an expected case that is not logged; the
    // other failures are logged.
    if (m_desktopOwner.empty() || sd_bus_request_name(m_bus, kBusName, 0) < 0 ||
        sd_bus_add_object_vtable(m_bus, &m_object, kObjectPath, kInterface, kFocusVtable, this) < 0) {
        if (!m_desktopOwner.empty())
            DebugOutput(std::string("focus: cannot offer ") + kBusName + " on the session bus");
        Close();
        return false;
    }
    // Stored only on success, so a failed Open keeps no handler.
    m_onFocus = std::move(onFocus);
    return true;
}

bool DesktopFocusReceiver::Listen(std::function<void()> onShellBack)
{
    // Set before the thread starts, since that thread is the one that calls it.
    m_onShellBack = std::move(onShellBack);
    return m_bus && m_thread.Start([this](Event& stop) { Run(stop); });
}

int DesktopFocusReceiver::OnOwnerChanged(sd_bus_message* message)
{
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    // Only the bus itself sends this signal; the match names its sender.
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0 || m_desktopName != name)
        return 0;
    // An empty new owner means the shell left. Until it comes back, later calls are refused and
    // CallDesktop returns null.
    m_desktopOwner = newOwner;
    if (!m_desktopOwner.empty()) {
        DebugOutput("focus: " + m_desktopName + " is back on the session bus\n");
        if (m_onShellBack)
            m_onShellBack();
    }
    return 0;
}

int DesktopFocusReceiver::OnWindowActivated(sd_bus_message* message)
{
    const char* sender = sd_bus_message_get_sender(message);
    // The sender is compared with the unique name, not the well-known one, so another connection
    // cannot pass itself off as the shell.
    if (!sender || m_desktopOwner != sender)
        return sd_bus_reply_method_errorf(message, SD_BUS_ERROR_ACCESS_DENIED, "only the desktop shell reports focus");
    const char* fields[4] = {};
    FocusedApplication app;
    if (sd_bus_message_read(message, "ssss", &fields[0], &fields[1], &fields[2], &fields[3]) < 0 ||
        !ToApplication(fields[0], fields[1], fields[2], fields[3], app))
        return sd_bus_reply_method_errorf(message, SD_BUS_ERROR_INVALID_ARGS, "not an application");
    // The handler runs on the bus thread and the reply goes out after it returns, so the shell's
    // call waits for the handler.
    app.executable = ProcessNames::Executable(app.pid);
    if (m_onFocus)
        m_onFocus(app);
    return sd_bus_reply_method_return(message, "");
}

void DesktopFocusReceiver::Run(Event& stop)
{
    const int fd = sd_bus_get_fd(m_bus);
    while (!stop.Wait(0)) {
        int processed = 0;
        // Drains every queued message: sd_bus_process returns 0 when nothing is left and a
        // negative value on failure.
        while ((processed = sd_bus_process(m_bus, nullptr)) > 0) {
        }
        // The flush sends the replies queued by the handlers before the thread sleeps.
        if (processed < 0 || sd_bus_flush(m_bus) < 0)
            return; // the session bus went away
        m_waiter.Wait({fd});
    }
}

void DesktopFocusReceiver::StopListening()
{
    // Wake makes the sleeping Wait return so the thread sees the stop request; Stop then waits for
    // the thread to end.
    m_thread.RequestStop();
    m_waiter.Wake();
    m_thread.Stop();
}

void DesktopFocusReceiver::Close()
{
    // The thread is stopped first so that no handler runs while the slots and the connection are
    // freed.
    StopListening();
    if (!m_bus)
        return;
    // The sd-bus unref functions return null, which resets each member so that a second Close does
    // nothing.
    m_object = sd_bus_slot_unref(m_object);
    m_ownerMatch = sd_bus_slot_unref(m_ownerMatch);
    sd_bus_release_name(m_bus, kBusName);
    m_bus = sd_bus_flush_close_unref(m_bus);
    m_desktopOwner.clear();
    m_onShellBack = nullptr;
}

} // namespace platform
