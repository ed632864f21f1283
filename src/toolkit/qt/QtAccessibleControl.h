#pragma once

#include <QAccessibleInterface>

class CControlUI;
class QWidget;

// One toolkit control as Qt's accessibility sees it: role, name, states, geometry and
// children from the toolkit (CAccessible), a value for sliders and progress bars, and press,
// toggle and focus actions. Made by CQtAccessible, which drops it with the control.
class CQtAccessibleControl : public QAccessibleInterface,
                             public QAccessibleValueInterface,
                             public QAccessibleActionInterface {
public:
    explicit CQtAccessibleControl(CControlUI& control);

    CControlUI* Control() const { return m_control; }
    // The control is going away; the interface answers as invalid from now on.
    void Detach() { m_control = nullptr; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    // The native widget of the control's window; null while it has none.
    QWidget* Widget() const;

    CControlUI* m_control;
};
