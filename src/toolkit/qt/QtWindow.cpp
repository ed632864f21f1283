/*
 * Connects toolkit windows to Qt: CQtWindow creates and owns a CQtWidget, maps the toolkit's
 * window styles to Qt flags once, and passes geometry, showing, topmost, modality and cursor calls
 * to it. The widget turns Qt's paint, mouse, wheel, key, focus, close and hide events into
 * Windows-style messages for its CWindowWnd, and it paints through a CQtPainter with its own
 * backdrop cache. On destruction the window detaches the widget before hiding it and deletes it
 * later, so any later events paint black and reach no window.
 */
#include "toolkit/qt/QtWindow.h"

#include "platform/FocusedWindowCapture.h"
#include "toolkit/WindowWnd.h"
#include "toolkit/qt/QtIcon.h"
#include "toolkit/qt/QtLayerCache.h"
#include "toolkit/qt/QtPainter.h"
#include "toolkit/UIParse.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace {

UINT ToVirtualKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default:
        // Qt's codes for digits and capital letters equal their ASCII values, which the toolkit's
        // key codes share.
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
            return UINT(key);
        // Function keys are consecutive from 0x70, so F1 gives 0x70 and F5 gives 0x74; any other
        // key yields 0, which senders skip.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
            return UINT(0x70 + key - Qt::Key_F1);
        return 0;
    }
}

UINT Modifiers(Qt::KeyboardModifiers mods)
{
    // Only Shift and Control are reported; Alt and Meta are dropped.
    return ((mods & Qt::ShiftModifier) ? MK_SHIFT : 0u) | ((mods & Qt::ControlModifier) ? MK_CONTROL : 0u);
}

LPARAM PointParam(const QPointF& pt)
{
    // x goes to the low word and y to the high word, truncated toward zero, so 10.7 becomes 10.
    return MAKELPARAM(int(pt.x()), int(pt.y()));
}

