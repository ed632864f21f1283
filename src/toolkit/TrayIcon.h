#pragma once

#include "toolkit/DuiString.h"
#include "toolkit/UIDefs.h"

#include <memory>
#include <vector>

class ITrayIconImpl;
struct TrayMenuItem;

// The program's icon in the system tray. Mouse actions on it reach the window as the given
// message (UIMSG_TRAYICON by default) with wParam the icon id and lParam the mouse message
// (WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK).
class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();

    // iconId names the picture in res.xml (<Icon id=... path=.../>).
    void CreateTrayIcon(HWND hWnd, UINT iconId, const CDuiString& toolTip, UINT message = UIMSG_TRAYICON);
    void DeleteTrayIcon();
    bool SetTooltipText(const CDuiString& text);
    // The low-battery mark over the icon.
    void SetBadge(bool badge);
    bool HasBadge() const { return m_badge; }
    void SetShowIcon();
    void SetHideIcon();
    bool IsVisible() const { return m_bVisible; }
    // Whether the desktop shows the icon at all: false without a StatusNotifier host or an
    // X11 tray (and before the icon exists).
    bool IsAvailable() const;
    // The menu the desktop opens for a context click, where it opens one itself; a choice
    // reaches the window as WM_MENUCLICK with a MenuCmd of the item's name. False when the
    // window must open its own menu on WM_RBUTTONUP.
    bool SetMenu(const std::vector<TrayMenuItem>& items);
    bool IsCreated() const { return m_impl != nullptr; }
    // What a host reports for a mouse action on the icon; posts the tray message.
    void OnMouse(UINT mouseMessage);

private:
    std::unique_ptr<ITrayIconImpl> m_impl;
    HWND m_hWnd = nullptr;
    UINT m_uIconId = 0;
    UINT m_uMessage = UIMSG_TRAYICON;
    bool m_bVisible = false;
    bool m_badge = false;
    CDuiString m_toolTip;
};
