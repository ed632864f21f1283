#pragma once

// The one top-level window: the title bar, the device row with its tiles and pages, the tray
// icon and its menu. Every notification of the main skin and every message of the scan thread,
// the devices and cooperating programs arrives here and goes to its handler: notifications and
// menu items through the route table (ControlRouter), window messages by their number.
//
// Sources by concern: CMainWnd.cpp lifetime (init, first show, shutdown) · CMainWndRoutes.cpp
// notifications · CMainWndMessages.cpp window messages, timers, simulated devices ·
// CMainWndTray.cpp tray, window state, scale · CMainWndAuxiliary.cpp auxiliary windows and the
// firmware updater · CMainWndWatch.cpp events for qv742-ctl watchers.

#include "app/AudioCapture.h"
#include "app/AudioLightCommands.h"
#include "app/CDeviceList.h"
#include "app/CtlRequestHandler.h"
#include "app/DeviceCues.h"
#include "app/DeviceScanThread.h"
#include "app/HookMessageSink.h"
#include "app/KeyPanelCommands.h"
#include "app/MacroPanelCommands.h"
#include "app/LightSyncThread.h"
#include "app/MessageBusBridge.h"
#include "app/ProfileCommands.h"
#include "app/ShootCommands.h"
#include "app/WindowCloseChoice.h"
#include "app/CtlWatchers.h"
#include "platform/CDeviceHook.h"
#include "platform/SettingsStore.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/WindowImplBase.h"
#include "ui/LanguageManager.h"
#include "ui/SkinObserver.h"
#include "ui/UpdateEntry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class COrlithUSBDevice;
class CSetWnd;
class LightingHandover;
class SimulatedDevices;
class ApplicationFocusFollower;
struct ControlRoute;
struct MenuCmd;

// The program's registered messages, by the strings cooperating programs use.
struct RegisteredMessages {
    UINT instance = 0;           // "QV742-CORE"
    UINT updateRelay = 0;        // "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}"
    UINT lightControlNotify = 0; // "{4695579F-999A-41d4-9FAF-EFFCE93EBF16}"
    UINT lightControlRequest = 0;
    UINT workToolQuery = 0;
    UINT audioDaemon = 0;
    UINT gameEvents[4] = {};     // "Game_Start", "Game_End", "Game_Kill", "Game_Death"
    // The registered strings in the order of the members above.
    static std::vector<std::string> Names();
    static RegisteredMessages Register();
};

extern const char kInstanceMessageName[];

class CMainWnd : public WindowImplBase, public ReceiverImpl {
public:
    // Timers of the window itself (one-shot: each handler kills its own timer first).
    static constexpr UINT kTimerRescale = 1011;
    static constexpr UINT kTimerTrayMenu = 1032;
    static constexpr UINT kTimerApplyProfile = 1055;
    static constexpr UINT kTimerGameEvent = 1066;
    // Single-key capture for the key assignment panel: wParam 1 starts it, 0 ends it.
    static constexpr UINT kMsgSingleKeyCapture = WM_USER + 30;
    // Opens the settings window centred (no sender inside the program).
    static constexpr UINT kMsgOpenSettingsCentred = 0x0C15;

    // busFolder: where the message bus lives (empty: the user's runtime folder).
    explicit CMainWnd(std::string busFolder = {});
    ~CMainWnd() override;

