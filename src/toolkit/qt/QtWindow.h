#pragma once

#include "toolkit/UIHost.h"

class QObject;
class QWidget;


class CQtWidget;

// A toolkit window's native side: a frameless QWidget (a Qt popup for menus and drop-downs)
// that paints through the toolkit and turns Qt input into window messages.
class CQtWindow : public INativeWindow {
public:
    CQtWindow(CWindowWnd& window, CWindowWnd* owner, DWORD style, DWORD exStyle, const RECT& rc);
    ~CQtWindow() override;

    void SetTitle(const std::string& title) override;
    void SetIconFile(const std::string& path) override;
    RECT GetRect() const override;
    void SetRect(const RECT& rc) override;
    void Show(bool show, bool activate) override;
    bool IsVisible() const override;
    bool IsMinimized() const override;
    void Minimize() override;
    void Maximize() override;
    void Restore() override;
    void SetTopmost(bool topmost) override;
    void Invalidate(const RECT& rc) override;
    void SetCapture(bool capture) override;
    void SetCursorShape(int systemCursorId) override;
    void BeginSystemMove() override;
    void SetToolTip(const std::string& text) override;
    void SetModal(bool modal) override;

    // The QWidget that parents dialogs and child windows.
    QWidget* Widget() const;
    // True for the widgets of toolkit windows.
    static bool IsToolkitWidget(const QObject* object);
    // The toolkit window behind such a widget; null for other objects and once the window is gone.
    static CWindowWnd* WindowOf(const QObject* object);

private:
    CQtWidget* m_widget = nullptr;
    // A top-level window without a sizing border: the window system is told its size is fixed,
    // so that a tiling compositor floats it at that size rather than stretching it.
    bool m_fixedSize = false;
    // A top-level window on Wayland, where the compositor alone places it and tells the client
    // nothing of where: it stays at (0, 0) in the program's coordinates, which is where Qt
    // takes it to be when it anchors a popup on it, so popups placed from its rectangle land
    // where they belong.
    bool m_placedByCompositor = false;
};
