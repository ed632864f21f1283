#pragma once

#include "platform/FocusWatcher.h"

#include <memory>
#include <string>

namespace platform {

// Picks the focus watcher that works in this session: under Wayland the compositor's
// foreign-toplevel manager (wlroots), on X11 the window manager's _NET_ACTIVE_WINDOW, then KWin's
// script or GNOME Shell's extension when the session bus has one of them.
// QV742_FOCUS_WATCHER ("x11", "wlroots", "kwin", "gnome" or "none") names one instead.
class FocusWatcherFactory {
public:
    // A started watcher, or null with none working here.
    static std::unique_ptr<IFocusWatcher> Start(IFocusWatcher::Handler onFocus);
};

} // namespace platform