    CDuiString GetSkinFile() override { return "XML_MAIN"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Paint(HDC hDC, const RECT& rcPaint) override;
    CControlUI* CreateControl(const char* className) override;
    CDuiString QueryControlText(const CDuiString&, const CDuiString&) override { return ""; }

    // The simulated products the running program serves (for the plug/unplug messages); the
    // device list then serves their match table.
    void SetSimulatedDevices(std::shared_ptr<SimulatedDevices> devices);
    // Whether the shell threads (scan, message bus) start at window init; tests may drive them.
    void SetStartThreads(bool start)
    {
        m_startThreads = start;
        m_devices->SetLightingThreads(start);
    }

    CDeviceList& Devices() { return *m_devices; }
    COrlithUSBDevice* SelectedDevice() const { return m_devices->SelectedDevice(); }
    const RegisteredMessages& Messages() const { return m_messages; }
    int Dpi() const { return m_dpi; }
    bool SystemAwake() const { return m_systemAwake; }
    DeviceScanThread& ScanThread() { return m_scan; }
    LanguageManager& Languages() { return m_languages; }
    ProfileCommands& Profiles() { return m_profiles; }
    KeyPanelCommands& KeyPanel() { return m_keyPanel; }
    // The macro panel's commands; the input hook is connected through SetCaptureSwitch.
    MacroPanelCommands& MacroPanel() { return m_macroPanel; }
    LightSyncThread& LightSync() { return m_lightSync; }
    // The lighting hand-over with other programs, game events and the tool window's query.
    LightingHandover& Handover() { return *m_handover; }
    // "deng_same_mode": every connected product takes the selected one's effect, in step.
    void StartSynchronisedLighting();
    ShootCommands& Shooting() { return m_shoot; }
    // Answers qv742-ctl's requests.
    CtlRequestHandler& Ctl() { return m_ctl; }
    AudioCapture& Audio() { return m_audio; }
    AudioLightCommands& AudioLight() { return m_audioLight; }
    // The on-screen indicator and the battery in the tray.
    DeviceCues& Cues() { return m_cues; }
    platform::CDeviceHook& Hook() { return m_hook; }
    // Follows the desktop's focus with the linked profiles; null until the window's threads run.
    ApplicationFocusFollower* FocusFollower() { return m_focus.get(); }
    // True for a point (screen coordinates) on the selected page's visible recording stop button.
    bool IsOnStopButton(POINT screen);

    // The settings window while it is open, else null.
    CSetWnd* SettingsWindow() const { return m_setWnd; }
    // Opens the settings window (modal) beside the main window, or centred; nothing when one is open.
    void OpenSettings(bool centred);
    // The update list's entries: one per product row, versions of the connected devices, the
    // program's own version last; only those with a non-zero version.
    std::vector<UpdateEntry> BuildUpdateEntries();
    // Sends WM_CLOSE to the open auxiliary windows (settings, about, background picker).
    void CloseAuxiliaryWindows();
    // First show after an update was offered: the selected product's wired notification
    // interface is opened again on the latest path, and the update flag cleared.
    void ReopenNotificationAfterUpdate();
    // The selected product's tile is about to hide (unplugged, out of reach).
    void OnSelectedTileHiding();
    // Set when an old firmware was reported and the update offered; the first show clears it.
    int FirmwareUpdateFlag() const { return m_firmwareUpdateFlag; }
    // How declining the firmware update ends the process (tests replace it).
    void SetProcessExit(std::function<void(int)> exitProcess) { m_exitProcess = std::move(exitProcess); }
    // The skin-changed subject's broadcast: the root takes the colour or the image.
    int Receive(const SkinChangedParam& param) override;

    // The DPI of a monitor: 144 when it is larger than 1500 x 960, else 96; on a monitor too
    // small for the window at 96, the largest of 72 and 48 at which it fits (48 at the least).
    static int DpiForMonitor(const RECT& monitor);
    // The instance message's lParam from a second start (wake) and from the desktop entry's
    // "Quit" action (qv742-msg broadcast QV742-CORE 0 2).
    static constexpr LPARAM kInstanceWake = 1;
    static constexpr LPARAM kInstanceQuit = 2;
    // One of 48, 72, 96, 120, 144, 168, 192; any other value is reported and becomes 96.
    static int CheckedDpi(int dpi, const char* windowTag);

protected:
    const char* GetWindowClassName() const override { return "MainWnd"; }
    void OnFinalMessage(HWND hWnd) override;

private:
    void OnWindowInit();
    void LoadAudioLightingDocument();
    // A connected keyboard in an audio mode (chosen, or read from it) starts the recorder.
    void OnLightModeChosen();
    // The panels of the keyboards say what the program knows of the recorder.
    void ShowAudioStatus();
    bool OpenMusicWnd(AudioStyleSet& styles);
    void FirstShow();
    void Shutdown();
    // Hands a notification (or a menu item, type ControlRouter::kMenuClick) to the owner its
    // route names; nothing for one without a route.
    void Dispatch(TNotifyUI& msg, const std::string& name);
    void OnShellRoute(const ControlRoute& route, const std::string& name, TNotifyUI& msg);
    void OnPageRoute(const ControlRoute& route, const std::string& name, TNotifyUI& msg);
    // The root's size after a display change: the window takes the scale of its monitor.
    void OnDisplayResized();
    // A page tab selected: the selected device shows the function panel of that tab.
    void OnFunctionTab(TNotifyUI& msg, int panel);
    // A tile's synchronised-lighting mark cleared: its product leaves synchronised lighting.
    void OnSyncMark(TNotifyUI& msg);
    // "errordevice_connect_btn": marks the selected mouse prepared and reads it again.
    void RepairSelectedMouse();
    // The macro panel's switch of the input hook: starts (on) or ends the capture for mode; 1
    // started, 0 not (another program holds the keyboard). A page label "macro_record_hint"
    // says so while only keys typed into our own window can be captured.
    int SwitchCapture(platform::CaptureMode mode, bool on);
    void PreparePanels();
    // The mouse and keyboard pages with their panels, once. With a device scan they wait for
    // the first arrival or the first picture: the window without a device needs neither page.
    void BuildFirstPages();
    // Window messages by concern; each true when the message was its own.
    bool OnLifeMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    bool OnShellMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    bool OnDeviceMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool OnProgramMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT id);
    void OnTrayIcon(UINT mouseMessage);
    void OnMenuCommand(const MenuCmd* command);
    void ShowTrayMenu();
    // ApplyScale, centred when resized; true when the scale or the size changed.
    bool Rescale();
    // Takes the DPI of the window's monitor and the layout's size at that scale; true when the
    // size changed. Before the first show it makes the first map the final size.
    bool ApplyScale();
    // The title bar's close button: to the tray, or minimised or ended where there is none.
    void OnCloseButton();
    // The tray menu from "menu.xml" in the current language, where the desktop shows it.
    void SetTrayMenu();
    void BringToFront();
    void SetPowerQueryPause(int pause);
    void HideToTray();
    // The tray's "show": the window at its scale, in front, its products' power read again.
    void ShowFromTray();
    // Closes the auxiliary windows and ends the program.
    void Quit();
    // 0 plug, 1 unplug, 2 link, 3 unlink, 4 press the named simulated device, 5 runs its own
    // effect ("NAME:MODE:SPEED"); 9 presses the mouse's DPI button, 10 sets the battery a
    // product reports ("NAME:LEVEL[:CHARGE]"); 6 plays the user action in argument on a control
    // (ControlDriver) or, for "menu NAME", chooses the tray menu's item NAME. Only while
    // simulated devices are in use. False when nothing was done.
    bool OnSimControl(int action, const std::string& argument);
    void ArmDeviceTimer(UINT timerId, COrlithUSBDevice* device, UINT elapseMs);
    void NotifyAuxiliaryWindows();
    void OnUpdaterProgress(WPARAM what, LPARAM value);
    // Message 0xD04: a wired mouse's firmware version; an old one leads to the update question.
    void OnFirmwareVersion(uint16_t version);
    void StartFirmwareUpdater(COrlithUSBDevice* selected);
    // A device joined or left synchronised lighting: tiles and the sync thread follow.
    void OnSynchroChanged();
    bool IsGameEvent(UINT uMsg) const;
    void StartFocusFollower();
    // A qv742-ctl request; "watch" makes its sender a watcher of the program's events.
    platform::CtlReply OnCtlRequest(const platform::CtlRequest& request);
    void PublishTile(int tileIndex, bool present);
    // The mouse button's stage and profile changes and battery readings, to qv742-ctl watch.
    void PublishDeviceCues();

