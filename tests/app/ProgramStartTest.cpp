// Starting the real program again and again on an X server that starts over whenever its last
// client leaves, as X servers do unless told otherwise: every start reaches the display and maps
// its window.

#include "support/ProgramStart.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramStart, EveryStartOnAnXServerThatStartsOverWhenIdleMapsItsWindow)
{
    testsupport::XvfbDisplay xvfb(testsupport::XvfbDisplay::WhenIdle::StartOver);
    ASSERT_FALSE(xvfb.Name().empty());
    constexpr int kStarts = 200;
    int withoutWindow = 0;
    std::string firstFailure;
    for (int start = 0; start < kStarts; ++start) {
        const testsupport::ProgramStartResult result = testsupport::StartUntilWindowMaps(xvfb.Name());
        if (result.windowMapped)
            continue;
        ++withoutWindow;
        if (firstFailure.empty())
            firstFailure = "start " + std::to_string(start + 1) + ":\n" + result.output;
    }
    EXPECT_EQ(withoutWindow, 0) << "of " << kStarts << " starts; the first without a window:\n" << firstFailure;
}

} // namespace
