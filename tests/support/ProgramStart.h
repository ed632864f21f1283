#pragma once

// One start of the program as a user or a script makes it: fresh home and XDG folders, then the
// desktop is asked again and again until the program's window shows; on X each time on a short
// connection of its own (as xwininfo or xdotool would), until the window is viewable. The program is
// killed at once then; a start that ends before is a start without a window.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct ProgramStartResult {
    bool windowMapped = false;
    std::chrono::steady_clock::duration sinceFork{};
    std::string output; // the program's standard output and error, and how a start without a window ended
};

// True when a viewable top-level window of that name is on the display now; false as well when
// the display does not answer this time (a server starting over drops new connections).
inline bool ViewableWindowNamed(const std::string& display, const std::string& name)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool found = false;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            const int count = xcb_query_tree_children_length(tree);
            std::vector<xcb_get_window_attributes_cookie_t> states;
            std::vector<xcb_get_property_cookie_t> names;
            for (int i = 0; i < count; ++i) {
                states.push_back(xcb_get_window_attributes(connection, children[i]));
                names.push_back(xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64));
            }
            for (int i = 0; i < count; ++i) {
                auto* state = xcb_get_window_attributes_reply(connection, states[i], nullptr);
                auto* title = xcb_get_property_reply(connection, names[i], nullptr);
                const bool viewable = state && state->map_state == XCB_MAP_STATE_VIEWABLE;
                const bool named = title && xcb_get_property_value_length(title) == static_cast<int>(name.size()) &&
                                   std::memcmp(xcb_get_property_value(title), name.data(), name.size()) == 0;
                found = found || (viewable && named);
                std::free(state);
                std::free(title);
            }
            std::free(tree);
        }
    }
    xcb_disconnect(connection);
    return found;
}

// Starts qv742-core with fresh folders (and the changes given) and asks windowShown, with the
// program's process id, until it says the window is there or deadline passes.
inline ProgramStartResult StartUntilWindowShows(const std::map<std::string, std::string>& changes,
                                                const std::function<bool(pid_t)>& windowShown,
                                                std::chrono::steady_clock::duration deadline = std::chrono::seconds(30))
{
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    TempFolder dir;
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    // A session bus of its own is not needed; without one, no bus is started for the program.
    std::map<std::string, std::string> environment = {{"DISPLAY", ""},
                                                      {"HOME", dir / "home"},
                                                      {"XDG_RUNTIME_DIR", dir / "run"},
                                                      {"XDG_DATA_HOME", dir / "data"},
                                                      {"XDG_CONFIG_HOME", dir / "config"},
                                                      {"XDG_STATE_HOME", dir / "state"},
                                                      {"XDG_CACHE_HOME", dir / "cache"},
                                                      {"QT_QPA_PLATFORM", ""},
                                                      {"WAYLAND_DISPLAY", ""},
                                                      {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    for (const auto& [name, value] : changes)
        environment[name] = value;

    ProgramStartResult result;
    const auto forked = Clock::now();
    ProgramRun run(dir.Path(), environment);
    for (const auto until = forked + deadline; Clock::now() < until && run.Running();) {
        if (windowShown(run.Pid())) {
            result.sinceFork = Clock::now() - forked;
            result.windowMapped = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (result.windowMapped)
        ::kill(run.Pid(), SIGKILL);
    const std::optional<int> status = run.WaitForEnd();
    result.output = run.Output();
    if (!result.windowMapped) {
        result.output += !status                ? "(no window within the deadline; killed)\n"
                         : WIFSIGNALED(*status) ? "(ended by signal " + std::to_string(WTERMSIG(*status)) + ")\n"
                                                : "(ended with " + std::to_string(WEXITSTATUS(*status)) + ")\n";
    }
    return result;
}

// Starts qv742-core on the X display and waits up to deadline for its window.
inline ProgramStartResult StartUntilWindowMaps(const std::string& display,
                                               std::map<std::string, std::string> changes = {},
                                               std::chrono::steady_clock::duration deadline = std::chrono::seconds(30))
{
    changes.emplace("DISPLAY", display);
    return StartUntilWindowShows(
        changes, [&display](pid_t) { return ViewableWindowNamed(display, "QV742-CORE"); }, deadline);
}

} // namespace testsupport
