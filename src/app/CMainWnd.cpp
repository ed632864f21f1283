#include "app/CMainWnd.h"

#include "app/ApplicationFocusFollower.h"
#include "app/CDeviceOptionUI.h"
#include "app/ControlDriver.h"
#include "app/ControlRouter.h"
#include "app/FirmwareUpdater.h"
#include "app/LightingHandover.h"
#include "audio/CMagicControlUI.h"
#include "audio/CSurroundControlUI.h"
#include "audio/CVoice6533ControlUI.h"
#include "device/DeviceFamilyTable.h"
#include "device/DeviceKind.h"
#include "device/DeviceMessages.h"
#include "device/headset/COrlithHS6533Device.h"
#include "device/keyboard/COrlithKeyboardDevice.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "device/pad/COrlithMousePadDevice.h"
#include "log/LogFile.h"
#include "panels/CKeySetControlUI.h"
#include "panels/CLightControlUI.h"
#include "panels/CMacroControlUI.h"
#include "panels/CShootControlUI.h"
#include "platform/DebugOutput.h"
#include "platform/Folders.h"
#include "platform/HandoverMessages.h"
#include "platform/ProcessLauncher.h"
#include "profile/JsonFile.h"
#include "sim/SimulatedDevices.h"
#include "toolkit/DialogBuilder.h"
#include "toolkit/MenuWnd.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/UIHost.h"
#include "toolkit/UIParse.h"
#include "toolkit/custom/AudioRecordUI.h"
#include "toolkit/custom/CircleProgressUI.h"
#include "toolkit/custom/ComboEditContainerElementUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"
#include "toolkit/custom/HandImgButtonUI.h"
#include "toolkit/custom/HandImgSelectButtonUI.h"
#include "toolkit/custom/RedioMacroButtonUI.h"
#include "toolkit/custom/SelectPanelUI.h"
#include "ui/CAboutWnd.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/CSetWnd.h"
#include "ui/CSkinFrame.h"
#include "ui/MsgWnd.h"
#include "ui/MusicWnd.h"
#include "ui/ProgramVersion.h"
#include "ui/WindowDpi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

const char kInstanceMessageName[] = "QV742-CORE";

namespace {

constexpr UINT kMsgShowSettingProgress = 0x0C00;
constexpr UINT kMsgDpiOnlyTrace = 0x04C8;
constexpr WPARAM kPowerSuspend = 4;
constexpr WPARAM kPowerResumeAutomatic = 0x12;
constexpr int kLayoutWidth = 1000;
constexpr int kLayoutHeight = 640;
// Where the settings window opens: this far left of the main window's right edge and below its top.
constexpr int kSettingsRightGap = 30;
constexpr int kSettingsTopGap = 60;

// The page tabs and the function panel number each one shows.
int FunctionPanelOfTab(const std::string& name)
{
    static const struct {
        const char* tab;
        int panel;
    } kTabs[] = {{"deng_Op_tab", 1},       {"key_Op_tab", 2},        {"macro_Op_tab", 3},
                 {"system_Op_tab", 4},     {"cursor_Op_tab", 5},     {"6533_voice_Op_tab", 6},
                 {"magic_Op_tab", 7},      {"Virtual7.1_Op_tab", 8}, {"otherset_Op_tab", 9}};
    for (const auto& entry : kTabs) {
        if (name == entry.tab)
            return entry.panel;
    }
    return 0;
}

// Opens the desktop's keyboard (0) or mouse (1) settings with the first known settings program
// that is installed; nothing otherwise.
void OpenDesktopInputSettings(int which)
{
    static const std::vector<std::vector<std::string>> kKeyboard = {
        {"gnome-control-center", "keyboard"}, {"systemsettings", "kcm_keyboard"}, {"xfce4-keyboard-settings"}};
    static const std::vector<std::vector<std::string>> kMouse = {
        {"gnome-control-center", "mouse"}, {"systemsettings", "kcm_mouse"}, {"xfce4-mouse-settings"}};
    for (const std::vector<std::string>& command : which == 0 ? kKeyboard : kMouse) {
        if (!platform::ProcessLauncher::FindInPath(command[0]).empty()) {
            platform::ProcessLauncher::Launch(command);
            return;
        }
    }
}

} // namespace

std::vector<std::string> RegisteredMessages::Names()
{
    std::vector<std::string> names = {kInstanceMessageName,
                                      "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}",
                                      HandoverMessages::kLightControlNotify,
                                      HandoverMessages::kLightControlRequest,
                                      HandoverMessages::kWorkToolQuery,
                                      "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}"};
    names.insert(names.end(), std::begin(HandoverMessages::kGameEvents), std::end(HandoverMessages::kGameEvents));
    return names;
}

RegisteredMessages RegisteredMessages::Register()
{
    const std::vector<std::string> names = Names();
    RegisteredMessages ids;
    ids.instance = RegisterWindowMessage(names[0]);
    ids.updateRelay = RegisterWindowMessage(names[1]);
    ids.lightControlNotify = RegisterWindowMessage(names[2]);
    ids.lightControlRequest = RegisterWindowMessage(names[3]);
    ids.workToolQuery = RegisterWindowMessage(names[4]);
    ids.audioDaemon = RegisterWindowMessage(names[5]);
    for (size_t i = 0; i < std::size(ids.gameEvents); ++i)
        ids.gameEvents[i] = RegisterWindowMessage(names[6 + i]);
    return ids;
}

