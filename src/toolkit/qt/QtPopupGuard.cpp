#include "toolkit/qt/QtPopupGuard.h"

#include "toolkit/qt/QtWindow.h"

#include <QApplication>
#include <QMouseEvent>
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
    // The window the press happened on, in that window's own coordinates: what the window
    // system reported, before any mapping.
    const auto* press = static_cast<QMouseEvent*>(event);
    if (watched == popup->windowHandle() && popup->rect().contains(press->position().toPoint()))
        return false;
    popup->hide();
    return true;
}
