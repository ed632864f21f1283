/*
 * Answers Qt's accessibility queries for one toolkit control by reading it through CAccessible on
 * each call; apart from the control pointer, nothing is cached. Children are recomputed from
 * CAccessible::Children each time and wrapped through CQtAccessible::InterfaceOf, so child,
 * childCount and indexOfChild agree while the tree stays unchanged between calls. Methods that
 * read the control test m_control first (rect does so through Widget), because Detach clears it
 * when the control dies. The value and action interfaces are this same object, handed out by
 * interface_cast.
 */
#include "toolkit/qt/QtAccessibleControl.h"

#include "toolkit/Accessible.h"
#include "toolkit/ControlUI.h"
#include "toolkit/qt/QtAccessible.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Pane, and any value outside the listed cases, falls through to QAccessible::Pane.
QAccessible::Role QtRole(EAccessibleRole role)
{
    switch (role) {
    case EAccessibleRole::StaticText: return QAccessible::StaticText;
    case EAccessibleRole::Button: return QAccessible::Button;
    case EAccessibleRole::CheckBox: return QAccessible::CheckBox;
    case EAccessibleRole::RadioButton: return QAccessible::RadioButton;
    case EAccessibleRole::PageTab: return QAccessible::PageTab;
    case EAccessibleRole::Slider: return QAccessible::Slider;
    case EAccessibleRole::ProgressBar: return QAccessible::ProgressBar;
    case EAccessibleRole::EditText: return QAccessible::EditableText;
    case EAccessibleRole::ComboBox: return QAccessible::ComboBox;
    case EAccessibleRole::List: return QAccessible::List;
    case EAccessibleRole::ListItem: return QAccessible::ListItem;
    case EAccessibleRole::Menu: return QAccessible::PopupMenu;
    case EAccessibleRole::MenuItem: return QAccessible::MenuItem;
    case EAccessibleRole::Pane: break;
    }
    return QAccessible::Pane;
}

} // namespace

CQtAccessibleControl::CQtAccessibleControl(CControlUI& control) : m_control(&control) {}

bool CQtAccessibleControl::isValid() const
{
    return m_control != nullptr;
}

// No QObject stands behind a control interface; the window and geometry come from the hosting
// widget instead.
QObject* CQtAccessibleControl::object() const
{
    return nullptr;
}

QWidget* CQtAccessibleControl::Widget() const
{
    return m_control ? CQtAccessible::WidgetOf(*m_control) : nullptr;
}