    std::string m_busFolder;
    RegisteredMessages m_messages;
    platform::SettingsStore m_settings;
    LanguageManager m_languages;
    std::unique_ptr<CDeviceList> m_devices;
    DeviceScanThread m_scan;
    MessageBusBridge m_bus;
    CtlWatchers m_watchers{m_bus.Bus()};
    AudioCapture m_audio{m_bus.Bus()};
    AudioLightCommands m_audioLight{m_audio};
    bool m_audioCaptureLooked = false; // the first tick of kTimerRescale looked for the recorder
    LightSyncThread m_lightSync;
    CTrayIcon m_tray;
    DeviceCues m_cues{m_settings, m_pm, m_tray};
    WindowCloseChoice m_closeChoice{m_settings};
    std::shared_ptr<SimulatedDevices> m_simulated;
    bool m_startThreads = true;
    bool m_firstPagesBuilt = false;
    bool m_firstPagesQueued = false;
    bool m_systemAwake = true;
    bool m_windowActive = false;
    bool m_displayChanged = false;
    std::unique_ptr<LightingHandover> m_handover;
    int m_dpi = 96;
    ProfileCommands m_profiles{m_pm, std::make_unique<WindowProfileDialogs>(m_pm, m_dpi)};
    KeyPanelCommands m_keyPanel{m_pm, m_profiles};
    MacroPanelCommands m_macroPanel{m_pm, m_profiles};
    ShootCommands m_shoot;
    CtlRequestHandler m_ctl{*this};
    std::unique_ptr<HookMessageSink> m_hookSink;
    platform::CDeviceHook m_hook;
    std::unique_ptr<ApplicationFocusFollower> m_focus;
    bool m_shutDown = false;
    CSetWnd* m_setWnd = nullptr;
    int m_firmwareUpdateFlag = 0;
    std::function<void(int)> m_exitProcess;
};
