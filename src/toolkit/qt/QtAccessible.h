#pragma once

#include "toolkit/Accessible.h"

#include <QAccessible>

#include <unordered_map>

class CPaintManagerUI;
class QAccessibleEvent;
class QWidget;

// Opens the toolkit's windows to Qt's accessibility (and through it to AT-SPI): a factory gives
// each toolkit window's widget an interface whose child is the window's control tree; each
// control gets its interface when first asked for and loses it with the control; the toolkit's
// changes (focus, value, text, checked, enabled, shown) go out as accessibility events.
// The Qt host keeps one while it runs.
class CQtAccessible : public IAccessibleObserver, public QAccessible::ActivationObserver {
public:
    CQtAccessible();
    ~CQtAccessible() override;
    CQtAccessible(const CQtAccessible&) = delete;
    CQtAccessible& operator=(const CQtAccessible&) = delete;

    // The control's interface, made on first use.
    static QAccessibleInterface* InterfaceOf(CControlUI& control);
    // The control behind one of our interfaces; null for any other interface.
    static CControlUI* ControlOf(const QAccessibleInterface* iface);
    // The widget of the window the control is in; null while it has none.
    static QWidget* WidgetOf(CControlUI& control);
    // The paint manager of the toolkit window behind a widget; null for other widgets.
    static CPaintManagerUI* ManagerOf(QObject* widget);

    void OnAccessibleChange(CControlUI& control, EAccessibleChange change) override;
    // Qt's accessibility is switched on (a client asked for it) or off.
    void accessibilityActiveChanged(bool active) override { m_active = active; }

protected:
    // Hands an event to Qt, and so to AT-SPI.
    virtual void Post(QAccessibleEvent& event);

private:
    static QAccessibleInterface* Factory(const QString& key, QObject* object);
    // The interface made for the control so far; null when none was asked for.
    static QAccessibleInterface* KnownInterfaceOf(CControlUI& control);
    static void Forget(CControlUI& control);

    static std::unordered_map<CControlUI*, QAccessible::Id> s_ids;
    bool m_active = false;
};
