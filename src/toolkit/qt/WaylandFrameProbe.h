#pragma once

struct wl_display;

// Asks a Wayland compositor whether it draws the frames of the windows that leave the choice to
// it, as Qt's do: a toplevel that is never shown is given a decoration object without a
// preferred mode, and the mode the compositor then configures is the answer. A compositor
// without the decoration protocol (GNOME's, Weston) leaves every frame to the client.
class CWaylandFrameProbe {
public:
    // True when the compositor on display (a connection of the caller's, left open) answers
    // server-side; false when it wants the client's frames or cannot say.
    static bool CompositorDrawsFrames(wl_display* display);
};
