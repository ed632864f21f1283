#include "toolkit/qt/QtPopupGuard.h"

#include "toolkit/qt/QtWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

bool CQtPopupGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) || !watched->isWindowType())
        return false;
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup || !CQtWindow::IsToolkitWidget(popup))
        return false;
    // A press on the popup's own window (inside it, or outside it while it holds the pointer,
    // as on X11) is the popup's to handle; a press that the window system delivered to another
    // window is outside it, whatever Qt would map it to.
    if (watched == popup->windowHandle())
        return false;
    popup->hide();
    return true;
}
