#pragma once

// What the title bar's close button does. Where the desktop shows the tray icon the window
// hides to the tray; where it shows none (no StatusNotifier host, no X11 tray) a hidden window
// could not be brought back, so the window is minimised or the program ends, as the user
// chose once in a question that says why. The answer is kept in the settings store.

#include "platform/SettingsStore.h"

#include <functional>

class WindowCloseChoice {
public:
    enum class Action { HideToTray, Minimise, Quit };
    static constexpr const char* kSettingsValue = "CLOSEWITHOUTTRAY"; // dword: 1 minimise, 2 end
    // The question shown with this text key; confirming it minimises.
    static constexpr const char* kQuestionKey = "NoTrayCloseText";

    explicit WindowCloseChoice(platform::SettingsStore& settings) : m_settings(settings) {}

    static constexpr const char* kCloseToTrayValue = "CLOSETOTRAY"; // dword: 0 off, else on
    // ask shows the question and answers true for "minimise"; it is called only while no
    // answer is stored. The tray is used only while "Close to tray" is on.
    Action OnClose(bool trayAvailable, const std::function<bool()>& ask);
    // The settings window's "Close to tray" (on unless the user turned it off).
    bool CloseToTray() const;
    void SetCloseToTray(bool on);

private:
    platform::SettingsStore& m_settings;
};
