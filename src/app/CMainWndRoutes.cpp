// CMainWnd, continued: every notification and menu item goes through the route table to its owner.
#include "app/CMainWnd.h"

#include "app/CDeviceOptionUI.h"
#include "app/ControlRouter.h"
#include "app/LightingHandover.h"
#include "device/DeviceKind.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "panels/CLightControlUI.h"
#include "platform/DebugOutput.h"
#include "platform/ProcessLauncher.h"
#include "toolkit/MenuWnd.h"
#include "toolkit/OptionUI.h"
#include "ui/CSkinFrame.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Opens the desktop's keyboard (0) or mouse (1) settings with the first known settings program
// that is installed; nothing otherwise.
void OpenDesktopInputSettings(int which)
{
    // Each inner vector holds a program name followed by its arguments. Both lists are static, so
    // they are built only once.
    static const std::vector<std::vector<std::string>> kKeyboard = {
        {"gnome-control-center", "keyboard"}, {"systemsettings", "kcm_keyboard"}, {"xfce4-keyboard-settings"}};
    static const std::vector<std::vector<std::string>> kMouse = {
        {"gnome-control-center", "mouse"}, {"systemsettings", "kcm_mouse"}, {"xfce4-mouse-settings"}};
    // The list order is the preference order. The first program found in PATH is launched and the
    // rest are skipped. Any value of which other than 0 picks the mouse list.
    for (const std::vector<std::string>& command : which == 0 ? kKeyboard : kMouse) {
        if (!platform::ProcessLauncher::FindInPath(command[0]).empty()) {
            platform::ProcessLauncher::Launch(command);
            return;
        }
    }
}

} // namespace

void CMainWnd::Notify(TNotifyUI& msg)
{
    // The name is empty when there is no sender. Every notification except timer notifications is
    // logged, and after routing the base class still receives each one.
    const std::string name = msg.pSender ? std::string(msg.pSender->GetName()) : std::string();
    if (msg.sType != "timer")
        platform::DebugOutput(msg.sType + " " + name);
    Dispatch(msg, name);
    WindowImplBase::Notify(msg);
}

void CMainWnd::OnMenuCommand(const MenuCmd* command)
{
    if (!command)
        return;
    TNotifyUI click;
    // A menu click becomes a notification of type kMenuClick named after the menu item, so menu
    // items share the control route table.
    click.sType = ControlRouter::kMenuClick;
    Dispatch(click, command->szName);
}

void CMainWnd::Dispatch(TNotifyUI& msg, const std::string& name)
{
    const ControlRoute* route = ControlRouter::Find(msg.sType, name);
    // Notifications without a route are dropped. Routes the router marks as shell routes are
    // handled by the window itself; all others go to the device pages.
    if (!route)
        return;
    if (ControlRouter::IsShell(route->owner))
        OnShellRoute(*route, name, msg);
    else
        OnPageRoute(*route, name, msg);
}

void CMainWnd::OnShellRoute(const ControlRoute& route, const std::string& name, TNotifyUI& msg)
{
    switch (route.owner) {
    case RouteOwner::WindowInit: OnWindowInit(); break;
    case RouteOwner::DisplayResized: OnDisplayResized(); break;
    case RouteOwner::CloseButton: OnCloseButton(); break;
    case RouteOwner::SystemCommand: SendMessage(WM_SYSCOMMAND, static_cast<WPARAM>(route.argument), 0); break;
    case RouteOwner::HideToTray: HideToTray(); break;
    case RouteOwner::ShowFromTray: ShowFromTray(); break;
    case RouteOwner::Quit: Quit(); break;
    case RouteOwner::RepairMouse: RepairSelectedMouse(); break;
    case RouteOwner::LightingHandover: m_handover->Toggle(); break;
    case RouteOwner::SkinPicker: CSkinFrame::Open(GetHWND(), msg.pSender); break;
    case RouteOwner::Settings: OpenSettings(false); break;
    // The number after the route name in the control name selects the settings. For example, route
    // name "in" with control "in1" gives 1, the mouse; no digits gives 0, the keyboard.
    case RouteOwner::DesktopSettings: OpenDesktopInputSettings(std::atoi(name.c_str() + std::strlen(route.name))); break;
    case RouteOwner::PreviousDevice: m_devices->SelectPrevious(); break;
    case RouteOwner::NextDevice: m_devices->SelectNext(); break;
    case RouteOwner::DeviceTile: m_devices->OnTileSelectionChanged(); break;
    case RouteOwner::SyncMark: OnSyncMark(msg); break;
    case RouteOwner::FunctionTab: OnFunctionTab(msg, route.argument); break;
    // The profile is applied 400 ms later to whichever device is selected when the timer fires.
    case RouteOwner::ProfileChoice: SetTimer(kTimerApplyProfile, 400); break;
    case RouteOwner::MacroMenu: m_macroPanel.OnMenuCommand(name, SelectedDevice()); break;
    default: break;
    }
}

