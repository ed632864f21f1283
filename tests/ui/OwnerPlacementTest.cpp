// A window opened from another one sits over the main window and never past its edges.

#include "ui/OwnerPlacement.h"

#include <gtest/gtest.h>

namespace {

// Edges count as inside, so a rectangle touching the screen's right edge at 1366 passes.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

TEST(OwnerPlacement, CentresOnTheMainWindowNoLargerThanItAndOnTheScreen)
{
    const RECT screen{0, 0, 1366, 768};
    struct Case {
        const char* what;
        int width, height;
        RECT main;
        RECT expected;
    };
    // For the smaller window on the 1000×640 main window, left is 183 + (1000 − 800)/2 = 283 and
    // top is 64 + (640 − 572)/2 = 98. When the main window hangs over the right edge, centring
    // would end at 1600, so the window moves back to 1366 − 800 = 566. A main window above the
    // screen gives top −166, which is clamped to 0.
    const Case cases[] = {
        {"smaller: centred", 800, 572, {183, 64, 1183, 704}, {283, 98, 1083, 670}},
        {"larger: the main window's size", 1200, 858, {183, 64, 1183, 704}, {183, 64, 1183, 704}},
        {"main hanging over the right edge: back on the screen", 800, 572, {700, 64, 1700, 704}, {566, 98, 1366, 670}},
        {"main above the top: back on the screen", 800, 572, {183, -200, 1183, 440}, {283, 0, 1083, 572}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT rc = OwnerPlacement::CentredWithin(c.width, c.height, c.main, screen);
        EXPECT_EQ(rc.left, c.expected.left);
        EXPECT_EQ(rc.top, c.expected.top);
        EXPECT_EQ(rc.right, c.expected.right);
        EXPECT_EQ(rc.bottom, c.expected.bottom);
        EXPECT_TRUE(Inside(rc, screen));
    }
}

} // namespace
