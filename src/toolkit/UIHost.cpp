/*
 * Keeps the one installed host in a file-local pointer and forwards the program's system queries
 * to it, giving an empty or pass-through answer while no host is installed. MonitorRectOf turns a
 * handle into a window rectangle through the message queue's lookup before asking the host. Both
 * file dialogs share RunDialog, which offers the incoming path as the proposed name and overwrites
 * it only with a confirmed, non-empty choice.
 */
#include "toolkit/UIHost.h"

#include "toolkit/MessageQueue.h"
#include "toolkit/WindowWnd.h"

namespace {
// The single installed host; null until SetUIHost gives one and again after it is set back to
// null.
IUIHost* g_host = nullptr;
}

IUIHost* UIHost()
{
    return g_host;
}

void SetUIHost(IUIHost* host)
{
    g_host = host;
}

RECT MonitorRectOf(HWND hwnd)
{
    if (!g_host)
        return RECT{};
    // A handle the queue does not know makes the host pick a monitor for an empty rectangle.
    CWindowWnd* window = CMessageQueue::Instance().Lookup(hwnd);
    return g_host->MonitorRect(window ? window->GetWindowRect() : RECT{});
}

POINT CursorPosition()
{
    return g_host ? g_host->CursorPos() : POINT{};
}

POINT ScreenPointFromDevicePixels(POINT devicePoint)
{
    // Without a host a point passes through unchanged, the same answer a host that does not scale
    // gives.
    return g_host ? g_host->ScreenPointFromDevicePixels(devicePoint) : devicePoint;
}

bool AddPrivateFontFile(const std::string& path)
{
    return g_host && g_host->AddFontFile(path);
}

static bool RunDialog(bool save, const std::string& description, const std::string& pattern, HWND owner,
                      std::string& path)
{
    if (!g_host)
        return false;
    std::string chosen;
    // A host that answers true with an empty path still counts as cancelled, so path keeps its
    // value on every failure.
    if (!g_host->RunFileDialog(FileDialogRequest{save, owner, description, pattern, path}, chosen) || chosen.empty())
        return false;
    path = chosen;
    return true;
}

bool OpenFileDialog(const std::string& filterDescription, const std::string& filterPattern, HWND owner,
                    std::string& path)
{
    return RunDialog(false, filterDescription, filterPattern, owner, path);
}

bool SaveFileDialog(const std::string& filterDescription, const std::string& filterPattern, HWND owner,
                    std::string& path)
{
    return RunDialog(true, filterDescription, filterPattern, owner, path);
}

std::string IconThemeName()
{
    return g_host ? g_host->IconThemeName() : std::string();
}

void SubstituteFontFace(const std::string& face, const std::vector<std::string>& families)
{
    if (g_host)
        g_host->SubstituteFontFace(face, families);
}
