#pragma once

#include "platform/FocusWatcher.h"
#include "platform/dbus/DesktopFocusReceiver.h"

namespace platform {

// Follows the focus under GNOME Shell through the program's shell extension (kExtensionUuid,
// installed with the program, enabled by the user), which calls the DesktopFocusReceiver at
// every focus change and when the program appears on the bus.
class GnomeFocusWatcher : public IFocusWatcher {
public:
    static constexpr const char* kExtensionUuid = "focus@qv742.org";

    ~GnomeFocusWatcher() override;
    // False when GNOME Shell is not on the session bus or the extension is not enabled.
    bool Start(Handler onFocus) override;
    void Stop() override;
    const char* Name() const override { return "gnome"; }

private:
    bool ExtensionEnabled();

    DesktopFocusReceiver m_receiver;
};

} // namespace platform
