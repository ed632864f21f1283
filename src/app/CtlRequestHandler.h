#pragma once

// Answers qv742-ctl on the UI thread. A change is played on the page's own controls (a slider
// moved and released, an option chosen, a combo row picked), so it travels the same routing as
// the user's hand: working copy, profile object, profile file, device write, and the page shows
// it. Readings come from what the page shows. Every value is checked against what the page and
// the mouse's sensor offer before anything changes; the reply is a JSON object.
//
//   list                                   products present: family, connection, firmware, battery
//   get [SETTING]                          one setting or all of the mouse's
//   set SETTING VALUE...                   see kSettings in the source
//   profile list | select NAME|N | export PATH | import PATH
//   profile link NAME|N APP-ID | unlink APP-ID | default NAME|N|none | links

#include "platform/CtlFrames.h"

#include <string>
#include <vector>

namespace Json {
class Value;
}
class CMainWnd;
class COrlithMouseDevice;
class CControlUI;
class CDeviceProfileUI;

class CtlRequestHandler {
public:
    explicit CtlRequestHandler(CMainWnd& window) : m_window(window) {}

    platform::CtlReply Handle(const std::vector<std::string>& words);

private:
    struct Setting;
    static const Setting kSettings[];
    struct Outcome;

    Outcome List();
    Outcome Get(const std::vector<std::string>& words);
    // "get dpi N": stage N (1-7) alone, as "set dpi N VALUE" names it.
    Outcome GetStage(const std::string& stageText);
    Outcome Set(const std::vector<std::string>& words);
    Outcome Profile(const std::vector<std::string>& words);

    // The mouse the commands act on: the selected product when it is a mouse, else a present
    // mouse, whose tile a change selects first (as a click on it would). Null with error set
    // when no mouse is present.
    COrlithMouseDevice* TargetMouse(std::string& error, bool forChange);
    CControlUI* Control(COrlithMouseDevice& mouse, const std::string& name);

    // Readings, each as the page shows it.
    Json::Value DpiStages(COrlithMouseDevice& mouse);
    Json::Value CurrentStage(COrlithMouseDevice& mouse);
    Json::Value ReportRate(COrlithMouseDevice& mouse);
    Json::Value LiftOff(COrlithMouseDevice& mouse);
    Json::Value Debounce(COrlithMouseDevice& mouse);
    Json::Value SleepMinutes(COrlithMouseDevice& mouse, int word);
    Json::Value LightMode(COrlithMouseDevice& mouse);
    Json::Value LightColour(COrlithMouseDevice& mouse);

    // Changes; an empty result is success, anything else the error to report.
    std::string SetDpi(COrlithMouseDevice& mouse, const std::vector<std::string>& args);
    std::string SetDpiEnabled(COrlithMouseDevice& mouse, const std::vector<std::string>& args);
    std::string SetStage(COrlithMouseDevice& mouse, const std::vector<std::string>& args);
    std::string SetReportRate(COrlithMouseDevice& mouse, const std::vector<std::string>& args);
    std::string SetLiftOff(COrlithMouseDevice& mouse, const std::vector<std::string>& args);
    std::string SetDebounce(COrlithMouseDevice& mouse, const std::vector<std::string>& args);
    std::string SetSleep(COrlithMouseDevice& mouse, const char* combo, const std::string& minutes);
    std::string SetLightMode(COrlithMouseDevice& mouse, const std::vector<std::string>& args);
    std::string SetLightColour(COrlithMouseDevice& mouse, const std::vector<std::string>& args);

    Json::Value ProfileList(COrlithMouseDevice& mouse);
    // Selects a profile by number (from 1) or name and hands it to the mouse as the profile
    // combo does; the error text, empty on success.
    std::string SelectProfile(CDeviceProfileUI& panel, COrlithMouseDevice& mouse, const std::string& which);
    // The profile a command names by number (from 1) or name; -1 when none.
    static int ProfileIndex(CDeviceProfileUI& panel, const std::string& which);
    // profile link, unlink and default; the error text, empty on success.
    std::string LinkApplication(CDeviceProfileUI& panel, const std::vector<std::string>& words);
    // The running focus watcher's backend, "none" without one.
    std::string FocusWatcherName();
    // The text of a message key of the language files.
    std::string MessageText(const std::string& key);

    CMainWnd& m_window;
};