Qt::CursorShape CursorFor(int id)
{
    switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32640:
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

// The QWidget behind a toolkit window; it forwards paint and input to the window object
// until that detaches it.
class CQtWidget : public QWidget {
public:
    CQtWidget(CWindowWnd& window, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_window(&window)
    {
        // Tracking delivers moves with no button held, so hover reaches the toolkit.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not erase before painting; paintEvent fills the dirty area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled);
    }
    void Detach() { m_window = nullptr; }
    CWindowWnd* Window() const { return m_window; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        if (!m_window) {
            painter.fillRect(event->rect(), Qt::black);
            return;
        }
        // One walk of the controls over the dirty spots themselves (the lights of a preview
        // lie far apart: the rectangle around them would be mostly unchanged picture).
        const QRegion& region = event->region();
        CQtPainter adapter(painter, region, &m_layers);
        const QRect bounds = region.boundingRect();
        // Qt's right and bottom are inclusive and RECT's exclusive, hence the +1: bounds ending at
        // 99 give an area right of 100.
        const RECT area{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
        // The black ground goes under the controls, since the widget is opaque and not erased.
        adapter.FillRect(area, 0xFF000000);
        m_window->Paint(&adapter, area);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (m_window)
            m_window->NotifySize(width(), height());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        UINT buttons = (e->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0u;
        Send(WM_MOUSEMOVE, buttons | Modifiers(e->modifiers()), PointParam(e->position()));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A popup holds the pointer: a press outside it closes it, as Qt's own popups do.
        if (windowType() == Qt::Popup && !rect().contains(e->position().toPoint())) {
            hide();
            return;
        }
        // Every button but the right one, the middle one too, is reported as left.
        UINT msg = e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        Send(msg, Modifiers(e->modifiers()) | (msg == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON), PointParam(e->position()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        UINT msg = e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
        Send(msg, Modifiers(e->modifiers()), PointParam(e->position()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            Send(WM_LBUTTONDBLCLK, MK_LBUTTON | Modifiers(e->modifiers()), PointParam(e->position()));
    }
    void wheelEvent(QWheelEvent* e) override
    {
        int delta = e->angleDelta().y();
        // A purely horizontal scroll has no vertical delta and is dropped.
        if (delta == 0)
            return;
        // The delta goes into the high word of wParam as a 16-bit signed value: -120 becomes
        // 0xFF88 there, giving 0xFF880000, with no modifier flags.
        Send(WM_MOUSEWHEEL, WPARAM(uint16_t(int16_t(delta))) << 16, PointParam(e->position()));
    }
    void leaveEvent(QEvent*) override { Send(WM_MOUSELEAVE, 0, 0); }
    void keyPressEvent(QKeyEvent* e) override
    {
        // A key taken by the running capture goes no further.
        if (CapturedByHook(e, true))
            return;
        UINT mods = Modifiers(e->modifiers());
        // Keys with a code give WM_KEYDOWN; the text they type comes separately as WM_CHAR.
        if (UINT vk = ToVirtualKey(e->key()))
            Send(WM_KEYDOWN, vk, LPARAM(mods));
        // With Control held no characters are sent, and control characters and DEL are dropped, so
        // Enter or Backspace arrive only as key downs.
        if (!(e->modifiers() & Qt::ControlModifier))
            for (char32_t c : DecodeUtf8(e->text().toStdString()))
                if (c >= 0x20 && c != 0x7F)
                    Send(WM_CHAR, WPARAM(c), LPARAM(mods));
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (CapturedByHook(e, false))
            return;
        if (UINT vk = ToVirtualKey(e->key()))
            Send(WM_KEYUP, vk, LPARAM(Modifiers(e->modifiers())));
    }
    void focusOutEvent(QFocusEvent*) override { Send(WM_KILLFOCUS, 0, 0); }
    // Tab and Shift+Tab move the focus among the toolkit's controls, not Qt's widgets.
    bool focusNextPrevChild(bool) override { return false; }
    void closeEvent(QCloseEvent* e) override
    {
        // The toolkit window decides (a main window may only hide); Qt must not close it.
        e->ignore();
        // No close is posted to a window already being destroyed, nor to none after Detach.
        if (m_window && !m_window->IsBeingDestroyed())
            m_window->PostMessage(WM_CLOSE, IDCANCEL, 0);
    }
    void hideEvent(QHideEvent*) override
    {
        // A popup that Qt hides after a click elsewhere closes its toolkit window too.
        // (Qt::Tool shares the popup bits: compare the window type, not the flags.)
        if (windowType() == Qt::Popup && m_window && !m_window->IsBeingDestroyed())
            m_window->PostMessage(WM_CLOSE, IDCANCEL, 0);
    }

private:
    // Where no X server records keys, a running capture takes those typed into our windows.
    static bool CapturedByHook(QKeyEvent* e, bool down)
    {
        // The native scan code is the X (and xkb) keycode: the Linux key code + 8.
        const int linuxCode = static_cast<int>(e->nativeScanCode()) - 8;
        // A true result stops the key event here.
        return platform::FocusedWindowCapture::FeedKey(linuxCode, down, static_cast<uint32_t>(e->timestamp()));
    }

    void Send(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (m_window)
            m_window->HandleMessage(msg, wParam, lParam);
    }

    CWindowWnd* m_window;
    CQtLayerCache m_layers;
};

CQtWindow::CQtWindow(CWindowWnd& window, CWindowWnd* owner, DWORD style, DWORD exStyle, const RECT& rc)
{
    Qt::WindowFlags flags = Qt::Window;
    // A popup flag wins over a tool window flag, and both replace the plain window flag.
    if (exStyle & WS_EX_UIPOPUP)
        flags = Qt::Popup | Qt::FramelessWindowHint;
    else if (exStyle & WS_EX_TOOLWINDOW)
        flags = Qt::Tool;
    if (!(style & WS_CAPTION))
        flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    QWidget* parent = nullptr;
    // With an owner that has a native window, the widget becomes a Qt child window of the owner's
    // widget.
    if (owner && owner->GetNativeWindow())
        parent = static_cast<CQtWindow*>(owner->GetNativeWindow())->Widget();
    m_widget = new CQtWidget(window, parent, flags);
    // Windows that are not popups and have no thick frame get their size fixed in each SetRect.
    m_fixedSize = !(exStyle & WS_EX_UIPOPUP) && !(style & WS_THICKFRAME);
    // Under Wayland a client cannot place its top-level windows, so only popups keep their
    // position.
    m_placedByCompositor = !(exStyle & WS_EX_UIPOPUP) && QGuiApplication::platformName().startsWith("wayland");
    SetRect(rc);
}

CQtWindow::~CQtWindow()
{
    if (!m_widget)
        return;
    // Detaching first keeps hide from posting WM_CLOSE for a popup, and deleteLater leaves the
    // deletion to the event loop.
    m_widget->Detach();
    m_widget->hide();
    m_widget->deleteLater();
}

void CQtWindow::SetTitle(const std::string& title)
{
    m_widget->setWindowTitle(QString::fromStdString(title));
}

void CQtWindow::SetIconFile(const std::string& path)
{
    m_widget->setWindowIcon(IconFromFile(path));
}

RECT CQtWindow::GetRect() const
{
    QRect g = m_widget->geometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CQtWindow::SetRect(const RECT& rc)
{
    if (m_fixedSize)
        m_widget->setFixedSize(rc.right - rc.left, rc.bottom - rc.top);
    // Under Wayland the position is dropped and only the size is applied.
    if (m_placedByCompositor)
        m_widget->setGeometry(0, 0, rc.right - rc.left, rc.bottom - rc.top);
    else
        m_widget->setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CQtWindow::Show(bool show, bool activate)
{
    if (!show) {
        m_widget->hide();
        return;
    }
    // The attribute is set on every show, so a window once shown without activation can later be
    // shown activated.
    m_widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    m_widget->show();
    if (activate) {
        m_widget->raise();
        m_widget->activateWindow();
    }
}

bool CQtWindow::IsVisible() const
{
    return m_widget->isVisible();
}

bool CQtWindow::IsMinimized() const
{
    return m_widget->isMinimized();
}

void CQtWindow::Minimize()
{
    m_widget->showMinimized();
}

void CQtWindow::Maximize()
{
    m_widget->showMaximized();
}

void CQtWindow::Restore()
{
    m_widget->showNormal();
    m_widget->raise();
    m_widget->activateWindow();
}

void CQtWindow::SetTopmost(bool topmost)
{
    // QWidget::setWindowFlag would destroy and re-create the native window; the QWindow passes
    // the stay-on-top state to the window system on the window that exists.
    Qt::WindowFlags flags = m_widget->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    m_widget->overrideWindowFlags(flags);
    // Before the native window exists the flags are only stored, to apply when it is created.
    if (QWindow* handle = m_widget->windowHandle())
        handle->setFlags(flags);
}

void CQtWindow::Invalidate(const RECT& rc)
{
    // Qt merges pending updates into the region of one later paintEvent.
    m_widget->update(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CQtWindow::SetCapture(bool)
{
    // Qt grabs the mouse for the widget that took the press until its release.
}

void CQtWindow::SetCursorShape(int systemCursorId)
{
    m_widget->setCursor(CursorFor(systemCursorId));
}

void CQtWindow::BeginSystemMove()
{
    // Hands the move to the window system, which follows the pointer; before the native window
    // exists nothing happens.
    if (QWindow* handle = m_widget->windowHandle())
        handle->startSystemMove();
}

void CQtWindow::SetToolTip(const std::string& text)
{
    m_widget->setToolTip(QString::fromStdString(text));
}

QWidget* CQtWindow::Widget() const
{
    return m_widget;
}

bool CQtWindow::IsToolkitWidget(const QObject* object)
{
    // CQtWidget exists only in this file, so this tells the toolkit's windows from other Qt
    // widgets.
    return dynamic_cast<const CQtWidget*>(object) != nullptr;
}

CWindowWnd* CQtWindow::WindowOf(const QObject* object)
{
    auto* widget = dynamic_cast<const CQtWidget*>(object);
    return widget ? widget->Window() : nullptr;
}

void CQtWindow::SetModal(bool modal)
{
    // Qt takes a new modality only while the window is hidden.
    bool visible = m_widget->isVisible();
    if (visible)
        m_widget->hide();
    m_widget->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (visible)
        m_widget->show();
}