// The handle belongs to the top-level widget, so a control hosted in a child widget still reports
// its top-level window.
QWindow* CQtAccessibleControl::window() const
{
    QWidget* widget = Widget();
    return widget ? widget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* CQtAccessibleControl::parent() const
{
    if (!m_control)
        return nullptr;
    // A control with a parent reports the parent's interface. A root control reports the hosting
    // widget's interface instead, which for a toolkit widget comes from CQtAccessible's factory
    // and lists this root as its only child.
    if (CControlUI* parent = m_control->GetParent())
        return CQtAccessible::InterfaceOf(*parent);
    QWidget* widget = Widget();
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

QAccessibleInterface* CQtAccessibleControl::child(int index) const
{
    if (!m_control || index < 0)
        return nullptr;
    // The list is fetched afresh on each call; an index past its end, such as 3 with three
    // children, gives null.
    std::vector<CControlUI*> children = CAccessible::Children(*m_control);
    return size_t(index) < children.size() ? CQtAccessible::InterfaceOf(*children[size_t(index)]) : nullptr;
}

int CQtAccessibleControl::childCount() const
{
    return m_control ? int(CAccessible::Children(*m_control).size()) : 0;
}

int CQtAccessibleControl::indexOfChild(const QAccessibleInterface* child) const
{
    // An interface made elsewhere maps to a null control, and so to -1.
    CControlUI* control = CQtAccessible::ControlOf(child);
    if (!m_control || !control)
        return -1;
    std::vector<CControlUI*> children = CAccessible::Children(*m_control);
    auto found = std::find(children.begin(), children.end(), control);
    return found == children.end() ? -1 : int(found - children.begin());
}

QAccessibleInterface* CQtAccessibleControl::childAt(int x, int y) const
{
    if (!m_control)
        return nullptr;
    // Children are tried in order, and the first visible one whose screen rectangle holds the
    // point wins, so among overlapping siblings the earlier one is reported. x and y are global,
    // like rect().
    for (CControlUI* child : CAccessible::Children(*m_control)) {
        QAccessibleInterface* iface = CQtAccessible::InterfaceOf(*child);
        if (child->IsVisible() && iface && iface->rect().contains(x, y))
            return iface;
    }
    return nullptr;
}

QString CQtAccessibleControl::text(QAccessible::Text t) const
{
    if (!m_control)
        return {};
    switch (t) {
    case QAccessible::Name: return QString::fromStdString(CAccessible::Name(*m_control));
    case QAccessible::Description: return QString::fromStdString(CAccessible::Description(*m_control));
    case QAccessible::Value: {
        TAccessibleValue value;
        // A numeric control gives its current value as text (a slider at 40 gives "40"); any other
        // control falls back to its text value.
        if (CAccessible::Value(*m_control, value))
            return QString::number(value.current);
        return QString::fromStdString(CAccessible::TextValue(*m_control));
    }
    default: return {};
    }
}

void CQtAccessibleControl::setText(QAccessible::Text, const QString&)
{
    // Texts come from the skin and the language; assistive technology does not rename controls.
}

QRect CQtAccessibleControl::rect() const
{
    QWidget* widget = Widget();
    // Widget() is null when the control is detached or has no window, so the control is read only
    // after that check. A hidden control gives an empty rect, which also keeps it out of childAt.
    if (!widget || !m_control->IsVisible())
        return {};
    const RECT& rc = m_control->GetPos();
    // The position is in widget coordinates. For example, a pos of (10,20,110,50) in a widget
    // whose origin maps to (300,200) gives a 100×30 rect at (310,220).
    QPoint topLeft = widget->mapToGlobal(QPoint(rc.left, rc.top));
    return QRect(topLeft, QSize(rc.right - rc.left, rc.bottom - rc.top));
}

QAccessible::Role CQtAccessibleControl::role() const
{
    return m_control ? QtRole(CAccessible::Role(*m_control)) : QAccessible::NoRole;
}

QAccessible::State CQtAccessibleControl::state() const
{
    QAccessible::State state;
    if (!m_control) {
        state.invalid = true;
        return state;
    }
    // Each toolkit state bit maps to one Qt flag, except invisible, which sets both invisible and
    // offscreen.
    const unsigned bits = CAccessible::States(*m_control);
    state.focusable = (bits & ACCSTATE_FOCUSABLE) != 0;
    state.focused = (bits & ACCSTATE_FOCUSED) != 0;
    state.checkable = (bits & ACCSTATE_CHECKABLE) != 0;
    state.checked = (bits & ACCSTATE_CHECKED) != 0;
    state.disabled = (bits & ACCSTATE_DISABLED) != 0;
    state.invisible = state.offscreen = (bits & ACCSTATE_INVISIBLE) != 0;
    state.selectable = (bits & ACCSTATE_SELECTABLE) != 0;
    state.selected = (bits & ACCSTATE_SELECTED) != 0;
    state.pressed = (bits & ACCSTATE_PRESSED) != 0;
    state.readOnly = (bits & ACCSTATE_READONLY) != 0;
    // Editable is derived from the role and the read-only flag rather than read from a bit.
    state.editable = role() == QAccessible::EditableText && !state.readOnly;
    return state;
}

void* CQtAccessibleControl::interface_cast(QAccessible::InterfaceType type)
{
    TAccessibleValue value;
    // The value interface is offered only while CAccessible reports a value, so a button has none.
    // The action interface is offered to any live control, even when actionNames is empty.
    if (type == QAccessible::ValueInterface && m_control && CAccessible::Value(*m_control, value))
        return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::ActionInterface && m_control)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QVariant CQtAccessibleControl::currentValue() const
{
    TAccessibleValue value;
    return m_control && CAccessible::Value(*m_control, value) ? QVariant(value.current) : QVariant();
}

void CQtAccessibleControl::setCurrentValue(const QVariant& value)
{
    // Input that is not numeric is ignored; numbers are rounded to an integer, so 41.6 becomes 42.
    bool ok = false;
    double number = value.toDouble(&ok);
    if (m_control && ok)
        CAccessible::SetValue(*m_control, qRound(number));
}

QVariant CQtAccessibleControl::maximumValue() const
{
    TAccessibleValue value;
    return m_control && CAccessible::Value(*m_control, value) ? QVariant(value.maximum) : QVariant();
}

QVariant CQtAccessibleControl::minimumValue() const
{
    TAccessibleValue value;
    return m_control && CAccessible::Value(*m_control, value) ? QVariant(value.minimum) : QVariant();
}

QVariant CQtAccessibleControl::minimumStepSize() const
{
    // Values step by whole units, matching the integer rounding in setCurrentValue.
    return QVariant(1);
}

QStringList CQtAccessibleControl::actionNames() const
{
    QStringList names;
    if (!m_control)
        return names;
    // A pressable check box offers toggle, any other pressable control offers press, and a
    // focusable control adds set-focus.
    if (CAccessible::HasPress(*m_control))
        names << (role() == QAccessible::CheckBox ? toggleAction() : pressAction());
    if (CAccessible::States(*m_control) & ACCSTATE_FOCUSABLE)
        names << setFocusAction();
    return names;
}

void CQtAccessibleControl::doAction(const QString& actionName)
{
    if (!m_control)
        return;
    // Press and toggle both go through CAccessible::Press; an unknown name does nothing.
    if (actionName == pressAction() || actionName == toggleAction())
        CAccessible::Press(*m_control);
    else if (actionName == setFocusAction())
        m_control->SetFocus();
}

QStringList CQtAccessibleControl::keyBindingsForAction(const QString&) const
{
    // No keyboard shortcut is reported for any action.
    return {};
}
