/*
 * Turns a press and drag over the panel into a selection rectangle in client pixels and marks each
 * DeviceKeyButton child selected or not by whether it overlaps that rectangle. DoEvent lets the
 * vertical layout handle every event first, then tracks the gesture: a press records the anchor,
 * each move while pressed marks a drag and recomputes the rectangle, and the release applies the
 * selection and sends "click_select_end". A press and release with no move in between selects
 * nothing and sends nothing.
 */
#include "toolkit/custom/SelectPanelUI.h"

#include "toolkit/PaintManagerUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"

#include <algorithm>
#include <cstring>

const char* CSelectPanelUI::GetClass() const
{
    return "SelectPanel";
}

void* CSelectPanelUI::GetInterface(std::string_view name)
{
    return name == "SelectPanel" ? this : CVerticalLayoutUI::GetInterface(name);
}

void CSelectPanelUI::DoInit()
{
    CVerticalLayoutUI::DoInit();
    // Registration waits for a manager; a panel initialised without one never becomes a backdrop
    // layer.
    if (m_pManager)
        m_pManager->AddBackdropLayer(this);
}

void CSelectPanelUI::DoEvent(TEventUI& event)
{
    CVerticalLayoutUI::DoEvent(event);
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        // A disabled panel records no press, so no drag can start on it.
        if (IsEnabled()) {
            m_bPressed = true;
            m_ptAnchor = event.ptMouse;
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bPressed)
            m_bDragging = true;
        if (m_bDragging) {
            m_ptCurrent = event.ptMouse;
            // Min and max normalise the corners whatever the drag direction: anchor (50,80)
            // dragged to (20,100) gives left 20, right 50, top 80, bottom 100.
            m_rcSelect.left = std::min(m_ptAnchor.x, m_ptCurrent.x);
            m_rcSelect.right = std::max(m_ptAnchor.x, m_ptCurrent.x);
            m_rcSelect.top = std::min(m_ptAnchor.y, m_ptCurrent.y);
            m_rcSelect.bottom = std::max(m_ptAnchor.y, m_ptCurrent.y);
            NeedUpdate();
        }
        return;
    case UIEVENT_BUTTONUP:
        m_bPressed = false;
        if (m_bDragging) {
            m_bDragging = false;
            // m_rcSelect is kept after the drag so GetSelectRect still reports it.
            m_ptAnchor = m_ptCurrent;
            ApplySelection();
            NeedUpdate();
            if (m_pManager)
                m_pManager->SendNotify(this, "click_select_end");
        }
        return;
    default:
        return;
    }
}

void CSelectPanelUI::ApplySelection()
{
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        // The class check is what makes the static_cast below valid; other children are left
        // alone.
        if (std::strcmp(child->GetClass(), "DeviceKeyButton") != 0)
            continue;
        RECT overlap;
        RECT pos = child->GetPos();
        // Buttons outside the rectangle are deselected, so each drag replaces the earlier
        // selection instead of adding to it.
        static_cast<CDeviceKeyButtonUI*>(child)->SetKeySelected(IntersectRect(&overlap, &m_rcSelect, &pos));
    }
}