CMainWnd::CMainWnd(std::string busFolder)
    : m_busFolder(std::move(busFolder)), m_messages(RegisteredMessages::Register()),
      m_settings(platform::SettingsStore::DefaultPath()),
      m_languages(platform::Folders::ProgramFolder() + "/DefaultData", m_settings), m_bus(m_busFolder),
      m_shoot(
          [this](bool save, std::string& path) {
              const char* description = CShootControlUI::kFilterDescription;
              const char* pattern = CShootControlUI::kFilterPattern;
              return save ? SaveFileDialog(description, pattern, GetHWND(), path)
                          : OpenFileDialog(description, pattern, GetHWND(), path);
          },
          [this](const std::string& key) { ShowMessage(GetHWND(), "", key, m_dpi, true, kMessageNotice); })
{
    m_devices = std::make_unique<CDeviceList>(m_pm, this);
    m_devices->onArrivalDone = [this] { FirstShow(); };
    m_devices->onSelectedTileHiding = [this] { OnSelectedTileHiding(); };
    m_handover = std::make_unique<LightingHandover>(*m_devices, m_pm, m_bus, m_lightSync);
    m_languages.SetAuxiliaryWindowsNotifier([this] { NotifyAuxiliaryWindows(); });
    m_exitProcess = [](int code) {
        // Ends at once: the worker threads are not joined, so no static object may be torn down
        // under them; what the log holds is on disk already.
        std::fflush(nullptr);
        std::_Exit(code);
    };
}

CMainWnd::~CMainWnd()
{
    Shutdown();
}

int CMainWnd::DpiForMonitor(const RECT& monitor)
{
    const int width = monitor.right - monitor.left;
    const int height = monitor.bottom - monitor.top;
    if (width > 1500 && height > 960)
        return 144;
    for (int dpi : {96, 72})
        if (width >= kLayoutWidth * dpi / 96 && height >= kLayoutHeight * dpi / 96)
            return dpi;
    return 48;
}

int CMainWnd::CheckedDpi(int dpi, const char* windowTag)
{
    return AcceptWindowDpi(dpi, std::string(windowTag) + " DPI SET ERROR");
}

CControlUI* CMainWnd::CreateControl(const char* className)
{
    using Create = CControlUI* (*)();
    static const struct {
        const char* tag;
        Create create;
    } kControls[] = {
        {"CircleProgress", [] { return static_cast<CControlUI*>(new CCircleProgressUI); }},
        {"SelectPanel", [] { return static_cast<CControlUI*>(new CSelectPanelUI); }},
        {"DeviceKeyButton", [] { return static_cast<CControlUI*>(new CDeviceKeyButtonUI); }},
        {"HandImgButton", [] { return static_cast<CControlUI*>(new CHandImgButtonUI); }},
        {"AudioRecord", [] { return static_cast<CControlUI*>(new CAudioRecordUI); }},
        {"HandImgSelectButton", [] { return static_cast<CControlUI*>(new CHandImgSelectButtonUI); }},
        {"RedioMacroButton", [] { return static_cast<CControlUI*>(new CRedioMacroButtonUI); }},
        {"ComboEditContainerElement", [] { return static_cast<CControlUI*>(new CComboEditContainerElementUI); }},
        {"OrlithMousePadDevice", [] { return static_cast<CControlUI*>(new COrlithMousePadDevice); }},
        {"OrlithHS6533Device", [] { return static_cast<CControlUI*>(new COrlithHS6533Device); }},
        {"OrlithMouseDevice", [] { return static_cast<CControlUI*>(new COrlithMouseDevice); }},
        {"OrlithKeyboardDevice", [] { return static_cast<CControlUI*>(new COrlithKeyboardDevice); }},
        {"DeviceProfile", [] { return static_cast<CControlUI*>(new CDeviceProfileUI); }},
        {"ShootControl", [] { return static_cast<CControlUI*>(new CShootControlUI); }},
        {"KeySetControl", [] { return static_cast<CControlUI*>(new CKeySetControlUI); }},
        {"LightControl", [] { return static_cast<CControlUI*>(new CLightControlUI); }},
        {"Voice6533Control", [] { return static_cast<CControlUI*>(new CVoice6533ControlUI); }},
        {"MagicControl", [] { return static_cast<CControlUI*>(new CMagicControlUI); }},
        {"SurroundControl", [] { return static_cast<CControlUI*>(new CSurroundControlUI); }},
    };
    const std::string tag = className;
    // The panels' subtrees build on their own: no window tags inside them.
    static const struct {
        const char* tag;
        const char* file;
    } kSubtrees[] = {{"DeviceProfileUI", CDeviceProfileUI::kLayoutFile},
                     {"KeySetControlUI", CKeySetControlUI::kLayoutFile},
                     {"MacroSetControlUI", CMacroControlUI::kLayoutFile},
                     {"ShootKeySetControlUI", CShootControlUI::kLayoutFile},
                     {"LightSetControlUI", CLightControlUI::kLayoutFile},
                     {"Voice6533ControlUI", CVoice6533ControlUI::kLayoutFile},
                     {"MagicControlUI", CMagicControlUI::kLayoutFile},
                     {"SurroundControlUI", CSurroundControlUI::kLayoutFile}};
    for (const auto& subtree : kSubtrees) {
        if (EqualsNoCase(tag, subtree.tag)) {
            CDialogBuilder builder;
            return builder.Create(subtree.file, nullptr, nullptr, &m_pm);
        }
    }
    for (const auto& entry : kControls) {
        if (EqualsNoCase(tag, entry.tag))
            return entry.create();
    }
    return nullptr;
}

void CMainWnd::InitWindow()
{
    platform::DebugOutput("InitWindow");
    CResourceManager::GetInstance().SetTextQueryInterface(this);
    SetIcon(107);
    ApplyScale();
    m_tray.CreateTrayIcon(GetHWND(), 107, "QV742-CORE");
    m_cues.Start();
    PublishDeviceCues();
    m_hookSink = std::make_unique<HookMessageSink>(GetHWND(), [this](POINT screen) { return IsOnStopButton(screen); });
    ObserverImpl::SkinChanged().AddReceiver(this);
    Receive(CSkinFrame::StoredChoice());
}

int CMainWnd::Receive(const SkinChangedParam& param)
{
    CControlUI* root = m_pm.FindControl("root");
    if (!root)
        return 1;
    if (param.isColour) {
        root->SetBkColor(param.colour);
        root->SetBkImage("");
    } else {
        root->SetBkColor(0);
        root->SetBkImage(param.image);
    }
    return 1;
}

