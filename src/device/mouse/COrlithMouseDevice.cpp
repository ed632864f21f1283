/*
 * Serves the mouse device object: it hands device traffic to the command set m_commands, keeps
 * settings in the profile object m_profile, and reports to the main window through SendToWindow
 * and posted messages. The command set calls back through MouseCommandHost, because the
 * constructor registers this object as its host. The reader thread's change notices are not
 * applied where they arrive: OnDeviceNotice stores them under m_noticeLock, and the UI thread's
 * RefreshPage takes and applies them. Every profile change follows the same order: load or change
 * the profile, show the page, reload the light state, then write the profile record.
 */
#include "device/mouse/COrlithMouseDevice.h"

#include "device/DeviceKind.h"
#include "device/DeviceMessages.h"
#include "device/PowerView.h"
#include "log/LogFile.h"
#include "macro/MacroConfigFile.h"
#include "platform/Folders.h"
#include "toolkit/MessageQueue.h"

COrlithMouseDevice::COrlithMouseDevice()
{
    m_kind = kDeviceMouse;
    SetLightModeTable(LightEngine::ModeTable::Mouse);
    SetLightingStopText("MS灯光线程设定退出");
    // Routes the command set's callbacks (initialisation checked, firmware version) back to this
    // object.
    m_commands.SetHost(this);
    Channel().SetLogSink(WriteLog);
}

COrlithMouseDevice::~COrlithMouseDevice()
{
    StopLighting();
    CloseNotificationInterface(false);
    CloseNotificationInterface(true);
}

void* COrlithMouseDevice::GetInterface(std::string_view name)
{
    // Answers for its own name and passes every other name down the base classes.
    if (name == "OrlithMouseDevice")
        return this;
    return COrlithKeyTableDevice::GetInterface(name);
}

void COrlithMouseDevice::ReadAllFromDevice()
{
    m_commands.ReadAllFromDevice();
}

void COrlithMouseDevice::ReloadFromDevice()
{
    m_commands.ReloadFromDevice();
    // The light preview follows what was just read back from the mouse.
    LoadLightState();
}

void COrlithMouseDevice::StartLighting()
{
    // Loads the light state before the base class starts the lighting, so the first frame already
    // shows the profile.
    LoadLightState();
    COrlithUSBDevice::StartLighting();
}

void COrlithMouseDevice::ReadPowerStatus()
{
    if (PowerQueryPause() != 0)
        return;
    const std::optional<PowerTileRecord> record = m_commands.ReadPowerStatus();
    // The window receives the COrlithUSBDevice base's address. The static_cast comes first so that
    // address is right even though the class has a second base.
    const auto self = reinterpret_cast<LPARAM>(static_cast<COrlithUSBDevice*>(this));
    if (!record) {
        // Without a record, the power tile is left as it was and the window only learns that
        // nothing was read.
        SendToWindow(kMsgPowerUnread, 0, self);
        return;
    }
    if (PowerTile())
        PowerTile()->ShowStatus(reinterpret_cast<const uint8_t*>(&*record), sizeof *record);
    SendToWindow(kMsgPowerReport, record->zero4, self);
}

int COrlithMouseDevice::KeepAliveMinutes()
{
    return m_commands.KeepAliveMinutes();
}

int COrlithMouseDevice::ResetInformationBlock()
{
    const int result = m_commands.ResetInformationBlock();
    if (result == kChannelOk)
        ArmTileTimer(kTimerConnect, 500);
    return result;
}

void COrlithMouseDevice::OnInitialisationChecked(bool initialised)
{
    SendToWindow(kMsgDeviceInitialised, initialised ? 1 : 0, 0);
}

void COrlithMouseDevice::OnFirmwareVersion(uint16_t productId, uint16_t version)
{
    SendToWindow(kMsgFirmwareVersion, productId, version);
}

void COrlithMouseDevice::OnDeviceNotice(int code, const uint8_t* report, size_t length)
{
    (void)report;
    (void)length;
    // The command set decides what a notice changes; only notices that need the page redrawn go
    // further.
    const MouseNoticeEffect effect = m_commands.OnDeviceNotice(static_cast<uint16_t>(code));
    if (!effect.refreshPage)
        return;
    {
        // Notices that arrive before the UI thread ran keep the latest stage reported.
        std::lock_guard guard(m_noticeLock);
        // A notice without a stage does not replace a pending one with a stage: pending stage 2
        // followed by dpiStage -1 keeps stage 2.
        if (!m_pendingNotice || effect.dpiStage >= 0)
            m_pendingNotice = effect;
    }
    // Without a main window the effect stays pending until the next RefreshPage takes it.
    if (!m_hMainWnd)
        return;
    // The refresh is posted before the notice code, so the page is redrawn before the notice is
    // handled.
    const auto self = reinterpret_cast<LPARAM>(static_cast<COrlithUSBDevice*>(this));
    ::PostMessage(m_hMainWnd, kMsgRefreshPage, 0, self);
    ::PostMessage(m_hMainWnd, kMsgMouseNotice, static_cast<WPARAM>(code), self);
}

void COrlithMouseDevice::LoadProfile()
{
    SetProfileFile(OpenFamilyProfiles(m_library, m_profile, "mouse"));
}

void COrlithMouseDevice::SetProfileFile(const std::string& path)
{
    // Holding to offered values runs before the Get calls, so the held stage, system and light
    // copies read the repaired profile.
    m_profile.SetProfilePath(path);
    m_profile.LoadProfile(path);
    HoldProfileToOfferedValues();
    m_profile.GetDpiStages();
    m_profile.GetMouseSystem();
    m_profile.GetLightInfo();
    // The light configuration path is read from the profile that was just loaded.
    m_profile.LoadLightConfig(m_profile.GetLightConfigPath());
}

int COrlithMouseDevice::ApplyProfile(const std::string& profilePath)
{
    SetProfileFile(profilePath);
    // A button may still call a macro that was deleted while another profile was in use.
    MacroConfigFile macros;
    macros.Read(DeviceFolder() + "/macro.config");
    // The keys are checked against the number of macros now in the device folder's macro file.
    RevalidateMacroKeys(static_cast<int>(macros.entries.size()));
    RefreshPage();
    LoadLightState();
    m_commands.WriteProfileRecord(0, 0);
    // The profile's buttons may call macros the mouse does not hold yet.
    return m_commands.WriteMacros(m_commands.GetUsedMacros(m_profile.GetKeyList()));
}

void COrlithMouseDevice::ResetToDefaults()
{
    const std::string current = m_profile.GetProfilePath();
    // The default profile's content is loaded under the selected profile's path, so SaveProfile
    // overwrites the selected profile's file with the defaults. The held values are repaired
    // later, by RefreshPage.
    m_profile.LoadProfile(m_profile.GetDefaultProfilePath());
    m_profile.SetProfilePath(current);
    m_profile.GetDpiStages();
    m_profile.GetMouseSystem();
    m_profile.GetLightInfo();
    SaveProfile();
    RefreshPage();
    LoadLightState();
    m_commands.WriteProfileRecord(0, 0);
}

void COrlithMouseDevice::StoreAndWrite()
{
    SaveProfile();
    m_commands.WriteProfileRecord(0, 0);
}

void COrlithMouseDevice::SetKeyAssignments(const std::vector<KeyAssignment>& keys)
{
    COrlithKeyTableDevice::SetKeyAssignments(keys);
    // The key list and button tooltips are rebuilt to show the new functions.
    ShowKeyInformation();
}

