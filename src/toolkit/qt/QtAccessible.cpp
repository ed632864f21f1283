/*
 * Connects toolkit controls to Qt's accessibility. The constructor installs a factory that wraps
 * toolkit window widgets, and registers this object both as Qt's activation observer and as the
 * toolkit's accessibility observer. Control interfaces are made lazily by InterfaceOf and recorded
 * by Qt id in the static s_ids map. KnownInterfaceOf reads that map without creating anything, and
 * Forget removes one entry when its control is destroyed. OnAccessibleChange turns toolkit changes
 * into Qt events, but only while accessibility is active, and only for controls a client has seen
 * or that take focus.
 */
#include "toolkit/qt/QtAccessible.h"

#include "toolkit/EditUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/WindowWnd.h"
#include "toolkit/qt/QtAccessibleControl.h"
#include "toolkit/qt/QtAccessibleEdit.h"
#include "toolkit/qt/QtAccessibleWindow.h"
#include "toolkit/qt/QtWindow.h"

#include <QAccessibleEvent>
#include <QWidget>

// Maps a control's address to Qt's registration id rather than to the interface pointer, so
// lookups and deletion go through Qt's registry. Being static, it is shared by the static lookups
// and the factory.
std::unordered_map<CControlUI*, QAccessible::Id> CQtAccessible::s_ids;

// m_active starts from Qt's current state because the activation observer reports only later
// switches.
CQtAccessible::CQtAccessible() : m_active(QAccessible::isActive())
{
    QAccessible::installFactory(&CQtAccessible::Factory);
    QAccessible::installActivationObserver(this);
    CAccessible::SetObserver(this);
}

CQtAccessible::~CQtAccessible()
{
    CAccessible::SetObserver(nullptr);
    QAccessible::removeActivationObserver(this);
    QAccessible::removeFactory(&CQtAccessible::Factory);
    // The hooks are removed before this loop, so no change can arrive while the remaining
    // interfaces are deleted.
    for (const auto& [control, id] : s_ids)
        QAccessible::deleteAccessibleInterface(id);
    s_ids.clear();
}

// Qt asks this factory for each QObject it needs an interface for; returning null leaves
// non-toolkit objects to Qt's other factories and defaults.
QAccessibleInterface* CQtAccessible::Factory(const QString&, QObject* object)
{
    if (!CQtWindow::IsToolkitWidget(object))
        return nullptr;
    return new CQtAccessibleWindow(static_cast<QWidget*>(object));
}

