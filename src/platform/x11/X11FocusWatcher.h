#pragma once

#include "platform/FocusWatcher.h"
#include "platform/ReadinessWaiter.h"
#include "platform/WorkerThread.h"

#include <cstdint>

struct xcb_connection_t;

namespace platform {

// Follows the focus on an X11 desktop whose window manager keeps _NET_ACTIVE_WINDOW on the root
// window: a property change there wakes the watcher's thread, which reads the active window's
// WM_CLASS and _NET_WM_PID. The thread sleeps on the X connection between changes.
class X11FocusWatcher : public IFocusWatcher {
public:
    ~X11FocusWatcher() override;
    // False without an X server or when the window manager does not announce _NET_ACTIVE_WINDOW.
    bool Start(Handler onFocus) override;
    void Stop() override;
    const char* Name() const override { return "x11"; }
    std::vector<FocusedApplication> KnownWindows() const override;

private:
    void Run(Event& stop);
    // Reads the events that have come; true when the active window changed among them.
    bool TakeActiveWindowChange();
    uint32_t Atom(const char* name) const;
    bool Supported(uint32_t atom) const;
    // The window a window property names, 0 when none.
    uint32_t WindowProperty(uint32_t window, uint32_t property) const;
    FocusedApplication Describe(uint32_t window) const;
    void ReportActive();

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_activeAtom = 0;
    uint32_t m_pidAtom = 0;
    uint32_t m_titleAtom = 0;
    uint32_t m_utf8Atom = 0;
    uint32_t m_lastActive = 0;
    Handler m_onFocus;
    ReadinessWaiter m_waiter;
    WorkerThread m_thread {"x11 focus"};
};

} // namespace platform
