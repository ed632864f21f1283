#pragma once

// What assistive technology (screen readers, test tools) sees of a control: its role, name,
// states, value and default action, read from the control tree alone. A host adapts this to
// its platform's accessibility interface and installs an observer to hear of live changes.

#include <string>
#include <vector>

class CControlUI;

enum class EAccessibleRole {
    Pane,        // layouts and plain controls
    StaticText,  // labels and texts
    Button,
    CheckBox,
    RadioButton, // options
    PageTab,     // an option bound to a tab layout
    Slider,
    ProgressBar,
    EditText,
    ComboBox,
    List,
    ListItem,
    Menu,
    MenuItem,
};

// State bits of a control.
enum : unsigned {
    ACCSTATE_FOCUSABLE = 1u << 0,
    ACCSTATE_FOCUSED = 1u << 1,
    ACCSTATE_CHECKABLE = 1u << 2,
    ACCSTATE_CHECKED = 1u << 3,
    ACCSTATE_DISABLED = 1u << 4,
    ACCSTATE_INVISIBLE = 1u << 5, // hidden itself or inside a hidden container
    ACCSTATE_SELECTABLE = 1u << 6,
    ACCSTATE_SELECTED = 1u << 7,
    ACCSTATE_PRESSED = 1u << 8,
    ACCSTATE_READONLY = 1u << 9,
};

// A change the host passes on to assistive technology.
// Text: the shown text changed (a name, or a field's or combo's value). Checked: an option's
// check or a row's selection. Enabled: enabled or disabled.
enum class EAccessibleChange { Focus, Value, Text, Checked, Enabled, Shown, Hidden, Created, Destroyed };

class IAccessibleObserver {
public:
    virtual ~IAccessibleObserver() = default;
    // Called on the UI thread; for Destroyed the control is being deleted: use it only as a key.
    virtual void OnAccessibleChange(CControlUI& control, EAccessibleChange change) = 0;
};

struct TAccessibleValue {
    int current = 0;
    int minimum = 0;
    int maximum = 0;
    bool settable = false;
};

class CAccessible {
public:
    static EAccessibleRole Role(CControlUI& control);
    // The skin's "accessiblename", else the shown text, else the tool tip. Fields, combos,
    // sliders and progress bars show a value, not a name: for them the text is left out.
    static std::string Name(CControlUI& control);
    // The tool tip when the name came from elsewhere; empty otherwise.
    static std::string Description(CControlUI& control);
    static unsigned States(CControlUI& control);
    // Children in tree order: a container's items, a combo's rows.
    static std::vector<CControlUI*> Children(CControlUI& control);
    // Sliders and progress bars; false for other controls.
    static bool Value(CControlUI& control, TAccessibleValue& value);
    // Moves an enabled slider as a user's drag ends: the value (clamped), then "valuechanged".
    static bool SetValue(CControlUI& control, int value);
    // A field's text (none for a password) or a combo's selected row; empty for other controls.
    static std::string TextValue(CControlUI& control);
    // The control's press: a button's click, an option's selection, a check box's toggle, a
    // row's selection. False when the control has none or is disabled or hidden.
    static bool Press(CControlUI& control);
    static bool HasPress(CControlUI& control);

    // The observer hears of changes until it is replaced or removed (null).
    static void SetObserver(IAccessibleObserver* observer);
    static void Notify(CControlUI& control, EAccessibleChange change)
    {
        if (s_observer)
            s_observer->OnAccessibleChange(control, change);
    }

private:
    static IAccessibleObserver* s_observer;
};
