// CMainWnd, continued: window messages from the desktop, the devices and cooperating programs; timers.
#include "app/CMainWnd.h"

#include "app/ControlDriver.h"
#include "app/LightingHandover.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceMessages.h"
#include "platform/DebugOutput.h"
#include "sim/SimulatedDevices.h"
#include "toolkit/MenuWnd.h"
#include "toolkit/MessageQueue.h"
#include "ui/CSkinFrame.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Both ids are matched directly against uMsg in OnProgramMessage: kMsgShowSettingProgress reveals
// the "setting_progress" control, and kMsgDpiOnlyTrace only writes a debug line.
constexpr UINT kMsgShowSettingProgress = 0x0C00;
constexpr UINT kMsgDpiOnlyTrace = 0x04C8;
// These are compared with the wParam of WM_POWERBROADCAST in OnLifeMessage. Any other power event
// is still reported as handled there, but it changes nothing.
constexpr WPARAM kPowerSuspend = 4;
constexpr WPARAM kPowerResumeAutomatic = 0x12;

} // namespace

// OnLifeMessage always runs first. The shell, device and program groups are tried in that order
// only while m_systemAwake is set, and the first group that claims a message stops the chain. The
// return value is always 0, so bHandled alone tells the caller whether the message was consumed.
LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // A press anywhere in the window closes the background picker, even where the desktop gives
    // the picker no focus to lose.
    if ((uMsg == WM_LBUTTONDOWN || uMsg == WM_RBUTTONDOWN) && CSkinFrame::Current())
        CSkinFrame::Current()->Close(IDCANCEL);
    // bHandled starts as TRUE so that handlers which leave it alone mark the message as consumed.
    // The WM_DESTROY and WM_TIMER branches set it back to FALSE so that the base window still
    // receives those messages.
    bHandled = TRUE;
    if (OnLifeMessage(uMsg, wParam, lParam, bHandled))
        return 0;
    // Asleep, the window handles nothing more until the system resumes.
    const bool handled = m_systemAwake && (OnShellMessage(uMsg, wParam, lParam, bHandled) ||
                                           OnDeviceMessage(uMsg, wParam, lParam) ||
                                           OnProgramMessage(uMsg, wParam, lParam));
    // A message that no group claims, or any non-life message while asleep, is passed on to the
    // base window procedure.
    if (!handled)
        bHandled = FALSE;
    return 0;
}

// These messages are handled even while the system is asleep, which lets the resume event get
// through. Returns false for any message this group does not own.
bool CMainWnd::OnLifeMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (uMsg == WM_ACTIVATE) {
        // Any non-zero activation state counts as active, and every known device is told about it.
        m_windowActive = wParam != 0;
        for (COrlithUSBDevice* device : m_devices->AllDevices())
            device->SetPointerOverWindow(m_windowActive);
    } else if (uMsg == m_messages.instance) {
        platform::DebugOutput("软件标示 " + std::to_string(uMsg));
        // kInstanceQuit in lParam quits the program; any other value brings the window up with
        // FirstShow.
        if (lParam == kInstanceQuit)
            Quit();
        else
            FirstShow();
    } else if (uMsg == m_messages.lightControlRequest) {
        m_handover->OnRequest(wParam, lParam);
    } else if (uMsg == m_messages.workToolQuery) {
        m_handover->AnswerWorkTool(GetHWND());
    } else if (uMsg == WM_DESTROY) {
        Shutdown();
        // Shutdown runs before the quit is posted. bHandled is then set to FALSE so the base class
        // still does its own destroy handling.
        PostQuitMessage(0);
        bHandled = FALSE;
    } else if (uMsg == WM_POWERBROADCAST) {
        if (wParam == kPowerResumeAutomatic || wParam == kPowerSuspend) {
            // For example, wParam 4 clears m_systemAwake, so shell, device and program messages
            // are ignored. When 0x12 arrives, the flag is set again and every device is read once
            // more.
            m_systemAwake = wParam == kPowerResumeAutomatic;
            m_handover->OnPower(m_systemAwake);
            if (m_systemAwake)
                m_devices->ReadAllAgain();
        }
    } else {
        return false;
    }
    return true;
}

