/*
 * Follows the focus under an X11 window manager through the root window's _NET_ACTIVE_WINDOW
 * property, using xcb. Start connects, checks that the window manager lists that property in
 * _NET_SUPPORTED, looks up the atoms it needs and subscribes to property changes on the root. Run
 * then reports the window that is active at start, and each later change, on a worker thread.
 * ReportActive reads the active window id, and Describe turns a window into a FocusedApplication
 * from WM_CLASS, _NET_WM_PID and _NET_WM_NAME, one round trip each.
 */
#include "platform/x11/X11FocusWatcher.h"

#include "platform/ProcessNames.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// xcb replies and events are allocated with malloc and must be released with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// A property is read up to this many 32-bit units (WM_CLASS and titles are short).
constexpr uint32_t kPropertyUnits = 256;

Reply<xcb_get_property_reply_t> ReadProperty(xcb_connection_t* connection, uint32_t window, uint32_t property,
                                             uint32_t type)
{
    // With delete set to 0 the property is left in place; at most 1024 bytes are requested.
    xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, kPropertyUnits);
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

// WM_CLASS is two texts, each ended by a zero byte: the instance, then the class.
void SplitClass(const char* bytes, int length, std::string& instance, std::string& klass)
{
    // Example: "xterm\0XTerm\0" of length 12 gives instance "xterm" and class "XTerm". Without a
    // zero byte, the whole text is the instance and the class stays as it was.
    std::string text(bytes, static_cast<size_t>(length));
    size_t end = text.find('\0');
    instance = text.substr(0, end);
    if (end != std::string::npos && end + 1 < text.size())
        klass = std::string(text.c_str() + end + 1);
}

} // namespace

X11FocusWatcher::~X11FocusWatcher()
{
    Stop();
}

uint32_t X11FocusWatcher::Atom(const char* name) const
{
    // With only_if_exists set to 0, a missing atom is created; 0 is returned when no reply comes.
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : 0;
}

bool X11FocusWatcher::Supported(uint32_t atom) const
{
    xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 0, m_root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so every four bytes make one atom.
    int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == atom)
            return true;
    }
    return false;
}

bool X11FocusWatcher::Start(Handler onFocus)
{
    if (m_connection)
        return false;
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that object must still be disconnected.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    // The root window of the first screen listed in the setup.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_activeAtom = Atom("_NET_ACTIVE_WINDOW");
    if (!m_activeAtom || !Supported(m_activeAtom)) {
        Stop();
        return false;
    }
    // Asked once: each would be a round trip to the server at every focus change.
    m_pidAtom = Atom("_NET_WM_PID");
    m_titleAtom = Atom("_NET_WM_NAME");
    m_utf8Atom = Atom("UTF8_STRING");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // From here the root's PropertyNotify events arrive, among them each change of
    // _NET_ACTIVE_WINDOW.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_onFocus = std::move(onFocus);
    // Set to zero so that the first ReportActive reports whatever window is active.
    m_lastActive = 0;
    return m_thread.Start([this](Event& stop) { Run(stop); });
}

void X11FocusWatcher::Stop()
{
    m_thread.RequestStop();
    m_waiter.Wake();
    m_thread.Stop();
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

void X11FocusWatcher::Run(Event& stop)
{
    // Reports the focus that is already present at start.
    ReportActive();
    const int fd = xcb_get_file_descriptor(m_connection);
    while (!stop.Wait(0) && !xcb_connection_has_error(m_connection)) {
        // The replies read while a window is described can bring events into xcb's queue, where
        // no readable socket would announce them: the queue is looked at again before sleeping.
        if (TakeActiveWindowChange()) {
            ReportActive();
            continue;
        }
        m_waiter.Wait({fd});
    }
}

bool X11FocusWatcher::TakeActiveWindowChange()
{
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The high bit marks events sent by another client; it is masked off so that those events
        // count too.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // Any number of changes in one batch yields a single report, since ReportActive reads
            // the current value.
            changed |= notify->window == m_root && notify->atom == m_activeAtom;
        }
        std::free(event);
    }
    return changed;
}

uint32_t X11FocusWatcher::WindowProperty(uint32_t window, uint32_t property) const
{
    Reply<xcb_get_property_reply_t> reply = ReadProperty(m_connection, window, property, XCB_ATOM_WINDOW);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    // The first 32-bit value of the property; 0 when the property is missing, empty or of another
    // format.
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

FocusedApplication X11FocusWatcher::Describe(uint32_t window) const
{
    FocusedApplication app;
    if (auto klass = ReadProperty(m_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING))
        SplitClass(static_cast<const char*>(xcb_get_property_value(klass.get())),
                   xcb_get_property_value_length(klass.get()), app.instance, app.appId);
    auto pid = ReadProperty(m_connection, window, m_pidAtom, XCB_ATOM_CARDINAL);
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
        app.pid = static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get())));
    auto title = ReadProperty(m_connection, window, m_titleAtom, m_utf8Atom);
    if (title)
        app.title.assign(static_cast<const char*>(xcb_get_property_value(title.get())),
                         static_cast<size_t>(xcb_get_property_value_length(title.get())));
    // The pid stays 0 when the window has no _NET_WM_PID.
    app.executable = ProcessNames::Executable(app.pid);
    return app;
}

void X11FocusWatcher::ReportActive()
{
    uint32_t active = WindowProperty(m_root, m_activeAtom);
    // No window (the desktop itself) or the same one again is no change.
    if (active == 0 || active == m_lastActive)
        return;
    m_lastActive = active;
    FocusedApplication app = Describe(active);
    // Windows with neither a class nor a pid are not reported, though m_lastActive already records
    // them.
    if (m_onFocus && (!app.appId.empty() || app.pid != 0))
        m_onFocus(app);
}

std::vector<FocusedApplication> X11FocusWatcher::KnownWindows() const
{
    std::vector<FocusedApplication> apps;
    if (!m_connection)
        return apps;
    Reply<xcb_get_property_reply_t> list =
        ReadProperty(m_connection, m_root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!list || list->format != 32)
        return apps;
    const auto* windows = static_cast<const uint32_t*>(xcb_get_property_value(list.get()));
    for (int i = 0; i < xcb_get_property_value_length(list.get()) / 4; ++i)
        apps.push_back(Describe(windows[i]));
    return apps;
}

} // namespace platform
