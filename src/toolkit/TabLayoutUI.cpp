/*
 * Shows at most one child page at a time, indexed by m_iCurSel (-1 when there is none), and hides
 * the rest. Adding or removing pages shifts the selection so it stays on the same page. A
 * selection asked for before its page exists waits in m_iPendingSel until AddAt inserts at that
 * index.
 */
#include "toolkit/TabLayoutUI.h"

#include "toolkit/PaintManagerUI.h"
#include "toolkit/UIParse.h"

const char* CTabLayoutUI::GetClass() const
{
    return "TabLayoutUI";
}

void* CTabLayoutUI::GetInterface(std::string_view name)
{
    return name == "TabLayout" ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control)
{
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index)
{
    if (!control || index < 0 || index > GetCount())
        return false;
    int selected = m_iCurSel;
    // A pending index wins. With no selection, the new page becomes the selection. Inserting at or
    // before the shown page shifts it: shown 2, insert at 1, gives 3.
    if (m_iPendingSel >= 0 && m_iPendingSel == index) {
        selected = index;
        m_iPendingSel = -1;
    } else if (selected < 0) {
        selected = index;
    } else if (index <= selected) {
        ++selected;
    }
    m_iCurSel = selected;
    if (selected != index) {
        // A page that joins behind the shown one goes in hidden: nothing on screen changes, so
        // nothing is laid out or painted again (pages built ahead of their product's arrival).
        control->SetVisible(false);
        return InsertAt(control, index);
    }
    CContainerUI::AddAt(control, index);
    ShowOnly(selected);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy)
{
    // The index is read before removal, while the page can still be found. Removing the shown page
    // selects the first page, or -1 when none remain.
    int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    if (index == m_iCurSel)
        m_iCurSel = GetCount() > 0 ? 0 : -1;
    else if (index < m_iCurSel)
        --m_iCurSel;
    ShowOnly(m_iCurSel);
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index)
{
    // An index past the end is remembered. SelectItem(3) with two pages returns false, but an
    // AddAt at 3 later shows that page.
    if (index >= GetCount() && index >= 0)
        m_iPendingSel = index;
    if (index < 0 || index >= GetCount())
        return false;
    if (index == m_iCurSel)
        return true;
    m_iCurSel = index;
    ShowOnly(index);
    NeedUpdate();
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control)
{
    return SelectItem(GetItemIndex(control));
}

void CTabLayoutUI::ShowOnly(int index)
{
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(i == index);
}

void CTabLayoutUI::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "selectedid")
        SelectItem(ParseInt(value));
    else
        CContainerUI::SetAttribute(name, value);
}
