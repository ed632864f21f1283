#pragma once

// Where every notification of the main window goes: one table of routes. A route names a
// notification type, a control name (or the prefix of a row of indexed controls "name_N", or
// none for any sender) and the owner that handles it; the main window looks the route up and
// hands the notification to that owner. Owners of device-page controls serve some device kinds
// only, and nothing happens for other devices.

#include "toolkit/NotifyUI.h"

#include <span>
#include <string>

class COrlithUSBDevice;

enum class RouteOwner {
    // The shell: title bar, device row, empty and error layers, tray menu.
    WindowInit,      // the first layout of the window
    DisplayResized,  // the root's new size after a display change
    CloseButton,     // to the tray, minimised or ended
    SystemCommand,   // minimise, maximise, restore: argument is the command
    HideToTray,
    ShowFromTray,
    Quit,
    RepairMouse,     // marks the selected mouse prepared and reads it again
    LightingHandover,
    SkinPicker,
    Settings,
    DesktopSettings, // the desktop's keyboard (0) or mouse (1) settings: the name's number
    PreviousDevice,
    NextDevice,
    DeviceTile,      // a tile chosen in the device row
    SyncMark,        // a tile's synchronised-lighting mark
    FunctionTab,     // a page tab: argument is the function panel it shows
    ProfileChoice,   // the profile list: applied after a pause
    MacroMenu,       // the macro step's action menu

    // The device pages and their panels (IsShell: every owner above comes before these).
    MousePage,      // DPI stages, report rate, lift-off, pointer, sleep, logo lighting
    KeyboardPage,   // repeat, lock flags, per-key colours
    ReportRate,     // the report rate of a mouse or keyboard
    ProfilePanel,   // profile list and files
    KeyPanel,       // key assignment
    LightPanel,     // lighting modes and colours
    LightMode,      // the lighting mode list: the panel, then the recorder follows
    AudioLight,     // audio-reactive lighting
    AudioLightMode, // the audio mode list: the commands, then the recorder follows
    MacroPanel,     // macro editor and recording
    ShootPanel,     // recoil patterns
    VoicePanel,     // headset sound
    SyncLight,      // lighting on every product together
};

struct ControlRoute {
    const char* type;   // notification type, or "value" for "valuechanged" and "movevaluechanged"
    const char* name;   // a full name, a prefix ending in '_' followed by a number, null: any
    bool indexed;       // name is the prefix of a row "name" + N
    bool caseSensitive; // compared exactly ("macro_inset_" and "profile_fun_spread_btn")
    RouteOwner owner;
    int argument = 0;   // what the owner needs beyond the name (a tab's panel, a command)
};

class ControlRouter {
public:
    // The type of the notification the main window makes of a menu item chosen.
    static constexpr const char* kMenuClick = "menuclick";

    // The route of a notification, or null when no row matches.
    static const ControlRoute* Find(const TNotifyUI& msg);
    static const ControlRoute* Find(const std::string& type, const std::string& name);
    // Whether name is a control the row names (any type).
    static bool Names(const ControlRoute& route, const std::string& name);
    // Every row, in the order they are tried.
    static std::span<const ControlRoute> Routes();
    // Whether owner is part of the shell, not of a device page (the owners before MousePage).
    static bool IsShell(RouteOwner owner) { return owner < RouteOwner::MousePage; }
    // Whether a device of this kind has the controls of owner.
    static bool Serves(RouteOwner owner, int deviceKind);
    // Hands msg to the device's page (or its lighting panel) when the device serves the route.
    static void ToPage(const ControlRoute& route, TNotifyUI& msg, COrlithUSBDevice* device);
};
