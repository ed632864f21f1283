#pragma once

// The services a host gives the toolkit core: a clock, waking the UI thread, native windows,
// picture loading, text measuring, screens and the tray. The Qt host and the headless host
// implement this; the core never includes a window system's header.

#include "toolkit/Painter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWindowWnd;

// The window-system side of one toolkit window.
class INativeWindow {
public:
    virtual ~INativeWindow() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetIconFile(const std::string& path) = 0;
    // Outer rectangle in screen pixels; the client area is the same size (frameless windows).
    virtual RECT GetRect() const = 0;
    virtual void SetRect(const RECT& rc) = 0;
    virtual void Show(bool show, bool activate) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Minimize() = 0;
    virtual void Maximize() = 0;
    virtual void Restore() = 0;
    virtual void SetTopmost(bool topmost) = 0;
    virtual void Invalidate(const RECT& rc) = 0;
    virtual void SetCapture(bool capture) = 0;
    virtual void SetCursorShape(int systemCursorId) = 0;
    // Starts a window move by the system (a drag on the caption area).
    virtual void BeginSystemMove() = 0;
    // A modal window blocks input to the program's other windows while it is shown.
    virtual void SetModal(bool modal) = 0;
    // The tool tip shown while the mouse rests over the window ("" for none).
    virtual void SetToolTip(const std::string& text) = 0;
};

// One file dialog request: a filter of a description and a pattern ("*.json;").
struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;
    std::string filterDescription;
    std::string filterPattern;
    // The file name offered in a save dialog ("" for the host's own choice).
    std::string proposedName;
};

// One row of the tray icon's menu: the name its choice reports and the text shown.
struct TrayMenuItem {
    std::string name;
    std::string text;
};

class ITrayIconImpl {
public:
    virtual ~ITrayIconImpl() = default;
    virtual void SetIconFile(const std::string& path) = 0;
    virtual void SetToolTip(const std::string& text) = 0;
    // A warning mark over the icon (a product's battery is low).
    virtual void SetBadge(bool /*badge*/) {}
    virtual void SetVisible(bool visible) = 0;
    // Whether the desktop shows tray icons now (a StatusNotifier host or an X11 tray).
    virtual bool IsAvailable() const { return true; }
    // Gives the icon its context menu when the desktop shows it (the StatusNotifier's own menu,
    // or a menu at the pointer): a context click then opens it and reports nothing, and a
    // choice reports the item's name. False when the owner must open its own menu.
    virtual bool SetMenu(const std::vector<TrayMenuItem>& /*items*/,
                         std::function<void(const std::string& name)> /*onChoose*/)
    {
        return false;
    }
};

// What the on-screen indicator shows: a title line, a detail line and, where hasColour, a
// swatch in colour (0xRRGGBB) beside them.
struct IndicatorContent {
    std::string title;
    std::string detail;
    bool hasColour = false;
    uint32_t colour = 0;
    bool operator==(const IndicatorContent&) const = default;
};

// A short message over every window on the screen with the pointer: never focused, never in
// the way of input, hidden by itself after its time. A new Show replaces what shows.
class IIndicatorWindowImpl {
public:
    virtual ~IIndicatorWindowImpl() = default;
    virtual void Show(const IndicatorContent& content, unsigned durationMs) = 0;
};

class IUIHost {
public:
    virtual ~IUIHost() = default;
    // Milliseconds of the host's clock (monotonic; virtual in the headless host).
    virtual uint64_t NowMs() = 0;
    // Thread-safe: the queue has work or the next timer moved; the UI thread should look.
    virtual void WakeUp() = 0;
    // Runs the loop until keepRunning answers false (the quit message or a modal window closed).
    virtual void RunLoop(const std::function<bool()>& keepRunning) = 0;
    // window: the toolkit window; style and exStyle are WS_* and WS_EX_* bits.
    virtual std::unique_ptr<INativeWindow> CreateNativeWindow(CWindowWnd& window, HWND parent, DWORD style,
                                                              DWORD exStyle, const RECT& rc) = 0;
    // Decodes the bytes of a PNG, SVG (svg true) or other picture file; false when they are no
    // picture.
    virtual bool DecodeImage(const std::string& bytes, bool svg, TImageInfo& image) = 0;
    virtual SIZE MeasureText(const std::string& text, const TFontInfo& font, int pixelSize) = 0;
    // The full rectangle of the monitor nearest rc.
    virtual RECT MonitorRect(const RECT& rc) = 0;
    virtual POINT CursorPos() = 0;
    // A point in the display's device pixels (as the window system's input records report
    // it) in the screen coordinates of window rectangles; the same where nothing scales.
    virtual POINT ScreenPointFromDevicePixels(POINT devicePoint) { return devicePoint; }
    // Adds a private font for this process; false when the file is not a usable font.
    virtual bool AddFontFile(const std::string& path) = 0;
    // Text asking for face is drawn with the first of families that has the glyph; hosts that
    // draw no text ignore this.
    virtual void SubstituteFontFace(const std::string& /*face*/, const std::vector<std::string>& /*families*/) {}
    // The name of the icon theme the desktop uses ("breeze", "Adwaita"); empty when it names none.
    virtual std::string IconThemeName() { return {}; }
    // onMouse receives WM_LBUTTONUP, WM_RBUTTONUP or WM_LBUTTONDBLCLK.
    virtual std::unique_ptr<ITrayIconImpl> CreateTrayIcon(std::function<void(UINT mouseMessage)> onMouse) = 0;
    // The indicator window; null where a window cannot place itself (Wayland), and the program
    // says it another way.
    virtual std::unique_ptr<IIndicatorWindowImpl> CreateIndicatorWindow() { return nullptr; }
    // Asks the user for a file; true with the chosen path, false when cancelled.
    virtual bool RunFileDialog(const FileDialogRequest& request, std::string& path) = 0;
};

// The host in use; null before one is installed.
IUIHost* UIHost();
// Installed by a host's constructor, removed (null) by its destructor.
void SetUIHost(IUIHost* host);

// System queries for product code, answered by the host (empty answers without one).
// The full rectangle of the monitor nearest the window.
RECT MonitorRectOf(HWND hwnd);
POINT CursorPosition();
// A point in device pixels in the screen coordinates of window rectangles.
POINT ScreenPointFromDevicePixels(POINT devicePoint);
// Adds a private font file for the process; false when missing or rejected.
bool AddPrivateFontFile(const std::string& path);
// The system's file dialogs: true and path set when the user confirms, false (path untouched)
// when cancelled or when the chosen path is empty. A path given in is the name proposed.
bool OpenFileDialog(const std::string& filterDescription, const std::string& filterPattern, HWND owner,
                    std::string& path);
bool SaveFileDialog(const std::string& filterDescription, const std::string& filterPattern, HWND owner,
                    std::string& path);
// The desktop's icon theme name; empty when it names none.
std::string IconThemeName();
// Draws text asking for face with the first of families that has the glyph.
void SubstituteFontFace(const std::string& face, const std::vector<std::string>& families);