QAccessibleInterface* CQtAccessible::InterfaceOf(CControlUI& control)
{
    if (QAccessibleInterface* known = KnownInterfaceOf(control))
        return known;
    // A control exposing the "Edit" interface gets the text-capable subclass, and any other
    // control gets the plain one.
    auto* edit = static_cast<CEditUI*>(control.GetInterface("Edit"));
    CQtAccessibleControl* iface = edit ? new CQtAccessibleEdit(*edit) : new CQtAccessibleControl(control);
    // Registering hands the interface to Qt's registry; the id kept here is what Forget later
    // deletes.
    s_ids[&control] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

QAccessibleInterface* CQtAccessible::KnownInterfaceOf(CControlUI& control)
{
    auto found = s_ids.find(&control);
    // Resolves through Qt's registry, where an id Qt no longer knows gives null.
    return found == s_ids.end() ? nullptr : QAccessible::accessibleInterface(found->second);
}

CControlUI* CQtAccessible::ControlOf(const QAccessibleInterface* iface)
{
    // The dynamic_cast rejects interfaces made elsewhere, such as CQtAccessibleWindow or Qt's own,
    // so they give null.
    auto* ours = dynamic_cast<const CQtAccessibleControl*>(iface);
    return ours ? ours->Control() : nullptr;
}

// Walks from control to paint manager, toolkit window, native window and widget; any missing link,
// such as a control with no manager yet, gives null.
QWidget* CQtAccessible::WidgetOf(CControlUI& control)
{
    CPaintManagerUI* manager = control.GetManager();
    CWindowWnd* window = manager ? manager->GetWindow() : nullptr;
    auto* native = window ? static_cast<CQtWindow*>(window->GetNativeWindow()) : nullptr;
    return native ? native->Widget() : nullptr;
}

// Linear search for the paint manager drawing into that toolkit window; an object that is not a
// toolkit window stops at the first check.
CPaintManagerUI* CQtAccessible::ManagerOf(QObject* widget)
{
    CWindowWnd* window = CQtWindow::WindowOf(widget);
    if (!window)
        return nullptr;
    for (CPaintManagerUI* manager : CPaintManagerUI::GetPaintManagers())
        if (manager->GetWindow() == window)
            return manager;
    return nullptr;
}

void CQtAccessible::Forget(CControlUI& control)
{
    auto found = s_ids.find(&control);
    if (found == s_ids.end())
        return;
    // Detached first: the interface answers as invalid, so nothing reads the dying control.
    if (auto* iface = static_cast<CQtAccessibleControl*>(QAccessible::accessibleInterface(found->second)))
        iface->Detach();
    QAccessible::deleteAccessibleInterface(found->second);
    s_ids.erase(found);
}

void CQtAccessible::Post(QAccessibleEvent& event)
{
    QAccessible::updateAccessibility(&event);
}

void CQtAccessible::OnAccessibleChange(CControlUI& control, EAccessibleChange change)
{
    // Handled even while accessibility is inactive, because an interface made earlier must not
    // outlive its control.
    if (change == EAccessibleChange::Destroyed) {
        Forget(control);
        return;
    }
    if (!m_active)
        return;
    // Focus is news to every client; other changes matter only for controls a client has seen.
    QAccessibleInterface* iface = change == EAccessibleChange::Focus ? InterfaceOf(control) : KnownInterfaceOf(control);
    // A new child under a parent the client already knows is announced too, so the client's tree
    // gains it, for example an item added to a list the client has read. A child of an unknown
    // parent stays silent.
    if (change == EAccessibleChange::Created && !iface)
        if (CControlUI* parent = control.GetParent(); parent && KnownInterfaceOf(*parent))
            iface = InterfaceOf(control);
    if (!iface)
        return;
    switch (change) {
    case EAccessibleChange::Focus: {
        QAccessibleEvent event(iface, QAccessible::Focus);
        Post(event);
        return;
    }
    case EAccessibleChange::Value: {
        // A control with no value interface sends an empty QVariant.
        QAccessibleValueChangeEvent event(iface, iface->valueInterface() ? iface->valueInterface()->currentValue() : QVariant());
        Post(event);
        return;
    }
    case EAccessibleChange::Text: {
        // An edit sends its whole old and new text from offset 0, and SwapShownText makes the new
        // text the baseline for the next change.
        if (auto* edit = dynamic_cast<CQtAccessibleEdit*>(iface)) {
            QString old = edit->SwapShownText();
            QAccessibleTextUpdateEvent event(iface, 0, old, edit->text(0, edit->characterCount()));
            Post(event);
        } else if (control.GetInterface("Combo")) {
            QAccessibleValueChangeEvent event(iface, QString::fromStdString(CAccessible::TextValue(control)));
            Post(event);
        } else {
            QAccessibleEvent event(iface, QAccessible::NameChanged);
            Post(event);
        }
        return;
    }
    case EAccessibleChange::Checked:
    case EAccessibleChange::Enabled: {
        QAccessible::State changed;
        // The event carries which flags changed, not their values, so the client rereads state().
        // A checkable control flags checked, and any other flags selected.
        if (change == EAccessibleChange::Enabled)
            changed.disabled = true;
        else if (iface->state().checkable)
            changed.checked = true;
        else
            changed.selected = true;
        QAccessibleStateChangeEvent event(iface, changed);
        Post(event);
        return;
    }
    case EAccessibleChange::Shown:
    case EAccessibleChange::Hidden: {
        QAccessibleEvent event(iface, change == EAccessibleChange::Shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        Post(event);
        return;
    }
    case EAccessibleChange::Created: {
        QAccessibleEvent event(iface, QAccessible::ObjectCreated);
        Post(event);
        return;
    }
    // Handled before the lookup; listed here so the switch names every enumerator.
    case EAccessibleChange::Destroyed: return;
    }
}
