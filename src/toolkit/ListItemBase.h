/*
 * Mixes list-row behaviour into any control type Base, with the owner reached only through its
 * IListOwnerUI view. Selection requests are handed to the owner when there is one, and the row's
 * own flag changes only through SetSelectedState. Mouse and key events the row does not consume go
 * on to the owner, so the list as a whole reacts to them. The painting helpers read TListInfoUI
 * each time they run, so changing the owner's list info restyles every row on its next paint.
 */
#pragma once

// The row behaviour shared by CListElementUI (a control) and CListContainerElementUI (a
// horizontal layout): index and owner, selection, hover, click and activation, and the row
// background from the owner's TListInfoUI.

#include "toolkit/Accessible.h"
#include "toolkit/ListInfo.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/RenderEngine.h"

#include <string_view>

template <typename Base>
class CListItemBase : public Base, public IListItemUI {
public:
    void* GetInterface(std::string_view name) override
    {
        // The IListItemUI view is returned through static_cast, because under multiple inheritance
        // that pointer can differ from this.
        if (name == "ListItem")
            return static_cast<IListItemUI*>(this);
        return Base::GetInterface(name);
    }
    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override
    {
        // Stores what the owner's GetInterface("IListOwner") yields, not the control itself; a
        // null owner clears it.
        m_pOwner = owner ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
    }
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool select = true, bool triggerEvent = true) override
    {
        // A disabled row refuses to change and returns false.
        if (!this->IsEnabled())
            return false;
        // With an owner, m_bSelected is not touched here: SelectItem gets false as its second
        // argument plus triggerEvent, and the result is whatever the owner returns.
        if (m_pOwner && select)
            return m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
        if (m_pOwner && !select)
            return m_pOwner->UnSelectItem(m_iIndex);
        SetSelectedState(select);
        return true;
    }
    bool SelectMulti(bool select = true) override
    {
        if (!this->IsEnabled())
            return false;
        if (m_pOwner)
            return select ? m_pOwner->SelectMultiItem(m_iIndex) : m_pOwner->UnSelectItem(m_iIndex);
        SetSelectedState(select);
        return true;
    }
    void SetSelectedState(bool selected) override
    {
        // Returns early on no change, so the repaint and the accessibility notification fire only
        // on a real change.
        if (m_bSelected == selected)
            return;
        m_bSelected = selected;
        this->Invalidate();
        CAccessible::Notify(*this, EAccessibleChange::Checked);
    }
    bool Activate() override
    {
        // The base Activate decides whether activation happens; "itemactivate" is sent only when
        // it agrees and a manager exists.
        if (!CControlUI::Activate())
            return false;
        if (this->m_pManager)
            this->m_pManager->SendNotify(this, "itemactivate");
        return true;
    }
    void DoEvent(TEventUI& event) override
    {
        // With mouse input off, each event strictly between the MOUSEBEGIN and MOUSEEND markers
        // goes to the owner untouched.
        if (!this->IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
            PassToOwner(event);
            return;
        }
        switch (event.Type) {
        case UIEVENT_DBLCLICK:
            if (this->IsEnabled()) {
                Activate();
                this->Invalidate();
            }
            return;
        case UIEVENT_KEYDOWN:
            // Enter activates the row like a double click; other keys fall through to the owner.
            if (this->IsEnabled() && event.chKey == VK_RETURN) {
                Activate();
                this->Invalidate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (this->IsEnabled()) {
                // "itemclick" is sent before Select, so handlers see the click before the
                // selection changes; a right-button press selects too.
                if (this->m_pManager)
                    this->m_pManager->SendNotify(this, "itemclick");
                Select(true);
            }
            return;
        case UIEVENT_BUTTONUP:
        // Button-up and moves are consumed here and never reach the owner.
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_MOUSEENTER:
        case UIEVENT_MOUSELEAVE:
            // TrackHot updates UISTATE_HOT, which PaintBkColor and RowTextColor read for the hover
            // look.
            this->TrackHot(event);
            return;
        case UIEVENT_TIMER:
        case UIEVENT_CONTEXTMENU:
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            // These go to Base's own handling, not to the owner.
            Base::DoEvent(event);
            return;
        default:
            break;
        }
        // Remaining events go to the owner, or to Base when the row has none.
        PassToOwner(event);
    }
    void SetAttribute(std::string_view name, std::string_view value) override
    {
        // A row marked selected in the skin becomes its owner's selection when it is added.
        if (name == "selected")
            m_bSelected = value == "true";
        else
            Base::SetAttribute(name, value);
    }
    void PaintBkColor(HDC hDC) override
    {
        // Exactly one fill is chosen: the selected colour, else the hot colour, else the row's own
        // m_dwBackColor. The list's dwBkColor is used only when the row has no colour of its own.
        // A 0 in TListInfoUI means unset.
        TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
        DWORD color = this->m_dwBackColor;
        if (info) {
            if (m_bSelected && info->dwSelectedBkColor)
                color = info->dwSelectedBkColor;
            else if ((this->m_uButtonState & UISTATE_HOT) && info->dwHotBkColor)
                color = info->dwHotBkColor;
            else if (!color)
                color = info->dwBkColor;
        }
        if (color)
            hDC->FillRect(this->m_rcItem, this->GetAdjustColor(color));
        if (info && info->dwLineColor) {
            RECT line = this->m_rcItem;
            // The separator is a one-pixel strip along the row's bottom edge, inside m_rcItem.
            line.top = line.bottom - 1;
            hDC->FillRect(line, info->dwLineColor);
        }
    }

protected:
    // The row's text in the owner's row font, colours and padding (defaultPadding without owner),
    // indent pixels further right (past a row's icon).
    void PaintRowText(HDC hDC, RECT defaultPadding, UINT style, int indent = 0)
    {
        CDuiString text = this->GetText();
        if (text.empty() || !this->m_pManager)
            return;
        TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
        CDuiRect rc(this->m_rcItem);
        // The owner's padding wins over defaultPadding, and either is DPI-scaled. indent is added
        // unscaled, so callers pass pixels that are already scaled.
        rc.Deflate(this->Scale(info ? info->rcTextPadding : defaultPadding));
        rc.left += indent;
        DWORD color = RowTextColor();
        // A 0 from RowTextColor (no owner, or an unset list colour) falls back to the manager's
        // default font colour. Without an owner, font -1 is used.
        if (!color)
            color = this->m_pManager->GetDefaultFontColor();
        CRenderEngine::DrawText(hDC, this->m_pManager, rc, text, this->GetAdjustColor(color), info ? info->nFont : -1,
                                style);
    }
    void PassToOwner(TEventUI& event)
    {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            Base::DoEvent(event);
    }
    DWORD RowTextColor() const
    {
        TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
        if (!info)
            return 0;
        if (!this->IsEnabled() && info->dwDisabledTextColor)
            return info->dwDisabledTextColor;
        if (m_bSelected && info->dwSelectedTextColor)
            return info->dwSelectedTextColor;
        if ((this->m_uButtonState & UISTATE_HOT) && info->dwHotTextColor)
            return info->dwHotTextColor;
        return info->dwTextColor;
    }

    // Stays -1 until SetIndex gives the row a position.
    int m_iIndex = -1;
    bool m_bSelected = false;
    IListOwnerUI* m_pOwner = nullptr;
};
