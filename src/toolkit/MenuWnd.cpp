/*
 * Runs the one open popup menu. CreateMenu closes any previous menu, creates the window from the
 * skin file and records it in g_openMenu, which CloseAllMenus and OnFinalMessage clear. InitWindow
 * sizes the window from the visible rows and places it around the anchor with PlacedRect. A click
 * on a menu element closes the menu and queues WM_MENUCLICK to the owner. ReadItems parses the
 * same kind of skin file without opening a window.
 */
#include "toolkit/MenuWnd.h"

#include "toolkit/MenuElementUI.h"
#include "toolkit/MenuUI.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/UIParse.h"

#include <pugixml.hpp>

#include <algorithm>
#include <memory>

namespace {
// Only a reference: the window deletes itself in OnFinalMessage.
CMenuWnd* g_openMenu = nullptr;
}

CMenuWnd::CMenuWnd(const CDuiString& xml, POINT point, DWORD alignment, HWND owner, int dpi)
    : m_sXml(xml), m_ptAnchor(point), m_dwAlignment(alignment), m_hOwner(owner), m_nDpi(dpi)
{
}

CMenuWnd* CMenuWnd::CreateMenu(void*, const CDuiString& xml, POINT point, CPaintManagerUI* mainManager, void*,
                               DWORD alignment)
{
    CloseAllMenus();
    HWND owner = mainManager ? mainManager->GetPaintWindow() : nullptr;
    int dpi = mainManager ? mainManager->GetDPIObj()->GetDPI() : 96;
    auto* menu = new CMenuWnd(xml, point, alignment, owner, dpi);
    // Created as a 1×1 rectangle at the point; InitWindow later sets the real size and position.
    // On failure the object is deleted directly, because no window exists to own it.
    if (!menu->Create(owner, "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_UIPOPUP, RECT{point.x, point.y, point.x + 1, point.y + 1})) {
        delete menu;
        return nullptr;
    }
    // A skin whose root has no "Menu" interface is rejected; the window is destroyed and the
    // object is freed through OnFinalMessage.
    if (!menu->GetMenuUI()) {
        menu->DestroyWindow();
        return nullptr;
    }
    g_openMenu = menu;
    menu->ShowWindow(true, true);
    return menu;
}

void CMenuWnd::CloseAllMenus()
{
    if (CMenuWnd* menu = g_openMenu) {
        // The global is cleared before destroying, so a nested close finds nothing to destroy
        // twice.
        g_openMenu = nullptr;
        menu->DestroyWindow();
    }
}

CMenuWnd* CMenuWnd::GetOpenMenu()
{
    return g_openMenu;
}

CMenuUI* CMenuWnd::GetMenuUI() const
{
    CControlUI* root = m_pm.GetRoot();
    return root ? static_cast<CMenuUI*>(root->GetInterface("Menu")) : nullptr;
}

RECT CMenuWnd::PlacedRect(SIZE size) const
{
    // Right alignment puts the right edge on the point: an anchor x of 500 with width 160 gives x
    // = 340.
    int x = (m_dwAlignment & eMenuAlignment_Right) ? m_ptAnchor.x - size.cx : m_ptAnchor.x;
    int y = (m_dwAlignment & eMenuAlignment_Bottom) ? m_ptAnchor.y - size.cy : m_ptAnchor.y;
    IUIHost* host = UIHost();
    if (!host)
        return RECT{x, y, x + size.cx, y + size.cy};
    // A menu that would leave the screen opens on the other side of its point (a tray at the
    // bottom or right), and stays inside the screen when neither side has room.
    const RECT screen = host->MonitorRect(RECT{m_ptAnchor.x, m_ptAnchor.y, m_ptAnchor.x + 1, m_ptAnchor.y + 1});
    // The menu flips only when the other side fits. For example, an anchor x of 1900 on a screen
    // ending at 1920 with width 160 overflows, so x becomes 1740.
    if (x + size.cx > screen.right && m_ptAnchor.x - size.cx >= screen.left)
        x = m_ptAnchor.x - size.cx;
    else if (x < screen.left && m_ptAnchor.x + size.cx <= screen.right)
        x = m_ptAnchor.x;
    if (y + size.cy > screen.bottom && m_ptAnchor.y - size.cy >= screen.top)
        y = m_ptAnchor.y - size.cy;
    else if (y < screen.top && m_ptAnchor.y + size.cy <= screen.bottom)
        y = m_ptAnchor.y;
    // Final clamp: a menu wider than the screen gets its left edge at screen.left, because max is
    // applied last.
    x = std::max<int>(screen.left, std::min<int>(x, screen.right - size.cx));
    y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - size.cy));
    return RECT{x, y, x + size.cx, y + size.cy};
}