void CMainWnd::SetSimulatedDevices(std::shared_ptr<SimulatedDevices> devices)
{
    m_simulated = std::move(devices);
    if (m_simulated)
        m_devices->UseMatchTable(SimulatedDevices::MatchTable());
}

void CMainWnd::OnWindowInit()
{
    if (m_startThreads) {
        m_bus.SetCtlHandler([hwnd = GetHWND()](const platform::CtlRequest& request) {
            auto* window = static_cast<CMainWnd*>(CMessageQueue::Instance().Lookup(hwnd));
            platform::CtlReply closing{0, platform::kCtlError, "{\"error\": \"the program is closing\"}"};
            return window ? window->OnCtlRequest(request) : closing;
        });
        m_bus.Start(
            GetHWND(), RegisteredMessages::Names(),
            [hwnd = GetHWND()](uint32_t dataId, const std::string& data) {
                // Runs on the UI thread; nothing once the window is gone.
                if (auto* window = static_cast<CMainWnd*>(CMessageQueue::Instance().Lookup(hwnd)))
                    window->m_audio.OnRecord(dataId, data);
            },
            [hwnd = GetHWND()](int action, const std::string& device, int64_t request) {
                // On the UI thread, like everything the user does; dropped once the window is gone.
                CMessageQueue::Instance().PostTask([hwnd, action, device, request] {
                    auto* window = static_cast<CMainWnd*>(CMessageQueue::Instance().Lookup(hwnd));
                    if (!window)
                        return;
                    const bool acted = window->OnSimControl(action, device);
                    if (request != 0)
                        window->m_bus.Broadcast(MessageBusBridge::kSimReplyMessage, static_cast<uint64_t>(request),
                                                acted ? 1 : 0);
                });
            });
    }
    m_handover->Announce();
    m_languages.ApplyLanguage(m_languages.ReadStoredLanguage(), m_pm);
    SetTrayMenu();
    if (!m_startThreads)
        BuildFirstPages();
    ShowWindow(false, false);
    if (m_startThreads) {
        m_scan.Start(GetHWND(), m_devices->Slots(), m_messages.instance);
        m_lightSync.Start();
        StartFocusFollower();
    }
    SetTimer(kTimerRescale, 100);
    m_audio.SetGoneNotice([hwnd = GetHWND(), message = m_messages.audioDaemon] {
        ::PostMessage(hwnd, message, platform::audiorecorder::kState, AudioCapture::kRecorderGone);
    });
    m_audio.SetTarget([this]() -> COrlithUSBDevice* {
        // The connected keyboard (the one shown when it is selected); else the first page.
        COrlithUSBDevice* first = nullptr;
        for (COrlithUSBDevice* keyboard : m_devices->Keyboards()) {
            if (keyboard->IsConnected())
                return keyboard;
            first = first ? first : keyboard;
        }
        return first;
    });
    // A recorder that starts gets the selected style's colour at once.
    m_audio.onStarted = [this] { m_audioLight.SendAudioStyle(); };
    m_audioLight.SetStyleEditor([this](AudioStyleSet& styles) { return OpenMusicWnd(styles); });
    m_profiles.onReset = [this] { m_audioLight.RestoreAudioFile(); };
    LoadAudioLightingDocument();
    if (m_startThreads)
        m_audio.StartWatch();
}

void CMainWnd::BuildFirstPages()
{
    if (m_firstPagesBuilt)
        return;
    m_firstPagesBuilt = true;
    m_devices->PrebuildPages();
    PreparePanels();
}

void CMainWnd::Paint(HDC hDC, const RECT& rcPaint)
{
    WindowImplBase::Paint(hDC, rcPaint);
    // After the first picture has reached the screen: the pages take a while to build.
    if (!m_firstPagesBuilt && !m_firstPagesQueued) {
        m_firstPagesQueued = true;
        CMessageQueue::Instance().PostTask([hwnd = GetHWND()] {
            if (auto* window = static_cast<CMainWnd*>(CMessageQueue::Instance().Lookup(hwnd)))
                window->BuildFirstPages();
        });
    }
}

void CMainWnd::PreparePanels()
{
    m_macroPanel.SetCaptureSwitch(
        [this](int mode, bool on) { return SwitchCapture(static_cast<platform::CaptureMode>(mode), on); });
    m_macroPanel.onSingleKey = [this](uint32_t scanCode, bool extended) {
        m_keyPanel.OnKeyCaptured(SelectedDevice(), scanCode, extended);
    };
    std::vector<COrlithUSBDevice*> pages = m_devices->Mice();
    for (COrlithUSBDevice* keyboard : m_devices->Keyboards())
        pages.push_back(keyboard);
    for (COrlithUSBDevice* device : pages) {
        m_macroPanel.Prepare(device);
        CMacroControlUI* macros = MacroPanelCommands::PanelOf(device);
        m_keyPanel.Prepare(device, macros ? macros->MacroNames() : std::vector<std::string>());
    }
}

bool CMainWnd::RouteToPanels(TNotifyUI& msg)
{
    const std::string name = msg.pSender ? std::string(msg.pSender->GetName()) : std::string();
    COrlithUSBDevice* device = SelectedDevice();
    if (!device || !ControlRouter::Serves(RouteOwner::KeyPanel, device->Kind()))
        return false;
    const ControlRoute* route = ControlRouter::Find(msg);
    const bool keyEdit = name == "keyset_keyboard_text_edit" && (msg.sType == "setfocus" || msg.sType == "killfocus");
    if (keyEdit || (route && route->owner == RouteOwner::KeyPanel)) {
        m_keyPanel.OnNotify(msg, device);
        return true;
    }
    const bool macroRow = (msg.sType == "itemactivate" && name == "macro_action") ||
                          (msg.sType == "textchanged" && name == "macro_delay");
    if (macroRow || (route && route->owner == RouteOwner::MacroPanel)) {
        m_macroPanel.OnNotify(msg, device);
        return true;
    }
    return false;
}

