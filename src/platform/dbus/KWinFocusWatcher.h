#pragma once

#include "platform/FocusWatcher.h"
#include "platform/dbus/DesktopFocusReceiver.h"

#include <string>

namespace platform {

// Follows the focus under KDE Plasma: loads the program's KWin script ("kwin/qv742-focus.js" in
// the program folder) through org.kde.kwin.Scripting; the script calls the program's
// DesktopFocusReceiver at every window activation. A KWin that restarts gets the script again.
// Stop unloads the script.
class KWinFocusWatcher : public IFocusWatcher {
public:
    static constexpr const char* kScriptName = "qv742-focus";

    ~KWinFocusWatcher() override;
    // False when KWin is not on the session bus or does not run the script.
    bool Start(Handler onFocus) override;
    void Stop() override;
    const char* Name() const override { return "kwin"; }

private:
    bool LoadScript(const std::string& path);
    void UnloadScript();

    DesktopFocusReceiver m_receiver;
    std::string m_script;
    bool m_loaded = false;
};

} // namespace platform
