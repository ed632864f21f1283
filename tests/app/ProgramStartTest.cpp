// Starting the real program again and again on an X server that starts over whenever its last
// client leaves, as X servers do unless told otherwise, and on a Wayland compositor: every start
// reaches the display and shows its window.

#include "support/ProgramStart.h"
#include "support/SwayCompositor.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace {

// True when the compositor's tree holds a window of that process with that title.
bool HasWindow(const Json::Value& node, pid_t pid, const std::string& title)
{
    if (node["pid"].asInt() == pid && node["name"].asString() == title)
        return true;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const Json::Value& child : node[children])
            if (HasWindow(child, pid, title))
                return true;
    return false;
}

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

TEST(ProgramStart, EveryStartOnAWaylandCompositorShowsItsWindow)
{
    testsupport::SwayCompositor sway;
    if (!sway.Running())
        GTEST_SKIP() << sway.Failure();
    constexpr int kStarts = 40;
    int withoutWindow = 0;
    std::string firstFailure;
    for (int start = 0; start < kStarts; ++start) {
        const testsupport::ProgramStartResult result = testsupport::StartUntilWindowShows(
            {{"WAYLAND_DISPLAY", sway.Socket()}, {"QT_QPA_PLATFORM", "wayland"}}, [&sway](pid_t pid) {
                Json::Value tree;
                return Json::Reader().parse(sway.Ipc("-t get_tree"), tree) && HasWindow(tree, pid, "QV742-CORE");
            });
        if (result.windowMapped)
            continue;
        ++withoutWindow;
        if (firstFailure.empty())
            firstFailure = "start " + std::to_string(start + 1) + ":\n" + result.output;
    }
    EXPECT_EQ(withoutWindow, 0) << "of " << kStarts << " starts; the first without a window:\n" << firstFailure;
}

} // namespace