void CMainWnd::LoadAudioLightingDocument()
{
    platform::Folders::EnsureUserDataFolder();
    m_audioLight.Load(platform::Folders::UserDataFolder() + "/AudioFile.json",
                      platform::Folders::ProgramFolder() + "/DefaultData/AudioFile.json");
}

bool CMainWnd::RouteToAudioLight(TNotifyUI& msg)
{
    const ControlRoute* route = ControlRouter::Find(msg);
    if (!route || route->owner != RouteOwner::AudioLight)
        return false;
    m_audioLight.OnNotify(msg, SelectedDevice());
    if (msg.sType == "itemselect")
        OnLightModeChosen();
    return true;
}

void CMainWnd::OnLightModeChosen()
{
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
    const char* key = AudioCapture::StatusTextKey(m_audio.CurrentStatus());
    for (COrlithUSBDevice* keyboard : m_devices->Keyboards()) {
        if (auto* panel = dynamic_cast<CLightControlUI*>(keyboard->LightPanel()))
            panel->ShowAudioStatus(key);
    }
}

bool CMainWnd::OpenMusicWnd(AudioStyleSet& styles)
{
    MusicWnd editor;
    editor.SetStyles(styles);
    // A pop-up tool window owned by the main window.
    if (!editor.Create(GetHWND(), "QV742-CORE — audio lighting", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, MusicWnd::kWidth, MusicWnd::kHeight))
        return false;
    editor.SetDpi(m_dpi);
    editor.CenterWindow();
    if (editor.ShowModal() != MusicWnd::kConfirmed)
        return false;
    styles = editor.Styles();
    return true;
}

void CMainWnd::FirstShow()
{
    int first = 0, count = 0;
    bool present = m_devices->CountPresentTiles(first, count);
    CControlUI* empty = m_pm.FindControl("No_device_Link");
    if (!present && m_devices->NoDeviceLayoutFlag()) {
        if (empty)
            empty->SetVisible(true);
        WriteLog("Open>pNoDeviceLinkLyout    true");
    } else if (present && m_devices->NoDeviceLayoutFlag()) {
        if (empty)
            empty->SetVisible(false);
        WriteLog("Open>pNoDeviceLinkLyout    false");
    }
    if (present && m_firmwareUpdateFlag)
        ReopenNotificationAfterUpdate();
    SetPowerQueryPause(0);
    BringToFront();
}

void CMainWnd::ReopenNotificationAfterUpdate()
{
    // The updater restarts the mouse, which comes back with a new notification interface.
    m_firmwareUpdateFlag = 0;
    if (COrlithUSBDevice* selected = SelectedDevice())
        selected->OpenNotificationInterface(m_devices->LatestNotificationSlot(), false);
}

void CMainWnd::BringToFront()
{
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(true, true);
    m_devices->SetPreviewPaused(false);
    m_lightSync.SetPaused(false);
    // Above every window and back: the window system raises it and leaves it raised. Both
    // changes reach the window system when the event loop next runs, so a pause between them
    // would only hold the UI thread (at each interface of each plug).
    SetTopmost(true);
    SetTopmost(false);
}

void CMainWnd::SetPowerQueryPause(int pause)
{
    for (COrlithUSBDevice* device : m_devices->Mice())
        device->SetPowerQueryPause(pause);
    for (COrlithUSBDevice* device : m_devices->Keyboards())
        device->SetPowerQueryPause(pause);
}

void CMainWnd::HideToTray()
{
    ShowWindow(false, false);
    // Where the tray shows the battery the products' power is still read.
    SetPowerQueryPause(m_tray.IsAvailable() ? 0 : 1);
    m_devices->SetPreviewPaused(true);
    m_lightSync.SetPaused(true);
}

namespace {

// The family as its folder is named: "mouse", "keyboard", "MousePad", "HD".
std::string FamilyOf(const COrlithUSBDevice* device)
{
    return device ? std::filesystem::path(device->DeviceFolder()).filename().string() : std::string();
}

} // namespace

void CMainWnd::StartFocusFollower()
{
    m_focus = std::make_unique<ApplicationFocusFollower>(*m_devices, m_hook);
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
        event["index"] = index + 1;
        CDeviceProfileUI* panel = ProfileCommands::PanelOf(&device);
        const std::vector<std::string> names = panel ? panel->ProfileNames() : std::vector<std::string>();
        event["name"] = index < static_cast<int>(names.size()) ? names[index] : std::string();
        event["by"] = "focus";
        m_watchers.Publish(event);
    };
    m_profiles.runningApplications = [this] { return m_focus->RunningApplications(); };
    m_profiles.followingFocus = [this] { return !m_focus->BackendName().empty(); };
    if (!m_focus->Start())
        platform::DebugOutput("no focus watcher for this desktop: profiles follow no application\n");
}

platform::CtlReply CMainWnd::OnCtlRequest(const platform::CtlRequest& request)
{
    if (request.words != std::vector<std::string> {"watch"})
        return m_ctl.Handle(request.words);
    if (!m_watchers.Add(request.replyTo))
        return {request.id, platform::kCtlError, "{\"error\": \"too many watchers\"}"};
    return {request.id, platform::kCtlOk, "{\"watching\": true}"};
}

void CMainWnd::PublishTile(int tileIndex, bool present)
{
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
        static constexpr const char* kStates[] = {"unknown", "level", "asleep", "out_of_range"};
        Json::Value event;
        event["event"] = "battery";
        event["family"] = FamilyOf(&device);
        event["state"] = kStates[static_cast<int>(reading.state)];
        if (reading.state == BatteryState::Level) {
            event["level"] = reading.level;
            event["charging"] = reading.charging;
        }
        m_watchers.Publish(event);
    };
}

