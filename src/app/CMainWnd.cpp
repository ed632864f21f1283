/*
 * Sets up and takes down the main window. It registers the window messages shared with cooperating
 * programs, and the constructor, InitWindow and OnWindowInit wire the device list, the message
 * bus, the audio recorder, the skin and the macro and key panels together. CreateControl turns the
 * skin's custom tags into controls or whole panel subtrees. Callbacks that can outlive the window
 * capture its HWND rather than this and look the window up through CMessageQueue, so they do
 * nothing once it is gone. Shutdown runs at most once, from the destructor, and stops the hooks,
 * the worker threads and the devices' lighting in that order.
 */
#include "app/CMainWnd.h"

#include "app/ApplicationFocusFollower.h"
#include "app/LightingHandover.h"
#include "audio/CMagicControlUI.h"
#include "audio/CSurroundControlUI.h"
#include "audio/CVoice6533ControlUI.h"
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
#include "sim/SimulatedDevices.h"
#include "toolkit/DialogBuilder.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/UIParse.h"
#include "toolkit/custom/AudioRecordUI.h"
#include "toolkit/custom/CircleProgressUI.h"
#include "toolkit/custom/ComboEditContainerElementUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"
#include "toolkit/custom/HandImgButtonUI.h"
#include "toolkit/custom/HandImgSelectButtonUI.h"
#include "toolkit/custom/RedioMacroButtonUI.h"
#include "toolkit/custom/SelectPanelUI.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/CSkinFrame.h"
#include "ui/MsgWnd.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

const char kInstanceMessageName[] = "QV742-CORE";

// The order of this list is a contract with Register, which reads it by index; game events must
// stay last.
std::vector<std::string> RegisteredMessages::Names()
{
    std::vector<std::string> names = {kInstanceMessageName,
                                      "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}",
                                      HandoverMessages::kLightControlNotify,
                                      HandoverMessages::kLightControlRequest,
                                      HandoverMessages::kWorkToolQuery,
                                      "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}"};
    // The game event names follow the six fixed names, so they start at index 6.
    names.insert(names.end(), std::begin(HandoverMessages::kGameEvents), std::end(HandoverMessages::kGameEvents));
    return names;
}

