#pragma once

#include "toolkit/UIHost.h"

#include <QIcon>

#include <memory>

class QMenu;
class QSystemTrayIcon;

// The tray icon through QSystemTrayIcon: a click is WM_LBUTTONUP, the context request
// WM_RBUTTONUP (unless the icon has its own menu), a double click WM_LBUTTONDBLCLK.
class CQtTrayIcon : public ITrayIconImpl {
public:
    explicit CQtTrayIcon(std::function<void(UINT)> onMouse);
    ~CQtTrayIcon() override;
    void SetIconFile(const std::string& path) override;
    void SetToolTip(const std::string& text) override;
    void SetBadge(bool badge) override;
    void SetVisible(bool visible) override;
    bool IsAvailable() const override;
    bool SetMenu(const std::vector<TrayMenuItem>& items, std::function<void(const std::string&)> onChoose) override;

private:
    void ShowIcon();

    QIcon m_plain;
    bool m_badge = false;
    // Declared before the icon, which must go first: the icon does not own its menu.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
