/*
 * Follows the focus under GNOME Shell by letting a DesktopFocusReceiver take calls from the
 * program's shell extension. Start opens the receiver on org.gnome.Shell and asks the shell,
 * through GetExtensionInfo, whether kExtensionUuid is enabled; only then does it start listening.
 * A restarted shell is asked again, but only so the answer can be logged.
 */
#include "platform/dbus/GnomeFocusWatcher.h"

#include "platform/DebugOutput.h"

#include <cstring>

namespace platform {

namespace {

// GNOME Shell's ExtensionState for an enabled extension (ENABLED up to 44, ACTIVE since 45).
constexpr double kExtensionEnabled = 1;

// The "state" member of GetExtensionInfo's a{sv} reply; -1 when it has none.
double ExtensionState(sd_bus_message* reply)
{
    // Example: a reply holding {"state": <1.0>} gives 1, while a state of another type, or no
    // state entry, leaves -1.
    double state = -1;
    if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "{sv}") < 0)
        return state;
    // Each entry is entered, read and exited, so the reply's cursor moves on to the next entry.
    while (sd_bus_message_enter_container(reply, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(reply, "s", &key) < 0)
            return state;
        const bool isState = std::strcmp(key, "state") == 0 && sd_bus_message_enter_container(reply, SD_BUS_TYPE_VARIANT, "d") > 0;
        if (isState)
            sd_bus_message_read(reply, "d", &state);
        else
            sd_bus_message_skip(reply, "v");
        if (isState)
            sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
    }
    return state;
}

} // namespace

GnomeFocusWatcher::~GnomeFocusWatcher()
{
    Stop();
}

bool GnomeFocusWatcher::Start(Handler onFocus)
{
    if (!m_receiver.Open("org.gnome.Shell", std::move(onFocus)))
        return false;
    // Checked before Listen, while CallDesktop may still be used from this thread.
    if (!ExtensionEnabled()) {
        DebugOutput(std::string("focus: GNOME Shell's extension ") + kExtensionUuid + " is not enabled");
        m_receiver.Close();
        return false;
    }
    // A restarted shell enables its extensions again, and the extension reports the focus.
    return m_receiver.Listen([this] {
        if (!ExtensionEnabled())
            DebugOutput(std::string("focus: the restarted GNOME Shell has not enabled ") + kExtensionUuid + "\n");
    });
}

bool GnomeFocusWatcher::ExtensionEnabled()
{
    sd_bus_message* reply = m_receiver.CallDesktop("/org/gnome/Shell", "org.gnome.Shell.Extensions", "GetExtensionInfo",
                                                   "s", kExtensionUuid);
    // A null reply, when the shell is gone or the call failed, counts as not enabled.
    const bool enabled = reply && ExtensionState(reply) == kExtensionEnabled;
    sd_bus_message_unref(reply);
    return enabled;
}

void GnomeFocusWatcher::Stop()
{
    m_receiver.Close();
}

} // namespace platform
