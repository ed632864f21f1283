/*
 * Places a child window over the program's main window: MainOwnerOf climbs the owner chain through
 * windows the message queue knows, and CentredWithin computes the rectangle from the main window's
 * and the screen's rectangles.
 */
#include "ui/OwnerPlacement.h"

#include "toolkit/MessageQueue.h"
#include "toolkit/WindowWnd.h"

#include <algorithm>

HWND OwnerPlacement::MainOwnerOf(HWND owner)
{
    // Owners form a short chain (main window, settings, about); the bound stops a loop.
    constexpr int kMaxDepth = 8;
    HWND top = owner;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CWindowWnd* window = CMessageQueue::Instance().Lookup(top);
        // Stops at the first window that is unknown or whose owner is unknown, so the result is
        // either owner itself or a known window.
        if (!window || !window->GetParentHWND() || !CMessageQueue::Instance().Lookup(window->GetParentHWND()))
            break;
        top = window->GetParentHWND();
    }
    return top;
}

RECT OwnerPlacement::CentredWithin(int width, int height, const RECT& main, const RECT& screen)
{
    const int cx = std::min(width, static_cast<int>(main.right - main.left));
    const int cy = std::min(height, static_cast<int>(main.bottom - main.top));
    int x = main.left + (main.right - main.left - cx) / 2;
    int y = main.top + (main.bottom - main.top - cy) / 2;
    if (screen.right > screen.left && screen.bottom > screen.top) {
        // Example: a main window from x -300 to 100 and a width of 200 give x -200, and a screen
        // starting at 0 moves it to 0; an empty screen rectangle skips this.
        x = std::max<int>(screen.left, std::min<int>(x, screen.right - cx));
        y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - cy));
    }
    return RECT{x, y, x + cx, y + cy};
}
