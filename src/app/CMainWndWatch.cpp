// CMainWnd, continued: the program's events for qv742-ctl watchers, and following the desktop's focus.
#include "app/CMainWnd.h"

#include "app/ApplicationFocusFollower.h"
#include "app/CDeviceOptionUI.h"
#include "device/COrlithUSBDevice.h"
#include "platform/DebugOutput.h"
#include "ui/CDeviceProfileUI.h"

#include <filesystem>

namespace {

// The family as its folder is named: "mouse", "keyboard", "MousePad", "HD".
std::string FamilyOf(const COrlithUSBDevice* device)
{
    // Returns only the last component of the device folder path, so a folder given as
    // ".../devices/mouse" yields "mouse"; a null device yields an empty string, which is what the
    // events then carry as their family.
    return device ? std::filesystem::path(device->DeviceFolder()).filename().string() : std::string();
}

} // namespace

// The follower keeps references to the device list and the hook, and its callbacks capture this,
// so it must not outlive the window.
void CMainWnd::StartFocusFollower()
{
    m_focus = std::make_unique<ApplicationFocusFollower>(*m_devices, m_hook);
    // Each focus change is published to every watcher as one JSON object.
    m_focus->onFocus = [this](const platform::FocusedApplication& app) {
        Json::Value event;
        event["event"] = "focus";
        event["app_id"] = app.appId;
        event["instance"] = app.instance;
        event["executable"] = app.executable;
        event["pid"] = app.pid;
        m_watchers.Publish(event);
    };
    m_focus->onSwitched = [this](COrlithUSBDevice& device, int index) {
        Json::Value event;
        event["event"] = "profile";
        event["family"] = FamilyOf(&device);
        // Profiles count from 0 internally but from 1 in events: index 0 is published as 1.
        event["index"] = index + 1;
        CDeviceProfileUI* panel = ProfileCommands::PanelOf(&device);
        const std::vector<std::string> names = panel ? panel->ProfileNames() : std::vector<std::string>();
        // The name is empty when the device has no profile panel or the index lies past the
        // panel's name list.
        event["name"] = index < static_cast<int>(names.size()) ? names[index] : std::string();
        event["by"] = "focus";
        m_watchers.Publish(event);
    };
    // Both callbacks dereference m_focus, so they are valid only while the follower set just above
    // exists.
    m_profiles.runningApplications = [this] { return m_focus->RunningApplications(); };
    m_profiles.followingFocus = [this] { return !m_focus->BackendName().empty(); };
    // Failing to start only logs; the callbacks stay installed and followingFocus reports false
    // while BackendName is empty.
    if (!m_focus->Start())
        platform::DebugOutput("no focus watcher for this desktop: profiles follow no application\n");
}

platform::CtlReply CMainWnd::OnCtlRequest(const platform::CtlRequest& request)
{
    // Only a request made of exactly the single word "watch" is taken here; every other request
    // goes to the command handler.
    if (request.words != std::vector<std::string> {"watch"})
        return m_ctl.Handle(request.words);
    // When no further watcher can be added, the reply still carries the request's id.
    if (!m_watchers.Add(request.replyTo))
        return {request.id, platform::kCtlError, "{\"error\": \"too many watchers\"}"};
    return {request.id, platform::kCtlOk, "{\"watching\": true}"};
}

void CMainWnd::PublishTile(int tileIndex, bool present)
{
    // An index without a tile, or a tile without a device, still publishes the event, with an
    // empty family.
    CDeviceOptionUI* tile = m_devices->TileAt(tileIndex);
    COrlithUSBDevice* device = tile ? tile->Device() : nullptr;
    Json::Value event;
    event["event"] = present ? "plugged" : "gone";
    event["family"] = FamilyOf(device);
    m_watchers.Publish(event);
}

void CMainWnd::PublishDeviceCues()
{
    m_cues.onStageChanged = [this](COrlithUSBDevice& device, int stage, int dpi) {
        Json::Value event;
        event["event"] = "dpi_stage";
        event["family"] = FamilyOf(&device);
        event["stage"] = stage + 1;
        event["dpi"] = dpi;
        m_watchers.Publish(event);
    };
    m_cues.onProfileChanged = [this](COrlithUSBDevice& device, int profile) {
        Json::Value event;
        event["event"] = "profile";
        event["family"] = FamilyOf(&device);
        event["index"] = profile + 1;
        event["by"] = "device";
        m_watchers.Publish(event);
    };
    m_cues.onBatteryChanged = [this](COrlithUSBDevice& device, const BatteryReading& reading) {
        // Indexed by the state's integer value, so the order of these names must follow the order
        // of BatteryState.
        static constexpr const char* kStates[] = {"unknown", "level", "asleep", "out_of_range"};
        Json::Value event;
        event["event"] = "battery";
        event["family"] = FamilyOf(&device);
        event["state"] = kStates[static_cast<int>(reading.state)];
        // Level and charging are sent only for a real level reading, never for the unknown, asleep
        // or out-of-range states.
        if (reading.state == BatteryState::Level) {
            event["level"] = reading.level;
            event["charging"] = reading.charging;
        }
        m_watchers.Publish(event);
    };
}
