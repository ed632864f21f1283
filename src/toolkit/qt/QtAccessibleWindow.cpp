/*
 * Wraps a toolkit window's widget, keeping Qt's widget behaviour but giving it one child: the root
 * control of the paint manager found through CQtAccessible::ManagerOf. The manager is looked up on
 * every call, so a widget whose manager or root is missing reports no children. Focus is the
 * manager's focused control.
 */
#include "toolkit/qt/QtAccessibleWindow.h"

#include "toolkit/PaintManagerUI.h"
#include "toolkit/qt/QtAccessible.h"

#include <QWidget>

CQtAccessibleWindow::CQtAccessibleWindow(QWidget* widget)
    : QAccessibleWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Pane)
{
}

CPaintManagerUI* CQtAccessibleWindow::Manager() const
{
    return CQtAccessible::ManagerOf(widget());
}

QAccessibleInterface* CQtAccessibleWindow::child(int index) const
{
    CPaintManagerUI* manager = Manager();
    if (index != 0 || !manager || !manager->GetRoot())
        return nullptr;
    return CQtAccessible::InterfaceOf(*manager->GetRoot());
}

int CQtAccessibleWindow::childCount() const
{
    CPaintManagerUI* manager = Manager();
    return manager && manager->GetRoot() ? 1 : 0;
}

int CQtAccessibleWindow::indexOfChild(const QAccessibleInterface* child) const
{
    CPaintManagerUI* manager = Manager();
    CControlUI* control = CQtAccessible::ControlOf(child);
    return manager && control && control == manager->GetRoot() ? 0 : -1;
}

QAccessibleInterface* CQtAccessibleWindow::childAt(int x, int y) const
{
    QAccessibleInterface* root = child(0);
    // Only the root can be hit here; clients go deeper through the root's own childAt.
    return root && root->rect().contains(x, y) ? root : nullptr;
}

QAccessibleInterface* CQtAccessibleWindow::focusChild() const
{
    CPaintManagerUI* manager = Manager();
    if (!manager || !manager->GetFocus())
        return nullptr;
    return CQtAccessible::InterfaceOf(*manager->GetFocus());
}