bool CMainWnd::OnShellMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // The macro panel receives the selected device, which may be null, and the window's top-left
    // corner taken from its screen rectangle.
    if (m_macroPanel.IsCaptureMessage(uMsg)) {
        RECT frame = GetWindowRect();
        m_macroPanel.OnCaptureMessage(uMsg, wParam, lParam, SelectedDevice(), POINT{frame.left, frame.top});
    } else if (IsGameEvent(uMsg)) {
        // kTimerGameEvent is armed only when OnGameEvent returns true. When that timer fires,
        // OnTimer calls OnGameEventEnd.
        if (m_handover->OnGameEvent(wParam, lParam))
            SetTimer(kTimerGameEvent, LightingHandover::kGameEventMs);
    } else if (uMsg == WM_DISPLAYCHANGE) {
        // The flag lets the next DisplayResized route rescale once more; OnDisplayResized then
        // clears it.
        m_displayChanged = true;
        Rescale();
    } else if (uMsg == WM_TIMER) {
        OnTimer(static_cast<UINT>(wParam));
        bHandled = FALSE;
    } else if (uMsg == UIMSG_TRAYICON) {
        OnTrayIcon(static_cast<UINT>(lParam));
    } else if (uMsg == WM_MENUCLICK) {
        // wParam carries a MenuCmd pointer. A null pointer is ignored by OnMenuCommand.
        OnMenuCommand(reinterpret_cast<const MenuCmd*>(wParam));
    } else {
        return false;
    }
    return true;
}

bool CMainWnd::OnDeviceMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kMsgDeviceArrived) {
        BuildFirstPages(); // the mouse and keyboard tiles come first, whatever arrives first
        m_devices->OnArrived(static_cast<int>(wParam));
        m_handover->Apply(); // a product's object may be new
        m_cues.OnDevicesChanged(m_devices->AllDevices());
    } else if (uMsg == kMsgDeviceRemoved) {
        m_devices->OnRemoved(static_cast<int>(wParam));
        m_cues.OnDevicesChanged(m_devices->AllDevices());
    } else if (uMsg == kMsgDeviceAccess) {
        // When lParam is 0, access is off and the seat is 0. A positive lParam n means access is
        // on with seat n-1; for example, lParam 2 gives seat 1. A negative lParam means access is
        // on with seat 0.
        const auto seat = static_cast<HidSeatAccess>(lParam > 0 ? lParam - 1 : 0);
        BuildFirstPages();
        m_devices->OnAccessChanged(static_cast<int>(wParam), lParam != 0, seat);
    } else if (uMsg == kMsgTileVisible) {
        m_devices->OnTileVisibility(static_cast<int>(wParam), lParam != 0);
        PublishTile(static_cast<int>(wParam), lParam != 0);
        m_cues.OnDevicesChanged(m_devices->AllDevices());
    } else if (uMsg == kMsgDeviceInitialised) {
        m_devices->OnDeviceInitialised(wParam != 0);
        OnLightModeChosen(); // a keyboard that comes up in an audio mode
    } else if (uMsg == kMsgArmTileTimer) {
        const auto timerId = static_cast<UINT>(wParam);
        // Reload timers fire after 50 ms and all other tile timers after 1 ms.
        ArmDeviceTimer(timerId, reinterpret_cast<COrlithUSBDevice*>(lParam), timerId == kTimerReload ? 50 : 1);
    } else if (uMsg == kMsgRefreshPage) {
        for (COrlithUSBDevice* device : m_devices->AllDevices()) {
            // lParam is only compared, as an address, with the current devices. A pointer that
            // matches none of them is never dereferenced.
            if (reinterpret_cast<LPARAM>(device) == lParam)
                device->RefreshPage();
        }
    } else if (uMsg == kMsgMouseNotice) {
        m_cues.OnMouseNotice(DeviceCues::Known(m_devices->AllDevices(), lParam), static_cast<uint16_t>(wParam));
    } else if (uMsg == kMsgPowerReport || uMsg == kMsgPowerUnread) {
        COrlithUSBDevice* device = DeviceCues::Known(m_devices->AllDevices(), lParam);
        // A second reading is armed on the device's tile only when OnPowerRead returns true, and
        // it runs after kSecondReadingMs.
        if (m_cues.OnPowerRead(device, uMsg == kMsgPowerReport))
            ArmDeviceTimer(kTimerPower, device, DeviceCues::kSecondReadingMs);
    } else if (uMsg == kMsgSynchroChanged) {
        OnSynchroChanged();
    } else {
        return false;
    }
    return true;
}

