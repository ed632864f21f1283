/*
 * Reads a control's accessible role, name, description, states, value, text and press action by
 * probing which GetInterface names it answers, and passes live changes to one process-wide
 * observer. Apart from that observer pointer the queries keep no state, so a host may call them in
 * any order on any control. Role, States, Value and Press choose behaviour by interface, so the
 * order of those checks decides controls that answer several.
 */
#include "toolkit/Accessible.h"

#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/SliderUI.h"

// Starts null, so Notify does nothing until a host calls SetObserver.
IAccessibleObserver* CAccessible::s_observer = nullptr;

namespace {

IListItemUI* AsListItem(CControlUI& control)
{
    return static_cast<IListItemUI*>(control.GetInterface("ListItem"));
}

COptionUI* AsOption(CControlUI& control)
{
    return static_cast<COptionUI*>(control.GetInterface("Option"));
}

// Controls whose text is their value rather than their name.
bool ShowsValue(CControlUI& control)
{
    return control.GetInterface("Edit") || control.GetInterface("Combo") || control.GetInterface("Progress");
}

} // namespace

// The first matching interface wins: a control answering both "MenuElement" and "ListItem" is a
// MenuItem, a combo that also answers "IListOwner" is a ComboBox, one answering both "Slider" and
// "Progress" is a Slider, and a check box is never reported as a radio button or button.
EAccessibleRole CAccessible::Role(CControlUI& control)
{
    using R = EAccessibleRole;
    if (control.GetInterface("MenuElement"))
        return R::MenuItem;
    if (control.GetInterface("ListItem"))
        return R::ListItem;
    if (control.GetInterface("Menu"))
        return R::Menu;
    if (control.GetInterface("Combo"))
        return R::ComboBox;
    if (control.GetInterface("IListOwner"))
        return R::List;
    if (control.GetInterface("Slider"))
        return R::Slider;
    if (control.GetInterface("Progress"))
        return R::ProgressBar;
    if (control.GetInterface("Edit"))
        return R::EditText;
    if (control.GetInterface("CheckBox"))
        return R::CheckBox;
    if (COptionUI* option = AsOption(control))
        return option->IsBoundToTab() ? R::PageTab : R::RadioButton;
    if (control.GetInterface("Button"))
        return R::Button;
    if (control.GetInterface("Label"))
        return R::StaticText;
    return R::Pane;
}

std::string CAccessible::Name(CControlUI& control)
{
    const CResourceManager& texts = CResourceManager::GetInstance();
    // The skin name goes through the resource manager first, so a text key resolves to its text;
    // an empty result falls through to the next source.
    if (std::string name = texts.ResolveText(control.GetAccessibleName()); !name.empty())
        return name;
    if (!ShowsValue(control))
        if (std::string text = control.GetText(); !text.empty())
            return text;
    // Empty when the control has no tool tip either.
    return control.GetToolTip();
}

std::string CAccessible::Description(CControlUI& control)
{
    std::string tip = control.GetToolTip();
    // When Name itself fell back to the tool tip the two match and the description is empty, so
    // the same words are not read twice.
    return tip == Name(control) ? std::string() : tip;
}

unsigned CAccessible::States(CControlUI& control)
{
    // Bits are set independently: a disabled, selected option gives CHECKABLE|CHECKED|DISABLED,
    // that is 4|8|16 = 28.
    unsigned states = 0;
    if (CPaintManagerUI::IsTabStop(&control))
        states |= ACCSTATE_FOCUSABLE;
    if (control.IsFocused())
        states |= ACCSTATE_FOCUSED;
    if (!control.IsEnabled())
        states |= ACCSTATE_DISABLED;
    if (!control.IsVisible())
        states |= ACCSTATE_INVISIBLE;
    if (control.GetState() & UISTATE_PUSHED)
        states |= ACCSTATE_PRESSED;
    if (COptionUI* option = AsOption(control)) {
        states |= ACCSTATE_CHECKABLE;
        if (option->IsSelected())
            states |= ACCSTATE_CHECKED;
    }
    if (IListItemUI* item = AsListItem(control)) {
        states |= ACCSTATE_SELECTABLE;
        if (item->IsSelected())
            states |= ACCSTATE_SELECTED;
    }
    if (auto* edit = static_cast<CEditUI*>(control.GetInterface("Edit")); edit && edit->IsReadOnly())
        states |= ACCSTATE_READONLY;
    return states;
}

std::vector<CControlUI*> CAccessible::Children(CControlUI& control)
{
    std::vector<CControlUI*> children;
    // Controls that are not containers report no children.
    if (auto* container = static_cast<CContainerUI*>(control.GetInterface("Container")))
        for (int i = 0; i < container->GetCount(); ++i)
            children.push_back(container->GetItemAt(i));
    return children;
}

bool CAccessible::Value(CControlUI& control, TAccessibleValue& value)
{
    auto* progress = static_cast<CProgressUI*>(control.GetInterface("Progress"));
    if (!progress)
        return false;
    value.current = progress->GetValue();
    value.minimum = progress->GetMinValue();
    value.maximum = progress->GetMaxValue();
    // A progress bar reports its range but is never settable; a slider is settable only while
    // enabled.
    value.settable = control.GetInterface("Slider") && control.IsEnabled();
    return true;
}

bool CAccessible::SetValue(CControlUI& control, int value)
{
    auto* slider = static_cast<CSliderUI*>(control.GetInterface("Slider"));
    // Refused for non-sliders and for inactive sliders. The notification needs an attached paint
    // manager, but the call still returns true without one.
    if (!slider || !slider->IsActive())
        return false;
    slider->SetValue(value);
    if (CPaintManagerUI* manager = slider->GetManager())
        manager->SendNotify(slider, "valuechanged");
    return true;
}

std::string CAccessible::TextValue(CControlUI& control)
{
    // A password is not read out.
    if (auto* edit = static_cast<CEditUI*>(control.GetInterface("Edit")); edit && edit->IsPasswordMode())
        return std::string();
    // Progress bars show a value but give no text here, so only fields and combos return text.
    return ShowsValue(control) && !control.GetInterface("Progress") ? control.GetText() : std::string();
}

bool CAccessible::HasPress(CControlUI& control)
{
    // Combos are excluded even if they answer "Button" or "ListItem".
    return (control.GetInterface("Button") || AsListItem(control)) && !control.GetInterface("Combo");
}

bool CAccessible::Press(CControlUI& control)
{
    if (!HasPress(control) || !control.IsActive())
        return false;
    // Rows are selected rather than activated.
    if (IListItemUI* item = AsListItem(control))
        return item->Select(true);
    return control.Activate();
}

void CAccessible::SetObserver(IAccessibleObserver* observer)
{
    s_observer = observer;
}