void CMainWnd::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    Json::Value closing;
    closing["event"] = "closing";
    m_watchers.Publish(closing);
    ObserverImpl::SkinChanged().RemoveReceiver(this);
    m_tray.DeleteTrayIcon();
    m_hook.Stop();
    if (m_focus)
        m_focus->Stop();
    // Workers first: a worker blocked in SendMessage is released because the window is going.
    m_scan.Stop(1000);
    m_audio.StopWatch();
    m_audio.StopAudioCapture();
    m_bus.Stop();
    m_lightSync.Stop(1000);
    for (COrlithUSBDevice* device : m_devices->AllDevices()) {
        device->StopLighting();
        device->CloseNotificationInterface(false);
        device->CloseNotificationInterface(true);
    }
}

void CMainWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
}

void CMainWnd::Notify(TNotifyUI& msg)
{
    const std::string& type = msg.sType;
    if (type != "timer")
        platform::DebugOutput(type + " " + (msg.pSender ? std::string(msg.pSender->GetName()) : std::string()));
    if (type == "windowinit")
        OnWindowInit();
    else if (RouteToAudioLight(msg)) {
        // the audio page and the recorder's gains: handled
    } else if (type == "windowsize" && m_displayChanged && msg.pSender && msg.pSender->GetName() == "root") {
        m_displayChanged = false;
        Rescale();
    } else if (type == "click")
        OnClick(msg);
    else if (type == "selectchanged")
        OnSelectChanged(msg);
    else if (type == "itemselect")
        OnItemSelect(msg);
    else if (type == "click_wpremove" || type == "click_wpedit")
        return;
    else if (!RouteToPanels(msg) && !RouteToShootEditor(msg))
        ControlRouter::Route(msg, SelectedDevice());
    WindowImplBase::Notify(msg);
}

