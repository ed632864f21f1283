/*
 * Owns a host-made tray icon and passes its mouse actions and menu choices to a window as posted
 * messages. The tooltip and badge are cached so the host is called only on a change. Until an icon
 * exists, setters do nothing or return false.
 */
#include "toolkit/TrayIcon.h"

#include "toolkit/MenuWnd.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/UIHost.h"

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon()
{
    DeleteTrayIcon();
}

void CTrayIcon::CreateTrayIcon(HWND hWnd, UINT iconId, const CDuiString& toolTip, UINT message)
{
    IUIHost* host = UIHost();
    // Without a host the call returns before deleting, so any existing icon stays.
    if (!host)
        return;
    DeleteTrayIcon();
    m_hWnd = hWnd;
    m_uIconId = iconId;
    m_uMessage = message;
    // The callback holds this; the owned m_impl cannot outlive it, since the destructor releases
    // m_impl.
    m_impl = host->CreateTrayIcon([this](UINT mouseMessage) { OnMouse(mouseMessage); });
    if (!m_impl)
        return;
    std::string file = CResourceManager::GetInstance().GetIconFile(iconId);
    // An id with no file in the resource list sets no icon file.
    if (!file.empty())
        m_impl->SetIconFile(CPaintManagerUI::ResolvePath(file));
    m_impl->SetToolTip(toolTip);
    m_toolTip = toolTip;
    SetShowIcon();
}

void CTrayIcon::DeleteTrayIcon()
{
    m_impl.reset();
    m_bVisible = false;
    m_badge = false;
}

bool CTrayIcon::SetTooltipText(const CDuiString& text)
{
    if (!m_impl)
        return false;
    // The desktop is told only of a change (each tells its tray over the bus).
    if (text != m_toolTip) {
        m_toolTip = text;
        m_impl->SetToolTip(text);
    }
    return true;
}

void CTrayIcon::SetBadge(bool badge)
{
    if (!m_impl || badge == m_badge)
        return;
    m_badge = badge;
    m_impl->SetBadge(badge);
}

void CTrayIcon::SetShowIcon()
{
    if (!m_impl)
        return;
    m_impl->SetVisible(true);
    m_bVisible = true;
}

void CTrayIcon::SetHideIcon()
{
    if (!m_impl)
        return;
    m_impl->SetVisible(false);
    m_bVisible = false;
}

void CTrayIcon::OnMouse(UINT mouseMessage)
{
    ::PostMessage(m_hWnd, m_uMessage, m_uIconId, LPARAM(mouseMessage));
}

bool CTrayIcon::IsAvailable() const
{
    return m_impl && m_impl->IsAvailable();
}

bool CTrayIcon::SetMenu(const std::vector<TrayMenuItem>& items)
{
    if (!m_impl)
        return false;
    HWND owner = m_hWnd;
    // The callback copies the window handle rather than this, so a menu choice is posted to the
    // window that was set at creation.
    return m_impl->SetMenu(items, [owner](const std::string& name) {
        MenuCmd command;
        command.szName = name;
        CMenuWnd::PostCommand(owner, command);
    });
}
