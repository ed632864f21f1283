/*
 * Implements a combo box as a list owner whose rows stay its items but are shown in a CComboWnd
 * popup. The field paints the selected row's text, a chevron and a border; Activate toggles the
 * popup, while SelectItem, the wheel and the arrow keys change the selection and close it.
 * m_pWindow is shared with CComboWnd, which clears it when it hands the rows back.
 */
#include "toolkit/ComboUI.h"

#include "toolkit/Accessible.h"
#include "toolkit/ComboWnd.h"
#include "toolkit/RenderEngine.h"
#include "toolkit/UIParse.h"

CComboUI::CComboUI()
{
    // Unscaled default row height; the popup scales it when the visible rows report no height.
    m_ListInfo.nItemHeight = 26;
}

CComboUI::~CComboUI()
{
    // Closes the popup first so it returns the rows while this owner still exists.
    CloseDrop();
}

const char* CComboUI::GetClass() const
{
    return "ComboUI";
}

void* CComboUI::GetInterface(std::string_view name)
{
    return name == "Combo" ? this : CListOwnerBase<CContainerUI>::GetInterface(name);
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool triggerEvent)
{
    // Focus is withheld from the base so no row takes it; the combo itself takes it below.
    bool done = CListOwnerBase<CContainerUI>::SelectItem(index, false, triggerEvent);
    if (done)
        CAccessible::Notify(*this, EAccessibleChange::Text);
    if (takeFocus)
        SetFocus();
    // The popup closes with IDOK even when the selection did not change.
    if (m_pWindow)
        m_pWindow->Close(IDOK);
    Invalidate();
    return done;
}

bool CComboUI::SelectItem1(int index, bool takeFocus, bool triggerEvent)
{
    return SelectItem(index, takeFocus, triggerEvent);
}

CDuiString CComboUI::GetText() const
{
    // With no valid selection, such as m_iCurSel -1, GetItemAt gives null and the combo's own text
    // is used.
    if (CControlUI* row = GetItemAt(m_iCurSel))
        return row->GetText();
    return CListOwnerBase<CContainerUI>::GetText();
}

bool CComboUI::Activate()
{
    if (!CControlUI::Activate())
        return false;
    if (m_pWindow) {
        CloseDrop();
        return true;
    }
    // Open may give null when there is no owner window or creation fails; "dropdown" is still sent
    // and true still returned.
    m_pWindow = CComboWnd::Open(this);
    if (m_pManager)
        m_pManager->SendNotify(this, "dropdown");
    Invalidate();
    return true;
}

void CComboUI::CloseDrop()
{
    if (CComboWnd* window = m_pWindow) {
        // Cleared before DetachOwner, so ReturnRows leaves m_pWindow alone and a second CloseDrop
        // finds nothing to close.
        m_pWindow = nullptr;
        window->DetachOwner();
        window->DestroyWindow();
    }
}

void CComboUI::SetPos(RECT rc, bool needInvalidate)
{
    // The rows are laid out by the drop-down window, not inside the field.
    CControlUI::SetPos(rc, needInvalidate);
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags)
{
    // Hit tests stop at the combo, so clicks on the field never reach its rows; other searches
    // still descend into them.
    if (flags & UIFIND_HITTEST)
        return CControlUI::FindControl(proc, data, flags);
    return CListOwnerBase<CContainerUI>::FindControl(proc, data, flags);
}

void CComboUI::DoEvent(TEventUI& event)
{
    if (TrackHot(event))
        return;
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) {
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            // The popup opens only when the button is released inside the field.
            if (PtInRect(&m_rcItem, event.ptMouse))
                Activate();
            Invalidate();
        }
        return;
    case UIEVENT_SCROLLWHEEL:
        if (IsEnabled() && !m_pWindow) {
            // Ignored while the popup is open. From no selection (-1), wheel down selects row 0;
            // from row 0, wheel up gives -1, which is rejected.
            int next = m_iCurSel + (event.wParam == SB_LINEDOWN ? 1 : -1);
            if (next >= 0 && next < GetCount())
                SelectItem(next);
        }
        return;
    case UIEVENT_KEYDOWN:
        if (event.chKey == VK_DOWN && m_iCurSel + 1 < GetCount())
            SelectItem(m_iCurSel + 1);
        else if (event.chKey == VK_UP && m_iCurSel > 0)
            SelectItem(m_iCurSel - 1);
        else if (event.chKey == VK_RETURN || event.chKey == VK_SPACE)
            Activate();
        return;
    case UIEVENT_MOUSEMOVE:
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

bool CComboUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*)
{
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return true;
    // The hot colour applies while hot, pushed or open, and only if one is set.
    DWORD bk = ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) || m_pWindow) && m_dwHotBkColor ? m_dwHotBkColor
                                                                                                   : m_dwBackColor;
    if (bk)
        hDC->FillRoundRect(m_rcItem, GetBorderRound(), GetAdjustColor(bk));
    PaintBkImage(hDC);
    CDuiString text = GetText();
    if (!text.empty() && m_pManager) {
        CDuiRect rc(m_rcItem);
        rc.Deflate(Scale(m_rcTextPadding));
        DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
        // Disabled text keeps its RGB and takes half alpha.
        if (!IsEnabled())
            color = (color & 0x00FFFFFF) | 0x80000000;
        CRenderEngine::DrawText(hDC, m_pManager, rc, text, GetAdjustColor(color), m_iFont,
                                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    PaintArrow(hDC);
    PaintBorder(hDC);
    return true;
}

void CComboUI::PaintArrow(HDC hDC)
{
    int size = Scale(4);
    int cx = m_rcItem.right - Scale(14);
    int cy = (m_rcItem.top + m_rcItem.bottom) / 2;
    DWORD color = m_dwArrowColor ? m_dwArrowColor : (m_dwTextColor ? m_dwTextColor : 0xFF808080);
    // dir flips the chevron: with size 4 its tip sits at cy+2 pointing down while closed, and at
    // cy-2 pointing up while open.
    int dir = m_pWindow ? -1 : 1;
    hDC->DrawLine(POINT{cx - size, cy - dir * size / 2}, POINT{cx, cy + dir * size / 2}, std::max(1, Scale(2) / 1), color);
    hDC->DrawLine(POINT{cx, cy + dir * size / 2}, POINT{cx + size, cy - dir * size / 2}, std::max(1, Scale(2) / 1), color);
}

void CComboUI::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "dropboxsize") m_szDropBox = ParseSize(value);
    else if (name == "textcolor") m_dwTextColor = ParseColor(value);
    else if (name == "hotbkcolor") m_dwHotBkColor = ParseColor(value);
    else if (name == "arrowcolor") m_dwArrowColor = ParseColor(value);
    else if (name == "dropbkcolor") m_dwDropBkColor = ParseColor(value);
    else if (name == "font") m_iFont = ParseInt(value, -1);
    else if (name == "textpadding") m_rcTextPadding = ParseRect(value);
    else CListOwnerBase<CContainerUI>::SetAttribute(name, value);
}