void CMainWnd::OnClick(TNotifyUI& msg)
{
    const std::string name = msg.pSender ? std::string(msg.pSender->GetName()) : std::string();
    if (EqualsNoCase(name, "closebtn")) {
        OnCloseButton();
    } else if (EqualsNoCase(name, "nodevice_ok_btn") || EqualsNoCase(name, "errordevice_ok_btn")) {
        HideToTray();
    } else if (EqualsNoCase(name, "errordevice_connect_btn")) {
        RepairSelectedMouse();
    } else if (EqualsNoCase(name, LightingHandover::kStatusControl)) {
        m_handover->Toggle();
    } else if (EqualsNoCase(name, "minbtn")) {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (EqualsNoCase(name, "maxbtn")) {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (EqualsNoCase(name, "restorebtn")) {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (EqualsNoCase(name, "skinbtn")) {
        CSkinFrame::Open(GetHWND(), msg.pSender);
    } else if (EqualsNoCase(name, "setbtn")) {
        OpenSettings(false);
    } else if (name.rfind("windowdeviceset_", 0) == 0) {
        OpenDesktopInputSettings(std::atoi(name.c_str() + 16));
    } else if (EqualsNoCase(name, "device_select_prev")) {
        m_devices->SelectPrevious();
    } else if (EqualsNoCase(name, "device_select_next")) {
        m_devices->SelectNext();
    } else if (EqualsNoCase(name, "deng_same_mode")) {
        StartSynchronisedLighting();
    } else if (const ControlRoute* route = ControlRouter::Find(msg); route && route->owner == RouteOwner::ProfilePanel) {
        m_profiles.OnClick(name, SelectedDevice());
    } else if (!RouteToPanels(msg) && !RouteToShootEditor(msg)) {
        ControlRouter::Route(msg, SelectedDevice());
    }
}

void CMainWnd::RepairSelectedMouse()
{
    COrlithUSBDevice* selected = SelectedDevice();
    auto* mouse = selected ? static_cast<COrlithMouseDevice*>(selected->GetInterface("OrlithMouseDevice")) : nullptr;
    if (mouse)
        mouse->ResetInformationBlock();
}

void CMainWnd::OnSelectChanged(TNotifyUI& msg)
{
    const std::string name = msg.pSender ? std::string(msg.pSender->GetName()) : std::string();
    if (name == "device_select") {
        m_devices->OnTileSelectionChanged();
        return;
    }
    if (int panel = FunctionPanelOfTab(name)) {
        auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"));
        if (COrlithUSBDevice* device = SelectedDevice(); device && option && option->IsSelected())
            device->ShowFunctionPanel(panel);
        return;
    }
    if (name == "synchro_device_select") {
        // Clearing a tile's synchronised mark takes its product out; its own effect returns.
        auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"));
        for (int i = 0; option && !option->IsSelected() && i < m_devices->TileCount(); ++i) {
            CDeviceOptionUI* tile = m_devices->TileAt(i);
            if (tile->Device() && msg.pSender->GetParent() == tile)
                tile->Device()->SetSynchronised(false);
        }
        return;
    }
    if (RouteToPanels(msg) || RouteToShootEditor(msg))
        return;
    ControlRouter::Route(msg, SelectedDevice());
}

bool CMainWnd::RouteToShootEditor(TNotifyUI& msg)
{
    const ControlRoute* route = ControlRouter::Find(msg);
    if (!route || route->owner != RouteOwner::ShootPanel)
        return false;
    COrlithUSBDevice* device = SelectedDevice();
    if (device && ControlRouter::Serves(RouteOwner::ShootPanel, device->Kind()))
        m_shoot.OnNotify(msg, device);
    return true;
}

int CMainWnd::SwitchCapture(platform::CaptureMode mode, bool on)
{
    int result = 0;
    if (on && m_hookSink)
        result = m_hook.Start(mode, *m_hookSink, true, true);
    else if (!on)
        result = m_hook.Stop();
    // Where only keys typed into our own window can be captured, the page says so meanwhile.
    COrlithUSBDevice* device = SelectedDevice();
    if (CControlUI* hint = device ? m_pm.FindSubControlByName(device, "macro_record_hint") : nullptr) {
        hint->SetText("%[macro_record_focus_only_text]");
        hint->SetVisible(on && m_hook.FocusedWindowOnly());
    }
    return result;
}

bool CMainWnd::IsOnStopButton(POINT screen)
{
    COrlithUSBDevice* device = SelectedDevice();
    CControlUI* stop = device ? m_pm.FindSubControlByName(device, "macro_btn_stopredio") : nullptr;
    if (!stop || !stop->IsVisible())
        return false;
    const RECT window = GetWindowRect();
    const RECT& button = stop->GetPos();
    const POINT inWindow{screen.x - window.left, screen.y - window.top};
    return inWindow.x >= button.left && inWindow.x < button.right && inWindow.y >= button.top && inWindow.y < button.bottom;
}

void CMainWnd::OnItemSelect(TNotifyUI& msg)
{
    if (msg.pSender && msg.pSender->GetName() == "device_profile_combo") {
        SetTimer(kTimerApplyProfile, 400);
        return;
    }
    if (!RouteToPanels(msg))
        ControlRouter::Route(msg, SelectedDevice());
    if (msg.pSender && msg.pSender->GetName() == "light_combo_modeSelect")
        OnLightModeChosen();
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // A press anywhere in the window closes the background picker, even where the desktop gives
    // the picker no focus to lose.
    if ((uMsg == WM_LBUTTONDOWN || uMsg == WM_RBUTTONDOWN) && CSkinFrame::Current())
        CSkinFrame::Current()->Close(IDCANCEL);
    bHandled = TRUE;
    if (uMsg == WM_ACTIVATE) {
        m_windowActive = wParam != 0;
        for (COrlithUSBDevice* device : m_devices->AllDevices())
            device->SetPointerOverWindow(m_windowActive);
    } else if (uMsg == m_messages.instance) {
        platform::DebugOutput("软件标示 " + std::to_string(uMsg));
        if (lParam == kInstanceQuit) {
            CloseAuxiliaryWindows();
            Close(0);
        } else {
            FirstShow();
        }
    } else if (uMsg == m_messages.lightControlRequest) {
        m_handover->OnRequest(wParam, lParam);
    } else if (uMsg == m_messages.workToolQuery) {
        m_handover->AnswerWorkTool(GetHWND());
    } else if (uMsg == WM_DESTROY) {
        Shutdown();
        PostQuitMessage(0);
        bHandled = FALSE;
    } else if (uMsg == WM_POWERBROADCAST) {
        if (wParam == kPowerResumeAutomatic || wParam == kPowerSuspend) {
            m_systemAwake = wParam == kPowerResumeAutomatic;
            m_handover->OnPower(m_systemAwake);
            if (m_systemAwake)
                m_devices->ReadAllAgain();
        }
    } else if (!m_systemAwake) {
        bHandled = FALSE;
    } else if (m_macroPanel.IsCaptureMessage(uMsg)) {
        RECT frame = GetWindowRect();
        m_macroPanel.OnCaptureMessage(uMsg, wParam, lParam, SelectedDevice(), POINT{frame.left, frame.top});
    } else if (IsGameEvent(uMsg)) {
        if (m_handover->OnGameEvent(wParam, lParam))
            SetTimer(kTimerGameEvent, LightingHandover::kGameEventMs);
    } else if (uMsg == WM_DISPLAYCHANGE) {
        m_displayChanged = true;
        Rescale();
    } else if (uMsg == WM_TIMER) {
        OnTimer(static_cast<UINT>(wParam));
        bHandled = FALSE;
    } else if (uMsg == UIMSG_TRAYICON) {
        OnTrayIcon(static_cast<UINT>(lParam));
    } else if (uMsg == WM_MENUCLICK) {
        OnMenuCommand(reinterpret_cast<const MenuCmd*>(wParam));
    } else if (uMsg == kMsgDeviceArrived) {
        BuildFirstPages(); // the mouse and keyboard tiles come first, whatever arrives first
        m_devices->OnArrived(static_cast<int>(wParam));
        m_handover->Apply(); // a product's object may be new
    } else if (uMsg == kMsgDeviceRemoved) {
        m_devices->OnRemoved(static_cast<int>(wParam));
        m_cues.OnDevicesChanged(m_devices->AllDevices());
    } else if (uMsg == kMsgDeviceAccess) {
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
        ArmDeviceTimer(static_cast<UINT>(wParam), reinterpret_cast<COrlithUSBDevice*>(lParam));
    } else if (uMsg == kMsgRefreshPage) {
        for (COrlithUSBDevice* device : m_devices->AllDevices()) {
            if (reinterpret_cast<LPARAM>(device) == lParam)
                device->RefreshPage();
        }
    } else if (uMsg == kMsgMouseNotice) {
        m_cues.OnMouseNotice(DeviceCues::Known(m_devices->AllDevices(), lParam), static_cast<uint16_t>(wParam));
    } else if (uMsg == kMsgPowerReport || uMsg == kMsgPowerUnread) {
        m_cues.OnPowerRead(DeviceCues::Known(m_devices->AllDevices(), lParam), uMsg == kMsgPowerReport);
    } else if (uMsg == kMsgSynchroChanged) {
        OnSynchroChanged();
    } else if (uMsg == LanguageChangedMessage) {
        m_languages.ApplyLanguage(static_cast<int>(wParam), m_pm);
        SetTrayMenu();
        m_cues.ShowInTray();
        for (COrlithUSBDevice* device : m_devices->Mice())
            device->RefreshPage();
        for (COrlithUSBDevice* device : m_devices->Keyboards())
            device->RefreshPage();
    } else if (uMsg == kMsgSingleKeyCapture) {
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
        OnFirmwareVersion(static_cast<uint16_t>(lParam));
    } else if (uMsg == kMsgOpenSettingsCentred) {
        OpenSettings(true);
    } else if (uMsg == kMsgShowSettingProgress) {
        if (CControlUI* progress = m_pm.FindControl("setting_progress"))
            progress->SetVisible(true);
    } else if (uMsg == kMsgDpiOnlyTrace) {
        platform::DebugOutput("界面 DPI 1发生变化");
    } else {
        bHandled = FALSE;
    }
    return 0;
}

bool CMainWnd::IsGameEvent(UINT uMsg) const
{
    return std::find(std::begin(m_messages.gameEvents), std::end(m_messages.gameEvents), uMsg) !=
           std::end(m_messages.gameEvents);
}

void CMainWnd::ArmDeviceTimer(UINT timerId, COrlithUSBDevice* device)
{
    for (COrlithUSBDevice* each : m_devices->AllDevices()) {
        if (each == device && each->Tile())
            m_pm.SetTimer(each->Tile(), timerId, timerId == kTimerReload ? 50 : 1);
    }
}

void CMainWnd::StartSynchronisedLighting()
{
    COrlithUSBDevice* source = SelectedDevice();
    if (!source)
        return;
    const LightInfo record = source->GetLightSettings();
    const int syncMode = LightSyncEffect::SyncModeOf(WiredKindOf(source->Kind()), record.selectItem);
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
    m_lightSync.SetDevices(m_devices->DevicesInPaintOrder());
    m_lightSync.StartEffect(sync);
    for (COrlithUSBDevice* device : m_devices->DevicesInJoinOrder()) {
        const int mode = LightSyncEffect::DeviceModeOf(WiredKindOf(device->Kind()), syncMode);
        if (!device->IsConnected() || mode < 0)
            continue;
        device->SetSynchronised(true);
        LightInfo copy = record;
        copy.selectItem = static_cast<uint8_t>(mode);
        device->SetLightSettings(copy);
        device->SaveProfile();
        device->LoadLightState();
        device->RefreshPage();
        device->WriteProfileRecord(0, 0);
    }
    OnSynchroChanged();
}

void CMainWnd::OnSynchroChanged()
{
    m_devices->ShowSynchroStates();
    m_lightSync.Wake();
}

void CMainWnd::OnTimer(UINT id)
{
    KillTimer(id);
    switch (id) {
    case kTimerRescale:
        Rescale();
        m_pm.Invalidate();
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

void CMainWnd::OnTrayIcon(UINT mouseMessage)
{
    if (mouseMessage == WM_RBUTTONUP) {
        SetTimer(kTimerTrayMenu, 10);
        return;
    }
    if (mouseMessage != WM_LBUTTONUP)
        return;
    int first = 0, count = 0;
    bool present = m_devices->CountPresentTiles(first, count);
    if (m_devices->NoDeviceLayoutFlag()) {
        if (CControlUI* empty = m_pm.FindControl("No_device_Link"))
            empty->SetVisible(!present);
        WriteLog(std::string("UIMSG_TRAYICON>pNoDeviceLinkLyout    ") + (present ? "false" : "true"));
    }
    CloseAuxiliaryWindows();
    if (IsVisible() && !IsMinimized()) {
        HideToTray();
        return;
    }
    Rescale();
    BringToFront();
    SetPowerQueryPause(0);
    m_pm.NeedUpdate();
}

void CMainWnd::ShowTrayMenu()
{
    CMenuWnd::CloseAllMenus();
    CMenuWnd::CreateMenu(nullptr, "menu.xml", CursorPosition(), &m_pm, nullptr,
                         eMenuAlignment_Left | eMenuAlignment_Top);
}

void CMainWnd::OnMenuCommand(const MenuCmd* command)
{
    if (!command)
        return;
    if (command->szName == "exit") {
        CloseAuxiliaryWindows();
        Close(0);
    } else if (command->szName == "show") {
        Rescale();
        BringToFront();
        SetPowerQueryPause(0);
    } else {
        m_macroPanel.OnMenuCommand(command->szName, SelectedDevice());
    }
}

void CMainWnd::Rescale()
{
    // Sizing leaves the window as it was, shown, minimised or hidden; a desktop that places
    // windows itself (Wayland) ignores the centring, and the size alone keeps it on the screen.
    if (ApplyScale())
        CenterWindow();
}

bool CMainWnd::ApplyScale()
{
    m_dpi = CheckedDpi(DpiForMonitor(MonitorRectOf(GetHWND())), "MAIN_WND");
    CPaintManagerUI::SetAllDPI(m_dpi);
    const RECT before = GetWindowRect();
    const int width = kLayoutWidth * m_dpi / 96;
    const int height = kLayoutHeight * m_dpi / 96;
    if (before.right - before.left == width && before.bottom - before.top == height)
        return false;
    SetWindowPos(0, 0, width, height, SWP_NOMOVE | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
    return true;
}

void CMainWnd::OnCloseButton()
{
    CloseAuxiliaryWindows();
    const auto ask = [this] {
        return ShowMessage(GetHWND(), "", WindowCloseChoice::kQuestionKey, m_dpi, true, kMessageQuestion) == 1;
    };
    switch (m_closeChoice.OnClose(m_tray.IsAvailable(), ask)) {
    case WindowCloseChoice::Action::HideToTray:
        HideToTray();
        break;
    case WindowCloseChoice::Action::Minimise:
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case WindowCloseChoice::Action::Quit:
        Close(0);
        break;
    }
}

void CMainWnd::SetTrayMenu()
{
    m_tray.SetMenu(CMenuWnd::ReadItems("menu.xml"));
}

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

void CMainWnd::NotifyAuxiliaryWindows()
{
    // Every other window of the program reloads its texts: settings, about, message boxes, menus.
    std::vector<HWND> others;
    for (CPaintManagerUI* manager : CPaintManagerUI::GetPaintManagers()) {
        if (manager != &m_pm && manager->GetPaintWindow())
            others.push_back(manager->GetPaintWindow());
    }
    for (HWND other : others)
        ::SendMessage(other, LanguageChangedMessage, 0, 0);
}

void CMainWnd::OnSelectedTileHiding()
{
    CloseAuxiliaryWindows();
    if (COrlithUSBDevice* device = SelectedDevice())
        m_macroPanel.AbandonRecording(*device);
}

void CMainWnd::CloseAuxiliaryWindows()
{
    if (m_setWnd)
        ::SendMessage(m_setWnd->GetHWND(), WM_CLOSE, 0, 0);
    if (HWND about = CAboutWnd::OpenWindow())
        ::SendMessage(about, WM_CLOSE, 0, 0);
    if (CSkinFrame* picker = CSkinFrame::Current())
        picker->Close(IDCANCEL);
}

std::vector<UpdateEntry> CMainWnd::BuildUpdateEntries()
{
    std::vector<UpdateEntry> entries;
    for (const ProductRow& row : ProductTable()) {
        UpdateEntry entry;
        entry.hexVersion = row.numbers[0] != 0;
        entry.linkFlag = row.numbers[1];
        entry.versionNumber = row.numbers[2];
        entry.component = row.productCode;
        entry.displayName = row.tags[1];
        entry.versionText = row.firmwareTag;
        entries.push_back(entry);
    }
    for (int i = 0; i < m_devices->TileCount(); ++i) {
        CDeviceOptionUI* tile = m_devices->TileAt(i);
        COrlithUSBDevice* device = tile ? tile->Device() : nullptr;
        if (!device)
            continue;
        const DeviceMatchEntry& identity = device->Identity();
        int row = FindDeviceFamily(identity.vendorId, identity.productId, identity.kind, identity.role);
        // A product the table knows by its kind only (the keyboard's rows carry no product id).
        if (row < 0)
            row = FindDeviceFamilyOfKind(identity.vendorId, identity.kind);
        if (row < 0 || row >= static_cast<int>(entries.size()))
            continue;
        DeviceChannel& channel = device->Channel();
        if (!channel.IsOpen()) {
            entries[row].versionNumber = 0;
        } else if (!channel.IsReceiverMode()) {
            entries[row].versionNumber = channel.WiredDevice().Attributes().versionNumber;
        } else if (tile->IsPresent()) {
            entries[row].versionNumber = channel.ReceiverDevice().Attributes().versionNumber;
            entries[row].linkFlag = -1;
        }
    }
    if (!entries.empty()) {
        // The program's row reads as the about window does.
        entries.back().versionNumber = ProgramVersionNumber();
        entries.back().versionText = ProgramVersionText();
    }
    std::vector<UpdateEntry> listed;
    for (const UpdateEntry& entry : entries) {
        if (entry.versionNumber != 0)
            listed.push_back(entry);
    }
    return listed;
}

void CMainWnd::OpenSettings(bool centred)
{
    if (m_setWnd)
        return;
    CSetWnd settings;
    settings.SetOwnerWindow(GetHWND());
    settings.SetLanguageIndex(m_languages.CurrentIndex());
    settings.SetUpdateEntries(BuildUpdateEntries());
    if (!settings.Create(GetHWND(), "QV742-CORE — settings", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, CSetWnd::kWidth, CSetWnd::kHeight))
        return;
    m_setWnd = &settings;
    settings.SetDpi(m_dpi);
    settings.SetCloseToTray(m_closeChoice.CloseToTray(), m_tray.IsAvailable());
    settings.SetDeviceCues(m_cues.IndicatorOn(), m_cues.BatteryThreshold());
    if (centred) {
        settings.CenterWindow();
    } else {
        const RECT main = GetWindowRect();
        const RECT own = settings.GetWindowRect();
        const int width = own.right - own.left;
        const int x = main.right - width - m_pm.GetDPIObj()->Scale(kSettingsRightGap);
        const int y = main.top + m_pm.GetDPIObj()->Scale(kSettingsTopGap);
        settings.SetWindowPos(x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    settings.ShowModal();
    m_setWnd = nullptr;
    if (m_tray.IsAvailable() && settings.CloseToTray() != m_closeChoice.CloseToTray())
        m_closeChoice.SetCloseToTray(settings.CloseToTray());
    m_cues.SetIndicatorOn(settings.IndicatorOn());
    m_cues.SetBatteryThreshold(settings.BatteryThreshold());
}

void CMainWnd::OnUpdaterProgress(WPARAM what, LPARAM value)
{
    // Finished components and percentages belong to the settings window; the main window has
    // nothing of its own to do for them (nor for the other codes).
    if (m_setWnd && (what == CSetWnd::kComponentDone || what == CSetWnd::kPercent))
        m_setWnd->OnUpdaterProgress(what, value);
}

void CMainWnd::OnFirmwareVersion(uint16_t version)
{
    COrlithUSBDevice* selected = SelectedDevice();
    if (!FirmwareUpdater::NeedsUpdate(version)) {
        if (selected)
            selected->Channel().SetSuspended(false);
        return;
    }
    m_firmwareUpdateFlag = 1;
    m_devices->OnDeviceInitialised(true);
    if (CControlUI* empty = m_pm.FindControl("No_device_Link"))
        empty->SetVisible(true);
    WriteLog("UpdateMacroKbDevice>pNoDeviceLinkLyout    true");
    const std::string title = CResourceManager::GetInstance().GetText("UpdateTiShi");
    if (ShowMessage(GetHWND(), title, "UpdateTiShiText", m_dpi, true, kMessageQuestion) != 1) {
        m_exitProcess(0);
        return;
    }
    StartFirmwareUpdater(selected);
}

void CMainWnd::StartFirmwareUpdater(COrlithUSBDevice* selected)
{
    // The device's commands stay quiet while the updater owns the device.
    if (selected)
        selected->Channel().SetSuspended(true);
    const FirmwareUpdater::Launch launch = FirmwareUpdater(FirmwareUpdater::DefaultFolder()).Start();
    if (launch == FirmwareUpdater::Launch::Started)
        return;
    // Nothing holds the device then: it answers again, and the user learns why nothing happened.
    if (selected)
        selected->Channel().SetSuspended(false);
    WriteLog(launch == FirmwareUpdater::Launch::Missing ? "Firmware updater missing" : "Firmware updater failed to start");
    const std::string title = CResourceManager::GetInstance().GetText("UpdateTiShi");
    ShowMessage(GetHWND(), title, launch == FirmwareUpdater::Launch::Missing ? "UpdaterMissingText" : "UpdaterFailedText",
                m_dpi, true, kMessageNotice);
}
