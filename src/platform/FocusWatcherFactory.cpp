/*
 * Tries focus-watcher backends in a chosen order and returns the first whose Start succeeds. A
 * QV742_FOCUS_WATCHER value naming a backend tries that one alone. Any other non-empty value, such
 * as "none", leaves the list empty, so null is returned. When the variable is unset,
 * WAYLAND_DISPLAY picks wlroots, or else DISPLAY picks X11, and KWin then GNOME follow in every
 * case.
 */
#include "platform/FocusWatcherFactory.h"

#include "platform/dbus/GnomeFocusWatcher.h"
#include "platform/dbus/KWinFocusWatcher.h"
#include "platform/wayland/WlrFocusWatcher.h"
#include "platform/x11/X11FocusWatcher.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace platform {

namespace {

// An unset variable reads as empty, so unset and set-but-empty are treated the same.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

using Maker = std::function<std::unique_ptr<IFocusWatcher>()>;

} // namespace

std::unique_ptr<IFocusWatcher> FocusWatcherFactory::Start(IFocusWatcher::Handler onFocus)
{
    const Maker wlroots = [] { return std::make_unique<WlrFocusWatcher>(); };
    const Maker x11 = [] { return std::make_unique<X11FocusWatcher>(); };
    const Maker kwin = [] { return std::make_unique<KWinFocusWatcher>(); };
    const Maker gnome = [] { return std::make_unique<GnomeFocusWatcher>(); };
    const std::string chosen = Environment("QV742_FOCUS_WATCHER");
    std::vector<Maker> candidates;
    if (chosen == "wlroots")
        candidates = {wlroots};
    else if (chosen == "x11")
        candidates = {x11};
    else if (chosen == "kwin")
        candidates = {kwin};
    else if (chosen == "gnome")
        candidates = {gnome};
    else if (chosen.empty() && !Environment("WAYLAND_DISPLAY").empty())
        candidates = {wlroots}; // X11's active window there would know the X clients only
    else if (chosen.empty() && !Environment("DISPLAY").empty())
        candidates = {x11};
    // KWin and GNOME Shell are found on the session bus, whatever the display says.
    if (chosen.empty())
        candidates.insert(candidates.end(), {kwin, gnome});
    // Each backend is built only when its turn comes, and one whose Start fails is destroyed
    // before the next is tried. Under Wayland, if wlroots fails, KWin is tried and then GNOME.
    for (const Maker& make : candidates) {
        std::unique_ptr<IFocusWatcher> watcher = make();
        if (watcher->Start(onFocus))
            return watcher;
    }
    return nullptr;
}

} // namespace platform
