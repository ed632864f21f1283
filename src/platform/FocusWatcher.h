#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The application of a window that has the desktop's focus, by the names a profile link may use.
struct FocusedApplication {
    std::string appId;      // the Wayland app id, or the class of X11's WM_CLASS
    std::string instance;   // the instance of WM_CLASS (X11 only)
    std::string executable; // the file name of the process's program, when its id is known
    std::string title;
    int pid = 0;            // 0 when the desktop does not say

    // Every name a link may match, most specific first, without empty ones or repeats.
    std::vector<std::string> Identifiers() const;
    // The same application's window (a new title is no new focus).
    bool operator==(const FocusedApplication& other) const;
};

// Follows which application has the desktop's focus. A backend speaks to one kind of desktop;
// FocusWatcherFactory picks the one that works in this session.
class IFocusWatcher {
public:
    using Handler = std::function<void(const FocusedApplication& app)>;
    virtual ~IFocusWatcher() = default;

    // Starts following; the handler runs on the watcher's own thread at every focus change
    // (and once with the window that has the focus now). False when the desktop cannot be
    // reached or offers no way to follow the focus.
    virtual bool Start(Handler onFocus) = 0;
    virtual void Stop() = 0;
    // A short name of the backend: "x11", "wlroots", "kwin", "gnome".
    virtual const char* Name() const = 0;
    // The applications of the windows the watcher has seen, when the desktop tells them.
    virtual std::vector<FocusedApplication> KnownWindows() const { return {}; }
};

} // namespace platform