bool CMainWnd::OnProgramMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == LanguageChangedMessage) {
        // wParam is the language index. After the texts change, the tray menu, the tray cues and
        // every mouse and keyboard page are redrawn so they show the new language.
        m_languages.ApplyLanguage(static_cast<int>(wParam), m_pm);
        SetTrayMenu();
        m_cues.ShowInTray();
        for (COrlithUSBDevice* device : m_devices->Mice())
            device->RefreshPage();
        for (COrlithUSBDevice* device : m_devices->Keyboards())
            device->RefreshPage();
    } else if (uMsg == kMsgSingleKeyCapture) {
        // Only wParam 1, and only with a hook sink present, starts single-key capture. wParam 0
        // stops it, and any other value does nothing.
        if (wParam == 1 && m_hookSink)
            m_hook.Start(platform::CaptureMode::SingleKey, *m_hookSink, true, true);
        else if (wParam == 0)
            m_hook.Stop();
    } else if (uMsg == m_messages.audioDaemon) {
        m_audio.OnRecorderMessage(static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam));
        ShowAudioStatus();
    } else if (uMsg == m_messages.updateRelay) {
        OnUpdaterProgress(wParam, lParam);
    } else if (uMsg == kMsgFirmwareVersion) {
        // Only the low 16 bits of lParam are taken as the firmware version.
        OnFirmwareVersion(static_cast<uint16_t>(lParam));
    } else if (uMsg == kMsgOpenSettingsCentred) {
        OpenSettings(true);
    } else if (uMsg == kMsgShowSettingProgress) {
        if (CControlUI* progress = m_pm.FindControl("setting_progress"))
            progress->SetVisible(true);
    } else if (uMsg == kMsgDpiOnlyTrace) {
        platform::DebugOutput("界面 DPI 1发生变化");
    } else {
        return false;
    }
    return true;
}

bool CMainWnd::IsGameEvent(UINT uMsg) const
{
    // A linear search over the registered game-event ids.
    return std::find(std::begin(m_messages.gameEvents), std::end(m_messages.gameEvents), uMsg) !=
           std::end(m_messages.gameEvents);
}

void CMainWnd::ArmDeviceTimer(UINT timerId, COrlithUSBDevice* device, UINT elapseMs)
{
    // The pointer is first matched against the current devices. A device that is no longer listed,
    // or one without a tile, gets no timer.
    for (COrlithUSBDevice* each : m_devices->AllDevices()) {
        if (each == device && each->Tile())
            m_pm.SetTimer(each->Tile(), timerId, elapseMs);
    }
}

void CMainWnd::OnTimer(UINT id)
{
    // Each timer is killed before its work runs, so each SetTimer call makes it fire exactly once.
    KillTimer(id);
    switch (id) {
    case kTimerRescale:
        // The window as init scaled it needs no second picture; a scale that changed since does.
        if (Rescale())
            m_pm.Invalidate();
        // Audio capture starts on the first rescale timer only; the flag keeps later rescale
        // timers from starting it again.
        if (!m_audioCaptureLooked) {
            m_audioCaptureLooked = true;
            m_audio.StartAudioCapture();
        }
        break;
    case kTimerTrayMenu:
        ShowTrayMenu();
        break;
    case kTimerApplyProfile:
        m_profiles.ApplySelection(SelectedDevice());
        break;
    case kTimerGameEvent:
        m_handover->OnGameEventEnd();
        break;
    default:
        break;
    }
}

// Returns false when there is no simulation or the action code is unknown. Actions 9 and 10 return
// the simulator's own result; every other known action returns true.
bool CMainWnd::OnSimControl(int action, const std::string& argument)
{
    if (!m_simulated)
        return false;
    switch (action) {
    case 0:
        m_simulated->Plug(argument);
        break;
    case 1:
        m_simulated->Unplug(argument);
        break;
    case 2:
        m_simulated->Link();
        break;
    case 3:
        m_simulated->Unlink();
        break;
    case 4:
        m_simulated->Press(argument);
        break;
    case 5: {
        // "NAME:MODE:SPEED"
        int mode = 0, speed = 0;
        const size_t colon = argument.find(':');
        // For example, "KB:3:2" sets the effect of "KB" to mode 3 and speed 2. If there is no
        // colon or either number is missing, nothing is set, but the action still returns true.
        if (colon != std::string::npos && std::sscanf(argument.c_str() + colon + 1, "%d:%d", &mode, &speed) == 2)
            m_simulated->SetEffect(argument.substr(0, colon), mode, speed);
        break;
    }
    case 7:
        m_simulated->DenyList(argument);
        break;
    case 9:
        return m_simulated->PressDpiButton(argument);
    case 10:
        return m_simulated->SetBattery(argument);
    case 8:
        m_simulated->SetAccess(argument, SimAccess::Granted);
        break;
    case 6:
        // "menu X" is dispatched as a click on the menu item named X. Any other text is played on
        // the controls by ControlDriver, and a failure there returns false.
        if (argument.rfind("menu ", 0) == 0) {
            MenuCmd command;
            command.szName = argument.substr(5);
            OnMenuCommand(&command);
        } else if (!ControlDriver::Drive(m_pm, SelectedDevice(), argument)) {
            platform::DebugOutput("sim ui: not played: " + argument);
            return false;
        }
        break;
    default:
        return false;
    }
    return true;
}
