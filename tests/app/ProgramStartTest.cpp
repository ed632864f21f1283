// Starting the real program again and again on an X server that starts over whenever its last
// client leaves, as X servers do unless told otherwise, and on a Wayland compositor: every start
// reaches the display and shows its window.

#include "support/ProgramStart.h"
#include "support/SwayCompositor.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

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

// The first mapping of a graphics driver in the process (Mesa's EGL, its DRI driver, the LLVM
// it links), empty when none is mapped.
std::string MappedGraphicsDriver(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* driver : {"libEGL_mesa", "_dri.so", "libLLVM"})
            if (line.find(driver) != std::string::npos)
                return line;
    return "";
}

// Starts the program starts times with startOnce; empty when every start showed its window,
// else how many did not and what the first of them said.
std::string StartsWithoutWindow(int starts, const std::function<testsupport::ProgramStartResult()>& startOnce)
{
    int withoutWindow = 0;
    std::string firstFailure;
    for (int start = 0; start < starts; ++start) {
        const testsupport::ProgramStartResult result = startOnce();
        if (result.windowMapped)
            continue;
        ++withoutWindow;
        if (firstFailure.empty())
            firstFailure = "start " + std::to_string(start + 1) + ":\n" + result.output;
    }
    if (withoutWindow == 0)
        return "";
    return std::to_string(withoutWindow) + " of " + std::to_string(starts) +
           " starts without a window; the first:\n" + firstFailure;
}

TEST(ProgramStart, EveryStartOnAnXServerThatStartsOverWhenIdleMapsItsWindow)
{
    testsupport::XvfbDisplay xvfb(testsupport::XvfbDisplay::WhenIdle::StartOver);
    ASSERT_FALSE(xvfb.Name().empty());
    EXPECT_EQ(StartsWithoutWindow(200, [&xvfb] { return testsupport::StartUntilWindowMaps(xvfb.Name()); }), "");
}

TEST(ProgramStart, EveryStartOnAWaylandCompositorShowsItsWindow)
{
    testsupport::SwayCompositor sway;
    if (!sway.Running())
        GTEST_SKIP() << sway.Failure();
    const std::map<std::string, std::string> wayland = {{"WAYLAND_DISPLAY", sway.Socket()},
                                                        {"QT_QPA_PLATFORM", "wayland"}};
    EXPECT_EQ(StartsWithoutWindow(40, [&] {
                  return testsupport::StartUntilWindowShows(wayland, [&sway](pid_t pid) {
                      Json::Value tree;
                      return Json::Reader().parse(sway.Ipc("-t get_tree"), tree) && HasWindow(tree, pid, "QV742-CORE");
                  });
              }),
              "");
}

// Every window paints in software: where the compositor draws the frames, showing the window
// loads no graphics driver (some 45 MB resident, half the program's memory).
TEST(ProgramStart, ItsWindowShowsWithoutAGraphicsDriverWhereTheCompositorDrawsFrames)
{
    testsupport::SwayCompositor sway;
    if (!sway.Running())
        GTEST_SKIP() << sway.Failure();
    std::string driver;
    const testsupport::ProgramStartResult result = testsupport::StartUntilWindowShows(
        {{"WAYLAND_DISPLAY", sway.Socket()}, {"QT_QPA_PLATFORM", "wayland"}}, [&](pid_t pid) {
            Json::Value tree;
            if (!Json::Reader().parse(sway.Ipc("-t get_tree"), tree) || !HasWindow(tree, pid, "QV742-CORE"))
                return false;
            driver = MappedGraphicsDriver(pid);
            return true;
        });
    ASSERT_TRUE(result.windowMapped) << result.output;
    EXPECT_EQ(driver, "");
}

} // namespace