RegisteredMessages RegisteredMessages::Register()
{
    const std::vector<std::string> names = Names();
    RegisteredMessages ids;
    // Each index must match Names' order: moving an entry in either place would register a member
    // under another program's string.
    ids.instance = RegisterWindowMessage(names[0]);
    ids.updateRelay = RegisterWindowMessage(names[1]);
    ids.lightControlNotify = RegisterWindowMessage(names[2]);
    ids.lightControlRequest = RegisterWindowMessage(names[3]);
    ids.workToolQuery = RegisterWindowMessage(names[4]);
    ids.audioDaemon = RegisterWindowMessage(names[5]);
    // std::size gives the member array's length, so names[6] onward must hold at least that many
    // game event names.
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
              // The same callback serves both directions: save true opens a save dialog, false an
              // open dialog, and path carries the chosen file.
              return save ? SaveFileDialog(description, pattern, GetHWND(), path)
                          : OpenFileDialog(description, pattern, GetHWND(), path);
          },
          [this](const std::string& key) { ShowMessage(GetHWND(), "", key, m_dpi, true, kMessageNotice); })
{
    // The device list is built in the body because it needs the paint manager and this. When the
    // first arrival is done it triggers FirstShow, and the hiding of the selected tile is
    // forwarded to OnSelectedTileHiding.
    m_devices = std::make_unique<CDeviceList>(m_pm, this);
    m_devices->onArrivalDone = [this] { FirstShow(); };
    m_devices->onSelectedTileHiding = [this] { OnSelectedTileHiding(); };
    // The handover takes the device list by reference, so it is created only after m_devices
    // exists.
    m_handover = std::make_unique<LightingHandover>(*m_devices, m_pm, m_bus, m_lightSync);
    m_languages.SetAuxiliaryWindowsNotifier([this] { NotifyAuxiliaryWindows(); });
    // This is the default exit used when the firmware update is declined; SetProcessExit replaces
    // it.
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

CControlUI* CMainWnd::CreateControl(const char* className)
{
    using Create = CControlUI* (*)();
    // Capture-less lambdas convert to plain function pointers, which keeps the table static and
    // constant.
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
    // Tags are compared without regard to case, against a std::string copy of the class name.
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
    // Subtree tags are tried before single controls. A match builds that panel's whole layout file
    // with this window's paint manager and returns its root; a tag in neither table yields null.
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
    // The same resource id serves the window icon and the tray icon below.
    SetIcon(107);
    ApplyScale();
    m_tray.CreateTrayIcon(GetHWND(), 107, "QV742-CORE");
    m_cues.Start();
    PublishDeviceCues();
    // The hook sink gets IsOnStopButton as its test for a screen point.
    m_hookSink = std::make_unique<HookMessageSink>(GetHWND(), [this](POINT screen) { return IsOnStopButton(screen); });
    ObserverImpl::SkinChanged().AddReceiver(this);
    // The stored skin choice is applied now through the same handler a live broadcast uses.
    Receive(CSkinFrame::StoredChoice());
}

int CMainWnd::Receive(const SkinChangedParam& param)
{
    CControlUI* root = m_pm.FindControl("root");
    if (!root)
        return 1;
    // A colour clears the background image, and an image clears the colour to 0, so only one of
    // them is ever in effect.
    if (param.isColour) {
        root->SetBkColor(param.colour);
        root->SetBkImage("");
    } else {
        root->SetBkColor(0);
        root->SetBkImage(param.image);
    }
    // The return value is 1 in every case, including when no root control exists.
    return 1;
}

void CMainWnd::SetSimulatedDevices(std::shared_ptr<SimulatedDevices> devices)
{
    m_simulated = std::move(devices);
    // A null pointer clears m_simulated but leaves the device list's match table as it was.
    if (m_simulated)
        m_devices->UseMatchTable(SimulatedDevices::MatchTable());
}

void CMainWnd::OnWindowInit()
{
    if (m_startThreads) {
        // When the window is gone, qv742-ctl gets an error reply instead of a call on a dead
        // object.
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
                    // A request of 0 wants no answer; any other value is broadcast back with 1
                    // when the action did something and 0 when it did not.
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
    // Without the shell threads the pages are built now. With them, Paint queues the build after
    // the first picture.
    if (!m_startThreads)
        BuildFirstPages();
    ShowWindow(false, false);
    if (m_startThreads) {
        // The scan thread is handed the device slots and the instance message's id.
        m_scan.Start(GetHWND(), m_devices->Slots(), m_messages.instance);
        m_lightSync.Start();
        StartFocusFollower();
    }
    // The rescale timer fires after 100 ms and, being one-shot, kills itself in its handler.
    SetTimer(kTimerRescale, 100);
    // The notice posts rather than sends, so it only queues the audio daemon message on this
    // window whatever thread calls it.
    m_audio.SetGoneNotice([hwnd = GetHWND(), message = m_messages.audioDaemon] {
        ::PostMessage(hwnd, message, platform::audiorecorder::kState, AudioCapture::kRecorderGone);
    });
    // With keyboards A (disconnected) then B (connected), B is chosen. If neither is connected, A
    // is chosen; with no keyboards the result is null.
    m_audio.SetTarget([this]() -> COrlithUSBDevice* {
        // The connected keyboard (the one shown when it is selected); else the first page.
        COrlithUSBDevice* first = nullptr;
        for (COrlithUSBDevice* keyboard : m_devices->Keyboards()) {
            if (keyboard->IsConnected())
                return keyboard;
            // This keeps the earliest keyboard as the fallback; later ones never replace it.
            first = first ? first : keyboard;
        }
        return first;
    });
    // A recorder that starts gets the selected style's colour at once.
    m_audio.onStarted = [this] { m_audioLight.SendAudioStyle(); };
    m_audioLight.SetStyleEditor([this](AudioStyleSet& styles) { return OpenMusicWnd(styles); });
    m_profiles.onReset = [this] { m_audioLight.RestoreAudioFile(); };
    LoadAudioLightingDocument();
    // The recorder watch starts only with the shell threads, like the scan.
    if (m_startThreads)
        m_audio.StartWatch();
}

void CMainWnd::BuildFirstPages()
{
    // The flag makes the build happen once, whether OnWindowInit or the task queued by Paint gets
    // here first.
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
        // The task runs later on the message queue, so it looks the window up again by HWND.
        CMessageQueue::Instance().PostTask([hwnd = GetHWND()] {
            if (auto* window = static_cast<CMainWnd*>(CMessageQueue::Instance().Lookup(hwnd)))
                window->BuildFirstPages();
        });
    }
}

void CMainWnd::PreparePanels()
{
    // The panel passes the mode as an int; it is cast back to platform::CaptureMode for
    // SwitchCapture.
    m_macroPanel.SetCaptureSwitch(
        [this](int mode, bool on) { return SwitchCapture(static_cast<platform::CaptureMode>(mode), on); });
    m_macroPanel.onSingleKey = [this](uint32_t scanCode, bool extended) {
        m_keyPanel.OnKeyCaptured(SelectedDevice(), scanCode, extended);
    };
    // Mice come first, then keyboards, so panels are prepared in that order.
    std::vector<COrlithUSBDevice*> pages = m_devices->Mice();
    for (COrlithUSBDevice* keyboard : m_devices->Keyboards())
        pages.push_back(keyboard);
    for (COrlithUSBDevice* device : pages) {
        m_macroPanel.Prepare(device);
        CMacroControlUI* macros = MacroPanelCommands::PanelOf(device);
        // The key panel is given the macro names of the macro panel just prepared for the same
        // device, or an empty list when the device has none.
        m_keyPanel.Prepare(device, macros ? macros->MacroNames() : std::vector<std::string>());
    }
}

void CMainWnd::LoadAudioLightingDocument()
{
    platform::Folders::EnsureUserDataFolder();
    // The user's copy lives in the user data folder, which is created first; the program folder's
    // copy is passed as the second path.
    m_audioLight.Load(platform::Folders::UserDataFolder() + "/AudioFile.json",
                      platform::Folders::ProgramFolder() + "/DefaultData/AudioFile.json");
}

void CMainWnd::FirstShow()
{
    int first = 0, count = 0;
    bool present = m_devices->CountPresentTiles(first, count);
    CControlUI* empty = m_pm.FindControl("No_device_Link");
    // The no-device layout is changed only while the device list's flag is set; otherwise its
    // visibility is left as it is.
    if (!present && m_devices->NoDeviceLayoutFlag()) {
        if (empty)
            empty->SetVisible(true);
        WriteLog("Open>pNoDeviceLinkLyout    true");
    } else if (present && m_devices->NoDeviceLayoutFlag()) {
        if (empty)
            empty->SetVisible(false);
        WriteLog("Open>pNoDeviceLinkLyout    false");
    }
    // A set firmware update flag reopens the notification interface, but only once a tile is
    // present.
    if (present && m_firmwareUpdateFlag)
        ReopenNotificationAfterUpdate();
    // The power query pause is set to 0 before the window comes to the front.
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

void CMainWnd::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    Json::Value closing;
    closing["event"] = "closing";
    // Watchers receive {"event": "closing"} before anything is stopped.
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
    // Every device's lighting stops first, then both of its notification interfaces are closed,
    // with false and then true.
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

int CMainWnd::SwitchCapture(platform::CaptureMode mode, bool on)
{
    int result = 0;
    // A start without a hook sink leaves the result at 0, the same as a refused start.
    if (on && m_hookSink)
        result = m_hook.Start(mode, *m_hookSink, true, true);
    else if (!on)
        result = m_hook.Stop();
    // Where only keys typed into our own window can be captured, the page says so meanwhile.
    COrlithUSBDevice* device = SelectedDevice();
    if (CControlUI* hint = device ? m_pm.FindSubControlByName(device, "macro_record_hint") : nullptr) {
        hint->SetText("%[macro_record_focus_only_text]");
        // The hint shows only while capture is on and the hook reports that it sees just our own
        // window's keys.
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
    // The screen point is made window-relative by subtracting the window's top-left corner, the
    // frame the button's position is compared in.
    const POINT inWindow{screen.x - window.left, screen.y - window.top};
    // Right and bottom edges are exclusive. With the window at (100,50) and the button at
    // {20,20,40,40}, the point (130,80) maps to (30,30) and is inside, while (140,80) maps to x 40
    // and is outside.
    return inWindow.x >= button.left && inWindow.x < button.right && inWindow.y >= button.top && inWindow.y < button.bottom;
}
