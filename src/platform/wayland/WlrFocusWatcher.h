#pragma once

#include "platform/FocusWatcher.h"
#include "platform/ReadinessWaiter.h"
#include "platform/WorkerThread.h"

#include <list>
#include <mutex>

struct wl_display;
struct wl_registry;
struct wl_proxy;

namespace platform {

// Follows the focus under a wlroots compositor (Sway, Hyprland, river, labwc, Wayfire) through
// zwlr_foreign_toplevel_manager_v1: every toplevel's app id and its "activated" state. The
// watcher's thread sleeps on the Wayland connection between the compositor's events.
class WlrFocusWatcher : public IFocusWatcher {
public:
    ~WlrFocusWatcher() override;
    // False without a Wayland compositor or when it offers no foreign-toplevel manager.
    bool Start(Handler onFocus) override;
    void Stop() override;
    const char* Name() const override { return "wlroots"; }
    std::vector<FocusedApplication> KnownWindows() const override;

    // One toplevel: what the compositor has said since its last "done", and what that made.
    struct Toplevel {
        WlrFocusWatcher* owner = nullptr;
        wl_proxy* handle = nullptr;
        FocusedApplication pending;
        bool pendingActive = false;
        FocusedApplication shown;
        bool active = false;
    };
    // Handlers of the protocol's events.
    void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void OnToplevel(wl_proxy* handle);
    void OnDone(Toplevel& toplevel);
    void OnClosed(Toplevel& toplevel);

private:
    void Run(Event& stop);
    void Disconnect();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_proxy* m_manager = nullptr;
    Handler m_onFocus;
    mutable std::mutex m_lock; // the toplevel list, read by KnownWindows on another thread
    std::list<Toplevel> m_toplevels;
    ReadinessWaiter m_waiter;
    WorkerThread m_thread {"wlroots focus"};
};

} // namespace platform