void CMenuWnd::InitWindow()
{
    // The DPI is set before any row is measured, so EstimateSize and Scale use the owner's DPI.
    m_pm.GetDPIObj()->SetDPI(m_nDpi);
    CMenuUI* menu = GetMenuUI();
    if (!menu)
        return;
    // The height is the menu's vertical inset plus each visible row's estimated height and
    // vertical padding; hidden rows take no space.
    int height = menu->GetInset().top + menu->GetInset().bottom;
    for (int i = 0; i < menu->GetCount(); ++i) {
        CControlUI* row = menu->GetItemAt(i);
        if (!row->IsVisible())
            continue;
        RECT pad = row->GetPadding();
        height += row->EstimateSize(SIZE{}).cy + pad.top + pad.bottom;
    }
    // Without a fixed width, the menu is 160 pixels at 96 DPI, scaled.
    int width = menu->GetFixedWidth() > 0 ? menu->GetFixedWidth() : m_pm.GetDPIObj()->Scale(160);
    RECT rc = PlacedRect(SIZE{width, height});
    SetWindowPos(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CMenuWnd::Notify(TNotifyUI& msg)
{
    // Only "itemclick" from a control with the MenuElement interface counts; all other
    // notifications are ignored.
    if (msg.sType != "itemclick" || !msg.pSender || !msg.pSender->GetInterface("MenuElement"))
        return;
    MenuCmd cmd;
    cmd.szName = msg.pSender->GetName();
    cmd.szUserData = msg.pSender->GetUserData();
    cmd.szText = msg.pSender->GetText();
    // The name, user data and text are copied into cmd before Close, so the command outlives the
    // rows that go with the window.
    Close(IDOK);
    PostCommand(m_hOwner, cmd);
}

void CMenuWnd::PostCommand(HWND owner, const MenuCmd& command)
{
    // The task captures a shared_ptr, so the MenuCmd behind wParam stays alive for the whole
    // SendMessage, after the menu is gone.
    auto cmd = std::make_shared<MenuCmd>(command);
    CMessageQueue::Instance().PostTask([owner, cmd] { ::SendMessage(owner, WM_MENUCLICK, WPARAM(cmd.get()), 0); });
}

std::vector<TrayMenuItem> CMenuWnd::ReadItems(const CDuiString& xml)
{
    std::vector<TrayMenuItem> items;
    pugi::xml_document document;
    // A missing or unreadable file yields an empty list.
    if (!document.load_file(CPaintManagerUI::ResolvePath(xml).c_str()))
        return items;
    for (pugi::xml_node row : document.document_element().children("MenuElement")) {
        // Only rows whose visible attribute is "false" in any case are skipped; a missing
        // attribute counts as visible. Each text is resolved through CResourceManager.
        if (EqualsNoCase(row.attribute("visible").as_string("true"), "false"))
            continue;
        items.push_back({row.attribute("name").as_string(),
                         CResourceManager::GetInstance().ResolveText(row.attribute("text").as_string())});
    }
    return items;
}

LRESULT CMenuWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    // Escape closes the menu with IDCANCEL and sends no command; every other message is left
    // unhandled.
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        bHandled = TRUE;
    }
    return 0;
}

void CMenuWnd::OnFinalMessage(HWND)
{
    // The global is cleared only if it still points here, since a newer menu may already be
    // recorded.
    if (g_openMenu == this)
        g_openMenu = nullptr;
    delete this;
}