void CMainWnd::OnPageRoute(const ControlRoute& route, const std::string& name, TNotifyUI& msg)
{
    // device may be null. The profile and audio-light handlers receive it as it is, while the key,
    // macro and shoot panels run only when the selected device's kind is served.
    COrlithUSBDevice* device = SelectedDevice();
    const bool served = device && ControlRouter::Serves(route.owner, device->Kind());
    switch (route.owner) {
    case RouteOwner::ProfilePanel: m_profiles.OnClick(name, device); break;
    case RouteOwner::KeyPanel: if (served) m_keyPanel.OnNotify(msg, device); break;
    case RouteOwner::MacroPanel: if (served) m_macroPanel.OnNotify(msg, device); break;
    case RouteOwner::ShootPanel: if (served) m_shoot.OnNotify(msg, device); break;
    case RouteOwner::AudioLight: m_audioLight.OnNotify(msg, device); break;
    case RouteOwner::AudioLightMode:
        m_audioLight.OnNotify(msg, device);
        OnLightModeChosen();
        break;
    case RouteOwner::LightMode:
        ControlRouter::ToPage(route, msg, device);
        OnLightModeChosen();
        break;
    case RouteOwner::SyncLight: StartSynchronisedLighting(); break;
    default: ControlRouter::ToPage(route, msg, device); break;
    }
}

void CMainWnd::OnDisplayResized()
{
    // Only a display change since the last resize triggers a rescale here. Clearing the flag first
    // means one display change gives one rescale.
    if (!m_displayChanged)
        return;
    m_displayChanged = false;
    Rescale();
}

void CMainWnd::OnFunctionTab(TNotifyUI& msg, int panel)
{
    auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"));
    // The panel is shown only when the option becomes selected. A sender without an "Option"
    // interface, or no selected device, does nothing.
    if (COrlithUSBDevice* device = SelectedDevice(); device && option && option->IsSelected())
        device->ShowFunctionPanel(panel);
}

void CMainWnd::OnSyncMark(TNotifyUI& msg)
{
    // Clearing a tile's synchronised mark takes its product out; its own effect returns.
    auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"));
    // The loop runs only for an option that was just unselected. The tile that is the sender's
    // parent has its device unsynchronised.
    for (int i = 0; option && !option->IsSelected() && i < m_devices->TileCount(); ++i) {
        CDeviceOptionUI* tile = m_devices->TileAt(i);
        if (tile->Device() && msg.pSender->GetParent() == tile)
            tile->Device()->SetSynchronised(false);
    }
}

void CMainWnd::RepairSelectedMouse()
{
    COrlithUSBDevice* selected = SelectedDevice();
    // Only a selected device exposing the "OrlithMouseDevice" interface is reset; anything else
    // does nothing.
    auto* mouse = selected ? static_cast<COrlithMouseDevice*>(selected->GetInterface("OrlithMouseDevice")) : nullptr;
    if (mouse)
        mouse->ResetInformationBlock();
}

void CMainWnd::OnLightModeChosen()
{
    // This is true when any connected keyboard is in either audio mode. Audio is switched on in
    // that case only; this method never switches it off.
    bool audio = false;
    for (COrlithUSBDevice* keyboard : m_devices->Keyboards()) {
        const int mode = keyboard->GetLightSettings().selectItem;
        audio = audio || (keyboard->IsConnected() &&
                          (mode == AudioCapture::kAudioStylesMode || mode == AudioCapture::kAudioColourMode));
    }
    if (!audio)
        return;
    m_audio.SwitchOn();
    ShowAudioStatus();
}

void CMainWnd::ShowAudioStatus()
{
    // The status text key is computed once and shown on every keyboard light panel that is a
    // CLightControlUI.
    const char* key = AudioCapture::StatusTextKey(m_audio.CurrentStatus());
    for (COrlithUSBDevice* keyboard : m_devices->Keyboards()) {
        if (auto* panel = dynamic_cast<CLightControlUI*>(keyboard->LightPanel()))
            panel->ShowAudioStatus(key);
    }
}

void CMainWnd::StartSynchronisedLighting()
{
    COrlithUSBDevice* source = SelectedDevice();
    if (!source)
        return;
    const LightInfo record = source->GetLightSettings();
    const int syncMode = LightSyncEffect::SyncModeOf(WiredKindOf(source->Kind()), record.selectItem);
    // A negative value means the source's current mode has no synchronised counterpart, so nothing
    // starts.
    if (syncMode < 0)
        return;
    LightSyncSettings sync;
    sync.mode = static_cast<uint8_t>(syncMode);
    sync.brightness = record.brightness;
    sync.speed = record.speed;
    sync.direction = record.direction;
    sync.multiColor = record.multiColor;
    sync.red = record.red;
    sync.green = record.green;
    sync.blue = record.blue;
    // The shared effect gets the devices in paint order, while their settings are written below in
    // join order.
    m_lightSync.SetDevices(m_devices->DevicesInPaintOrder());
    m_lightSync.StartEffect(sync);
    for (COrlithUSBDevice* device : m_devices->DevicesInJoinOrder()) {
        const int mode = LightSyncEffect::DeviceModeOf(WiredKindOf(device->Kind()), syncMode);
        // Devices that are disconnected, or whose kind has no mode for this effect, are skipped
        // and keep their own settings.
        if (!device->IsConnected() || mode < 0)
            continue;
        device->SetSynchronised(true);
        // Only selectItem changes, so brightness, speed, direction and colours match the source.
        LightInfo copy = record;
        copy.selectItem = static_cast<uint8_t>(mode);
        device->SetLightSettings(copy);
        // The settings are saved first, then loaded back into the light state, after which the
        // page is redrawn and the profile record is written.
        device->SaveProfile();
        device->LoadLightState();
        device->RefreshPage();
        device->WriteProfileRecord(0, 0);
    }
    // The synchronised states are shown and the effect is woken only after every mark has been
    // set.
    OnSynchroChanged();
}

void CMainWnd::OnSynchroChanged()
{
    m_devices->ShowSynchroStates();
    m_lightSync.Wake();
}
