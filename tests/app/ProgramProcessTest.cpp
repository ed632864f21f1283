// The real program as a process: how it ends when asked to by a signal, and how a start
// without a usable display ends.

#include "platform/MessageBus.h"
#include "profile/JsonFile.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ProgramRun;
namespace fs = std::filesystem;

// Deadlines only keep a broken run from hanging the suite; they are far above what a run needs.
constexpr auto kStartDeadline = std::chrono::seconds(60);

// Waits until ready() answers true or the program ended; false at the deadline.
template <typename Ready>
bool WaitUntil(ProgramRun& run, Ready ready, Clock::duration deadline = kStartDeadline)
{
    for (auto until = Clock::now() + deadline; Clock::now() < until && run.Running();) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// The mouse's current profile file, from its profile list; empty while there is none.
std::string CurrentMouseProfile(const std::string& userFolder)
{
    JsonFile json;
    Json::Value list = json.ReadJsonDocument(userFolder + "/mouse/ProfileList.ini");
    if (!list.isObject() || !list["profilelist"].isArray() || list["profilelist"].empty() ||
        !list["profileselect"].isInt())
        return {};
    int select = std::clamp(list["profileselect"].asInt(), 0, int(list["profilelist"].size()) - 1);
    const Json::Value& entry = list["profilelist"][select];
    if (!entry.isObject() || !entry["profileUUID"].isString())
        return {};
    std::string path = userFolder + "/mouse/" + entry["profileUUID"].asString() + ".Json";
    return fs::exists(path) ? path : std::string();
}

// A simulated mouse on Qt's offscreen platform, with every folder of its own below dir.
std::map<std::string, std::string> OffscreenMouseEnvironment(const testsupport::TempFolder& dir, const std::string& runtime)
{
    return {{"XDG_RUNTIME_DIR", runtime},
            {"XDG_DATA_HOME", dir / "data"},
            {"XDG_CONFIG_HOME", dir / "config"},
            {"XDG_STATE_HOME", dir / "state"},
            {"QV742_SIM", "mouse"},
            {"QT_QPA_PLATFORM", "offscreen"}};
}

TEST(ProgramProcess, SigtermRunsTheNormalShutdownEndsWithZeroAndLeavesTheProfileWhole)
{
    testsupport::TempFolder dir;
    const std::string runtime = dir / "run";
    const std::string userFolder = dir / "data/QV742-CORE";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ProgramRun run(dir.Path(), OffscreenMouseEnvironment(dir, runtime));
    ASSERT_GT(run.Pid(), 0);
    platform::MessageBus bus(runtime + "/QV742-CORE");
    ASSERT_TRUE(WaitUntil(run, [&] {
        auto names = bus.Endpoints();
        return std::find(names.begin(), names.end(), "QV742-CORE") != names.end();
    })) << run.Output();
    std::string profile;
    ASSERT_TRUE(WaitUntil(run, [&] { return !(profile = CurrentMouseProfile(userFolder)).empty(); }))
        << run.Output();

    // A change the user makes on the page is stored before the signal comes.
    const std::string before = testsupport::ReadFileBytes(profile);
    platform::BusFrame change;
    change.message = "QV742-SIM-CONTROL";
    change.wParam = 6; // a user action played on a control
    change.hasData = true;
    ASSERT_TRUE(WaitUntil(run, [&] {
        for (int value : {10, 70}) {
            change.data = "value DPI_slider_1 " + std::to_string(value);
            bus.Send("QV742-CORE", change);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return testsupport::ReadFileBytes(profile) != before;
    })) << run.Output();

    ASSERT_EQ(::kill(run.Pid(), SIGTERM), 0);
    std::optional<int> status = run.WaitForEnd();
    ASSERT_TRUE(status) << "still running after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(fs::exists(runtime + "/QV742-CORE/QV742-CORE.sock")) << "the bus socket file is removed";

    JsonFile json;
    Json::Value stored = json.ReadJsonDocument(profile);
    EXPECT_TRUE(stored.isObject()) << "the profile parses";
    EXPECT_NE(testsupport::ReadFileBytes(profile), before) << "the change is on disk";
    EXPECT_EQ(CurrentMouseProfile(userFolder), profile) << "the profile is still listed";
}

// A user folder set as a hostile user would: "main.ini" a pipe in one run, a background that
// names a pipe in the other. Neither start waits on the pipe, and a termination request ends
// the process at whatever stage of the start it comes (with 0 once main has begun).
TEST(ProgramProcess, PipesForFilesHangNoStartAndASignalEndsEveryStageOfIt)
{
    const struct {
        const char* what;
        std::function<void(const std::string& userFolder)> make;
    } kFolders[] = {
        {"main.ini a pipe", [](const std::string& user) { ASSERT_EQ(mkfifo((user + "/main.ini").c_str(), 0600), 0); }},
        {"background a pipe",
         [](const std::string& user) {
             ASSERT_EQ(mkfifo((user + "/picture.png").c_str(), 0600), 0);
             testsupport::WriteFileBytes(user + "/main.ini", "[SKINIMAGE]\nFLAGS=1\nIMAGE=" + user + "/picture.png\n");
         }},
    };
    for (const auto& folder : kFolders) {
        for (int delayMs : {-1, 0, 30, 120, 400}) {
            SCOPED_TRACE(std::string(folder.what) + ", signal after " + std::to_string(delayMs) + " ms");
            testsupport::TempFolder dir;
            const std::string runtime = dir / "run";
            fs::create_directories(runtime);
            fs::permissions(runtime, fs::perms::owner_all);
            fs::create_directories(dir / "data/QV742-CORE");
            folder.make(dir / "data/QV742-CORE");
            ProgramRun run(dir.Path(), OffscreenMouseEnvironment(dir, runtime));
            ASSERT_GT(run.Pid(), 0);
            if (delayMs < 0) {
                // Up and answering: the window's start went past the pipe.
                platform::MessageBus bus(runtime + "/QV742-CORE");
                EXPECT_TRUE(WaitUntil(run, [&] {
                    auto names = bus.Endpoints();
                    return std::find(names.begin(), names.end(), "QV742-CORE") != names.end();
                })) << run.Output();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            }
            ASSERT_EQ(::kill(run.Pid(), SIGTERM), 0);
            std::optional<int> status = run.WaitForEnd(std::chrono::seconds(10));
            ASSERT_TRUE(status) << "still running after SIGTERM\n" << run.Output();
            // Before main runs (the loader still at work) the signal's own action ends it.
            if (WIFSIGNALED(*status)) {
                EXPECT_EQ(WTERMSIG(*status), SIGTERM);
                continue;
            }
            ASSERT_TRUE(WIFEXITED(*status));
            EXPECT_EQ(WEXITSTATUS(*status), 0);
        }
    }
}

// The runtime folder made first by someone else (here: open to everyone): the program says so
// and starts nothing that writes.
TEST(ProgramProcess, ARuntimeFolderNotTheUsersAloneStartsNothing)
{
    testsupport::TempFolder dir;
    fs::create_directories(dir / "run/QV742-CORE");
    fs::permissions(dir / "run", fs::perms::owner_all);
    fs::permissions(dir / "run/QV742-CORE", fs::perms::all);
    ProgramRun run(dir.Path(), {{"XDG_RUNTIME_DIR", dir / "run"},
                                {"XDG_DATA_HOME", dir / "data"},
                                {"XDG_CONFIG_HOME", dir / "config"},
                                {"XDG_STATE_HOME", dir / "state"},
                                {"QV742_SIM", "mouse"},
                                {"QT_QPA_PLATFORM", "offscreen"}});
    std::optional<int> status = run.WaitForEnd();
    ASSERT_TRUE(status) << "still running";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_NE(run.Output().find("is not yours alone"), std::string::npos) << run.Output();
    EXPECT_TRUE(fs::is_empty(dir / "run/QV742-CORE")) << "no lock, no bus socket";
    EXPECT_FALSE(fs::exists(dir / "data")) << "no user file is written";
    EXPECT_FALSE(fs::exists(dir / "config"));
}

TEST(ProgramProcess, AStartThatCannotReachItsDisplayEndsWithTheMessageAndZero)
{
    // No display answers on these names in the test's own runtime folder.
    const std::string noX = ":873";
    ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X873"));
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
    } kCases[] = {
        {"X display that is not there", {{"DISPLAY", noX}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}}},
        {"xcb chosen, no X", {{"DISPLAY", noX}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}}},
        {"Wayland compositor that is not there",
         {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", "wayland-nothing-here"}}},
        {"wayland chosen, no compositor",
         {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-nothing-here"}}},
        {"a list of platforms, none there",
         {{"DISPLAY", noX}, {"QT_QPA_PLATFORM", "wayland;xcb"}, {"WAYLAND_DISPLAY", "wayland-nothing-here"}}},
        {"a platform Qt does not have", {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "no-such-platform"}}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        testsupport::TempFolder dir;
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        std::map<std::string, std::string> environment = entry.environment;
        environment["XDG_RUNTIME_DIR"] = dir / "run";
        environment["XDG_DATA_HOME"] = dir / "data";
        environment["XDG_CONFIG_HOME"] = dir / "config";
        ProgramRun run(dir.Path(), environment);
        std::optional<int> status = run.WaitForEnd();
        ASSERT_TRUE(status) << "still running";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << run.Output();
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_NE(run.Output().find("no display"), std::string::npos) << run.Output();
    }
}

// The tray as a desktop sees it, on a private X server and session bus: where a StatusNotifier
// watcher serves, the program's icon registers with it as an item; where none does, the icon
// docks in the X11 tray.
TEST(ProgramProcess, TheTrayIconGoesToTheStatusNotifierWatcherOrElseToTheX11Tray)
{
    testsupport::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.Name().empty());
    for (const char* tray : {"sni", "xembed"}) {
        SCOPED_TRACE(tray);
        testsupport::TempFolder dir;
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        const std::string address = "unix:path=" + dir / "bus";
        ProgramRun bus(dir.Path(), {}, {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address},
                       "dbus-daemon.txt");
        ASSERT_TRUE(WaitUntil(bus, [&] { return fs::exists(dir / "bus"); })) << bus.Output();
        const std::map<std::string, std::string> desktop = {
            {"DISPLAY", xvfb.Name()}, {"DBUS_SESSION_BUS_ADDRESS", address}, {"XDG_CURRENT_DESKTOP", ""}};
        ProgramRun host(dir.Path(), desktop, {"tests/tray_host", tray}, "tray_host.txt");
        ASSERT_TRUE(WaitUntil(host, [&] { return host.Output().find("ready") != std::string::npos; }))
            << xvfb.Name() << " " << host.Output();

        std::map<std::string, std::string> environment = desktop;
        environment.insert({{"XDG_RUNTIME_DIR", dir / "run"},
                            {"XDG_DATA_HOME", dir / "data"},
                            {"XDG_CONFIG_HOME", dir / "config"},
                            {"XDG_STATE_HOME", dir / "state"},
                            {"QV742_SIM", "mouse"},
                            {"QT_QPA_PLATFORM", "xcb"}});
        ProgramRun run(dir.Path(), environment);
        const std::string expected = std::string(tray) == "sni" ? "item " : "dock ";
        EXPECT_TRUE(WaitUntil(run, [&] { return host.Output().find(expected) != std::string::npos; }))
            << xvfb.Name() << " " << host.Output() << run.Output();
    }
}

} // namespace
