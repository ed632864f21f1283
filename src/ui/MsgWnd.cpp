/*
 * Shows a modal message box over an owner window with a title, a text and one or two buttons, and
 * reports whether it was confirmed. ShowMessage creates the box on the heap and applies its
 * setters before centring and showing it, and the box deletes itself in OnFinalMessage; Notify
 * maps the buttons to the close codes that ShowModal returns.
 */
#include "ui/MsgWnd.h"

#include "toolkit/UIParse.h"
#include "ui/WindowDpi.h"

namespace {
// The Windows clip-children style; hosts accept it and have nothing to do for it.
constexpr DWORD kClipChildren = 0x02000000;
} // namespace

int ShowMessage(HWND owner, const std::string& title, const std::string& text, int dpi, bool isKey, int buttons)
{
    auto* box = new CMsgWnd;
    if (!box->Create(owner, "QV742-CORE", WS_POPUP | kClipChildren, WS_EX_TOOLWINDOW)) {
        // Create failed, so OnFinalMessage will not run and the box is freed here.
        delete box;
        return 0;
    }
    box->SetTitleText(title);
    box->SetMessageText(text, isKey);
    box->SetDpi(dpi);
    box->SetButtons(buttons);
    box->CenterWindow();
    // The box is gone (deleted) once ShowModal returns.
    return box->ShowModal() == 1 ? 1 : 0;
}

void CMsgWnd::InitWindow()
{
    m_closeButton = Control("closebtn");
}

void CMsgWnd::SetTitleText(const std::string& title)
{
    if (CControlUI* label = Control("MessageTitle"); label && !title.empty())
        label->SetText(title);
}

void CMsgWnd::SetMessageText(const std::string& text, bool isKey)
{
    // Empty text keeps the skin's own text; with isKey the text is wrapped as "%[text]".
    if (CControlUI* label = Control("MessageText"); label && !text.empty())
        label->SetText(isKey ? "%[" + text + "]" : text);
}

void CMsgWnd::SetDpi(int dpi)
{
    if (dpi == m_dpi)
        return;
    m_dpi = AcceptWindowDpi(dpi, kDpiError);
    // Only the box follows the owner's DPI; other windows keep their own.
    m_pm.SetDPI(m_dpi);
}

void CMsgWnd::SetButtons(int buttons)
{
    CControlUI* confirm = Control("confirm_btn");
    CControlUI* cancel = Control("cancel_btn");
    // Other values leave the skin's buttons as they are; a notice shows only confirm, and a
    // question shows confirm and cancel.
    if (buttons != kMessageNotice && buttons != kMessageQuestion)
        return;
    if (confirm)
        confirm->SetVisible(true);
    if (cancel)
        cancel->SetVisible(buttons == kMessageQuestion);
}

void CMsgWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == "click") {
        // Close code 1 means confirmed and 0 means not; the confirm name is compared without case,
        // the cancel name exactly.
        if (msg.pSender == m_closeButton)
            Close(0);
        else if (EqualsNoCase(msg.pSender->GetName(), "confirm_btn"))
            Close(1);
        else if (msg.pSender->GetName() == "cancel_btn")
            Close(0);
    }
    WindowImplBase::Notify(msg);
}

LRESULT CMsgWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    bHandled = FALSE;
    // Other messages stay unhandled so the base window processes them.
    if (uMsg != WM_DPICHANGED)
        return 0;
    m_dpi = ApplyDpiChange(*this, m_pm, wParam, lParam, kDpiError);
    bHandled = TRUE;
    return 0;
}

void CMsgWnd::OnFinalMessage(HWND)
{
    delete this;
}
