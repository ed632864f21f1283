// CMainWnd, continued: the tray, the window's state (shown, hidden, minimised) and its scale.
#include "app/CMainWnd.h"

#include "app/CDeviceOptionUI.h"
#include "device/COrlithUSBDevice.h"
#include "log/LogFile.h"
#include "toolkit/MenuWnd.h"
#include "toolkit/UIHost.h"
#include "ui/MsgWnd.h"
#include "ui/WindowDpi.h"

namespace {

constexpr int kLayoutWidth = 1000;
constexpr int kLayoutHeight = 640;

} // namespace

int CMainWnd::DpiForMonitor(const RECT& monitor)
{
    const int width = monitor.right - monitor.left;
    const int height = monitor.bottom - monitor.top;
    if (width > 1500 && height > 960)
        return 144;
    for (int dpi : {96, 72})
        if (width >= kLayoutWidth * dpi / 96 && height >= kLayoutHeight * dpi / 96)
            return dpi;
    return 48;
}

int CMainWnd::CheckedDpi(int dpi, const char* windowTag)
{
    return AcceptWindowDpi(dpi, std::string(windowTag) + " DPI SET ERROR");
}

void CMainWnd::OnTrayIcon(UINT mouseMessage)
{
    if (mouseMessage == WM_RBUTTONUP) {
        SetTimer(kTimerTrayMenu, 10);
        return;
    }
    if (mouseMessage != WM_LBUTTONUP)
        return;
    int first = 0, count = 0;
    bool present = m_devices->CountPresentTiles(first, count);
    if (m_devices->NoDeviceLayoutFlag()) {
        if (CControlUI* empty = m_pm.FindControl("No_device_Link"))
            empty->SetVisible(!present);
        WriteLog(std::string("UIMSG_TRAYICON>pNoDeviceLinkLyout    ") + (present ? "false" : "true"));
    }
    CloseAuxiliaryWindows();
    if (IsVisible() && !IsMinimized()) {
        HideToTray();
        return;
    }
    ShowFromTray();
    m_pm.NeedUpdate();
}

void CMainWnd::ShowTrayMenu()
{
    CMenuWnd::CloseAllMenus();
    CMenuWnd::CreateMenu(nullptr, "menu.xml", CursorPosition(), &m_pm, nullptr,
                         eMenuAlignment_Left | eMenuAlignment_Top);
}

bool CMainWnd::Rescale()
{
    const int dpiBefore = m_dpi;
    // Sizing leaves the window as it was, shown, minimised or hidden; a desktop that places
    // windows itself (Wayland) ignores the centring, and the size alone keeps it on the screen.
    const bool resized = ApplyScale();
    if (resized)
        CenterWindow();
    return resized || m_dpi != dpiBefore;
}

bool CMainWnd::ApplyScale()
{
    m_dpi = CheckedDpi(DpiForMonitor(MonitorRectOf(GetHWND())), "MAIN_WND");
    CPaintManagerUI::SetAllDPI(m_dpi);
    const RECT before = GetWindowRect();
    const int width = kLayoutWidth * m_dpi / 96;
    const int height = kLayoutHeight * m_dpi / 96;
    if (before.right - before.left == width && before.bottom - before.top == height)
        return false;
    SetWindowPos(0, 0, width, height, SWP_NOMOVE | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
    return true;
}

void CMainWnd::OnCloseButton()
{
    CloseAuxiliaryWindows();
    const auto ask = [this] {
        return ShowMessage(GetHWND(), "", WindowCloseChoice::kQuestionKey, m_dpi, true, kMessageQuestion) == 1;
    };
    switch (m_closeChoice.OnClose(m_tray.IsAvailable(), ask)) {
    case WindowCloseChoice::Action::HideToTray:
        HideToTray();
        break;
    case WindowCloseChoice::Action::Minimise:
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case WindowCloseChoice::Action::Quit:
        Close(0);
        break;
    }
}

void CMainWnd::SetTrayMenu()
{
    m_tray.SetMenu(CMenuWnd::ReadItems("menu.xml"));
}

void CMainWnd::BringToFront()
{
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(true, true);
    m_devices->SetPreviewPaused(false);
    m_lightSync.SetPaused(false);
    // Above every window and back: the window system raises it and leaves it raised. Both
    // changes reach the window system when the event loop next runs, so a pause between them
    // would only hold the UI thread (at each interface of each plug).
    SetTopmost(true);
    SetTopmost(false);
}

void CMainWnd::SetPowerQueryPause(int pause)
{
    for (const auto* devices : {&m_devices->Mice(), &m_devices->Keyboards()}) {
        for (COrlithUSBDevice* device : *devices) {
            const bool resumes = device->PowerQueryPause() != 0 && pause == 0;
            device->SetPowerQueryPause(pause);
            // A paused product's power timer stopped; it is read again from now on.
            auto* tile = device->Tile() ? static_cast<CDeviceOptionUI*>(device->Tile()->GetInterface("DeviceOption")) : nullptr;
            if (resumes && tile)
                tile->PollPowerSoon();
        }
    }
}

void CMainWnd::HideToTray()
{
    ShowWindow(false, false);
    // Where the tray shows the battery the products' power is still read.
    SetPowerQueryPause(m_tray.IsAvailable() ? 0 : 1);
    m_devices->SetPreviewPaused(true);
    m_lightSync.SetPaused(true);
}

void CMainWnd::ShowFromTray()
{
    Rescale();
    BringToFront();
    SetPowerQueryPause(0);
}

void CMainWnd::Quit()
{
    CloseAuxiliaryWindows();
    Close(0);
}
