#pragma once

#include "toolkit/UIDefs.h"

// Where a window opened from another one goes: over the program's main window (the first owner
// up the chain without an owner of its own), centred on it, no larger than it, and on the screen.
class OwnerPlacement {
public:
    // The owner at the top of owner's chain; owner itself when it has none.
    static HWND MainOwnerOf(HWND owner);
    // A width x height window centred on main, shrunk to main's size when larger and moved
    // inside screen when main hangs over the screen's edge.
    static RECT CentredWithin(int width, int height, const RECT& main, const RECT& screen);
};
