/*
 * A button that latches a selected state: in a group it acts as one of a set of exclusive choices,
 * and on its own it toggles. Group membership is registered with the paint manager's option-group
 * registry whenever both a manager and a non-empty group name exist. It is taken out again when
 * the group or manager changes and when the option is destroyed. Selecting an option deselects the
 * other members, sets the state bit that painting reads, and switches any bound tab layout to its
 * page. It then notifies accessibility and, if asked, sends "selectchanged". The selected colors
 * and images replace the button's own only while the option is enabled.
 */
#include "toolkit/OptionUI.h"

#include "toolkit/Accessible.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/UIParse.h"

COptionUI::~COptionUI()
{
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

const char* COptionUI::GetClass() const
{
    return "OptionUI";
}

void* COptionUI::GetInterface(std::string_view name)
{
    return name == "Option" ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // Leave the old manager's group before the base class switches managers, so the old registry
    // no longer holds this option.
    if (m_pManager && m_pManager != manager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    CButtonUI::SetManager(manager, parent, init);
    if (manager && !m_sGroupName.empty())
        manager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(const CDuiString& group)
{
    if (group == m_sGroupName)
        return;
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = group;
    if (m_pManager && !group.empty())
        m_pManager->AddOptionGroup(group, this);
    Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool triggerEvent)
{
    if (m_bSelected == selected)
        return;
    // Other members are deselected first, with the same triggerEvent, so their "selectchanged"
    // notifications go out before this option's own. The static_cast relies on every group member
    // being an option.
    if (selected && m_pManager && !m_sGroupName.empty()) {
        for (CControlUI* member : m_pManager->GetOptionGroup(m_sGroupName))
            if (member != this)
                static_cast<COptionUI*>(member)->Selected(false, triggerEvent);
    }
    m_bSelected = selected;
    if (selected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    // Only selection switches the bound tab; deselecting leaves the tab layout on whatever page it
    // shows.
    if (selected)
        SwitchBoundTab();
    CAccessible::Notify(*this, EAccessibleChange::Checked);
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, "selectchanged");
    Invalidate();
}

void COptionUI::BindTabLayout(const CDuiString& tabLayoutName, int index)
{
    m_sBindTabName = tabLayoutName;
    m_iBindTabIndex = index;
    // Binding while already selected shows the page at once instead of waiting for the next
    // selection.
    if (m_bSelected)
        SwitchBoundTab();
}

void COptionUI::SwitchBoundTab()
{
    if (m_sBindTabName.empty() || m_iBindTabIndex < 0 || !m_pManager)
        return;
    // The static_cast is checked by asking for the "TabLayout" interface, so a control of another
    // kind found under that name is left alone.
    if (auto* tab = static_cast<CTabLayoutUI*>(m_pManager->FindControl(m_sBindTabName)))
        if (tab->GetInterface("TabLayout"))
            tab->SelectItem(m_iBindTabIndex);
}

bool COptionUI::Activate()
{
    if (!CButtonUI::Activate())
        return false;
    // In a group, clicking a selected member keeps it selected; a lone option toggles on each
    // activation.
    if (!m_sGroupName.empty())
        Selected(true);
    else
        Selected(!m_bSelected);
    return true;
}

void COptionUI::SetSelectedImage(const CDuiString& image) { m_sSelectedImage = image; Invalidate(); }
void COptionUI::SetSelectedHotImage(const CDuiString& image) { m_sSelectedHotImage = image; Invalidate(); }
void COptionUI::SetSelectedBkColor(DWORD argb) { m_dwSelectedBkColor = argb; Invalidate(); }
void COptionUI::SetSelectedTextColor(DWORD argb) { m_dwSelectedTextColor = argb; Invalidate(); }

DWORD COptionUI::CurrentTextColor() const
{
    // A zero color counts as unset and falls back to the button's color, as does any disabled
    // option.
    if (m_bSelected && m_dwSelectedTextColor && IsEnabled())
        return m_dwSelectedTextColor;
    return CButtonUI::CurrentTextColor();
}

DWORD COptionUI::CurrentBkColor() const
{
    if (m_bSelected && m_dwSelectedBkColor && IsEnabled())
        return m_dwSelectedBkColor;
    return CButtonUI::CurrentBkColor();
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_bSelected && IsEnabled()) {
        // The hot selected image wins while hovered. If it is empty or fails to draw, the plain
        // selected image is tried, and then the button's own status image.
        if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty() && DrawImage(hDC, m_sSelectedHotImage))
            return;
        if (!m_sSelectedImage.empty() && DrawImage(hDC, m_sSelectedImage))
            return;
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "group") SetGroup(CDuiString(value));
    else if (name == "selected") Selected(ParseBool(value), false);
    else if (name == "selectedimage") SetSelectedImage(CDuiString(value));
    else if (name == "selectedhotimage") SetSelectedHotImage(CDuiString(value));
    else if (name == "selectedbkcolor") SetSelectedBkColor(ParseColor(value));
    else if (name == "selectedtextcolor") SetSelectedTextColor(ParseColor(value));
    else if (name == "bindtabindex") BindTabLayout(m_sBindTabName, ParseInt(value, -1));
    else if (name == "bindtablayoutname") BindTabLayout(CDuiString(value), m_iBindTabIndex);
    else CButtonUI::SetAttribute(name, value);
}
