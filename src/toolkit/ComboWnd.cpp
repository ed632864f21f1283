/*
 * A popup window that borrows a combo's rows: Open sizes and places it, WM_CREATE moves the rows
 * into a non-owning layout under the popup's own paint manager, and ReturnRows gives them back
 * with the combo as parent on WM_DESTROY or DetachOwner. The window deletes itself in
 * OnFinalMessage, so it must be heap-allocated, as Open does.
 */
#include "toolkit/ComboWnd.h"

#include "toolkit/ComboUI.h"
#include "toolkit/UIHost.h"
#include "toolkit/VerticalLayoutUI.h"

#include <algorithm>

CComboWnd* CComboWnd::Open(CComboUI* owner)
{
    CPaintManagerUI* ownerManager = owner->GetManager();
    CWindowWnd* ownerWindow = ownerManager ? ownerManager->GetWindow() : nullptr;
    if (!ownerWindow)
        return nullptr;
    auto* window = new CComboWnd(owner);
    RECT combo = owner->GetPos();
    RECT screen = ownerWindow->GetWindowRect();
    const CDPI* dpi = ownerManager->GetDPIObj();
    // The rows' own heights (a row without one takes the list's item height) and the inset.
    int rowsHeight = 0;
    for (int i = 0; i < owner->GetCount(); ++i) {
        CControlUI* row = owner->GetItemAt(i);
        if (row->IsVisible())
            rowsHeight += row->EstimateSize(SIZE{combo.right - combo.left, 0}).cy;
    }
    if (rowsHeight == 0)
        rowsHeight = dpi->Scale(owner->GetListInfo()->nItemHeight);
    // Capped by the drop box height: at a scale of 1, rows totalling 78 plus 4 give 82 under a cap
    // of 150.
    int height = std::min(rowsHeight + dpi->Scale(4), dpi->Scale(owner->GetDropBoxSize().cy));
    int width = owner->GetDropBoxSize().cx > 0 ? dpi->Scale(owner->GetDropBoxSize().cx) : combo.right - combo.left;
    // Combo coordinates are offset by the owner window's rect to reach screen coordinates, with a
    // small gap below the field.
    RECT rc{screen.left + combo.left, screen.top + combo.bottom + dpi->Scale(2), 0, 0};
    rc.right = rc.left + width;
    rc.bottom = rc.top + height;
    // A list with no room below the combo opens above it, where there is room.
    const RECT monitor = MonitorRectOf(ownerWindow->GetHWND());
    const int above = screen.top + combo.top - dpi->Scale(2) - height;
    // Flipped only when the list overflows the monitor bottom and fits above; otherwise it stays
    // below.
    if (rc.bottom > monitor.bottom && above >= monitor.top) {
        rc.top = above;
        rc.bottom = above + height;
    }
    if (!window->Create(ownerWindow->GetHWND(), "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_UIPOPUP, rc)) {
        delete window;
        return nullptr;
    }
    window->ShowWindow(true, true);
    return window;
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) {
        m_pm.Init(GetHWND(), "ComboWnd");
        // The popup takes the owner's DPI so Scale gives the same sizes as in the field.
        m_pm.GetDPIObj()->SetDPI(m_pOwner->GetManager()->GetDPIObj()->GetDPI());
        m_pLayout = new CVerticalLayoutUI;
        m_pLayout->SetAttribute("vscrollbar", "true");
        m_pLayout->SetInset(RECT{0, 2, 0, 2});
        m_pLayout->SetBkColor(m_pOwner->GetDropBkColor());
        // Not auto-destroying, so removing rows from this layout never deletes them; the combo
        // keeps ownership.
        m_pLayout->SetAutoDestroy(false);
        m_pm.AttachDialog(m_pLayout);
        m_pm.SetDefaultFontColor(m_pOwner->GetManager()->GetDefaultFontColor());
        for (int i = 0; i < m_pOwner->GetCount(); ++i)
            m_pLayout->Add(m_pOwner->GetItemAt(i));
        return 0;
    }
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        return 0;
    }
    // Rows go back before the paint manager handles the destroy.
    if (uMsg == WM_DESTROY)
        ReturnRows();
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CComboWnd::Paint(HDC hDC, const RECT& rcPaint)
{
    m_pm.Paint(hDC, rcPaint);
}

void CComboWnd::DetachOwner()
{
    ReturnRows();
}

void CComboWnd::ReturnRows()
{
    // Runs once: m_pOwner is cleared at the end, so a WM_DESTROY after DetachOwner does nothing.
    if (!m_pLayout || !m_pOwner)
        return;
    m_pLayout->RemoveAll();
    CPaintManagerUI* ownerManager = m_pOwner->GetManager();
    for (int i = 0; i < m_pOwner->GetCount(); ++i)
        m_pOwner->GetItemAt(i)->SetManager(ownerManager, m_pOwner, false);
    // Only cleared while still pointing here; CloseDrop has already cleared it.
    if (m_pOwner->m_pWindow == this)
        m_pOwner->m_pWindow = nullptr;
    m_pOwner->Invalidate();
    m_pOwner = nullptr;
}

void CComboWnd::OnFinalMessage(HWND)
{
    delete this;
}
