/*
 * Shows the about window modally over the program's main window, filled with the version text and
 * the licence file. g_openAbout holds the open window's handle from InitWindow until
 * OnFinalMessage, so ShowAboutWindow returns at once while one is open and OpenWindow reports it.
 * The window closes with IDOK on its close or OK button, and handles the language-change and
 * DPI-change messages itself.
 */
#include "ui/CAboutWnd.h"

#include "platform/Folders.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/UIHost.h"
#include "ui/LanguageManager.h"
#include "ui/OwnerPlacement.h"
#include "ui/ProgramVersion.h"
#include "ui/WindowDpi.h"

#include <fstream>

namespace {
constexpr const char* kDpiError = "SET_WND DPI SET ERROR";
// Licence files longer than 64 KiB are shown cut off at that size.
constexpr std::streamsize kMaxLicenceBytes = 64 * 1024;
HWND g_openAbout = nullptr;
} // namespace

void ShowAboutWindow(HWND owner, int dpi)
{
    if (g_openAbout)
        return;
    CAboutWnd about;
    if (!about.Create(owner, "QV742-CORE — about", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, CAboutWnd::kWidth, CAboutWnd::kHeight))
        return;
    about.GetPaintManager().SetDPI(AcceptWindowDpi(dpi, kDpiError));
    // Over the main window, not the settings window it is opened from: centred on it, never
    // past its edges, and on the screen.
    const RECT size = about.GetWindowRect();
    const HWND main = OwnerPlacement::MainOwnerOf(owner);
    CWindowWnd* mainWindow = CMessageQueue::Instance().Lookup(main);
    // Falls back to the about window's own monitor when the main window is unknown to the message
    // queue or hidden.
    const RECT area = mainWindow && mainWindow->IsVisible() ? mainWindow->GetWindowRect() : MonitorRectOf(about.GetHWND());
    const RECT rc = OwnerPlacement::CentredWithin(size.right - size.left, size.bottom - size.top, area, MonitorRectOf(main));
    about.SetWindowPos(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    about.ShowModal();
}

HWND CAboutWnd::OpenWindow()
{
    return g_openAbout;
}

void CAboutWnd::OnFinalMessage(HWND hWnd)
{
    // Cleared only when the handle matches, so the final message of another window leaves the
    // record of the open one in place.
    if (g_openAbout == hWnd)
        g_openAbout = nullptr;
    WindowImplBase::OnFinalMessage(hWnd);
}

std::string CAboutWnd::LicenceText()
{
    std::ifstream file(platform::Folders::ProgramFolder() + "/DefaultData/licence.txt", std::ios::binary);
    if (!file)
        return {};
    // Reads into a buffer of the full limit, then shrinks it to the bytes actually read, so a
    // 300-byte file gives exactly 300 characters and an empty file gives an empty string.
    std::string text(static_cast<size_t>(kMaxLicenceBytes), '\0');
    file.read(text.data(), kMaxLicenceBytes);
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

void CAboutWnd::InitWindow()
{
    g_openAbout = GetHWND();
    if (CControlUI* label = m_pm.FindControl("software_ver_label"))
        label->SetText("%[software_rev_text]");
    if (CControlUI* version = m_pm.FindControl("software_ver_value"))
        version->SetText(ProgramVersionText());
    if (CControlUI* licence = m_pm.FindControl("about_licence_text"))
        licence->SetText(LicenceText());
}

void CAboutWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == "click" && msg.pSender &&
        (msg.pSender->GetName() == "closebtn" || msg.pSender->GetName() == "about_ok_btn"))
        Close(IDOK);
    WindowImplBase::Notify(msg);
}

LRESULT CAboutWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // Starts as handled and is reset only in the last branch, so only messages other than these
    // two are reported as unhandled.
    bHandled = TRUE;
    if (uMsg == LanguageChangedMessage) {
        m_pm.Invalidate();
        if (CControlUI* root = m_pm.GetRoot())
            root->NeedUpdate();
    } else if (uMsg == WM_DPICHANGED) {
        ApplyDpiChange(*this, m_pm, wParam, lParam, kDpiError);
    } else {
        bHandled = FALSE;
    }
    return 0;
}
