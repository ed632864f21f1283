// The program following the desktop's focus with linked profiles, on real desktops started by
// each test: X11 (Xvfb with Openbox) and a wlroots compositor (Sway, headless). Two windows with
// known application identifiers take the focus in turn; the mouse's profile list file and the
// simulated mouse's memory must follow, also after the window manager or shell restarts. KWin
// (virtual) and GNOME Shell (headless) run for real where installed; beside them, a program on
// a private session bus stands in for each shell and makes the calls their script and extension
// make, shell restarts and refused callers included.

#include "profile/JsonFile.h"
#include "sim/SimulatedDevices.h"
#include "support/PrivateBus.h"
#include "support/ProgramRun.h"
#include "support/GnomeShellCompositor.h"
#include "support/KWinCompositor.h"
#include "support/SwayCompositor.h"
#include "support/TempFolder.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::ProgramRun;

// Only keeps a broken run from hanging the suite; far above what a run needs.
constexpr auto kDeadline = std::chrono::seconds(60);

bool WaitFor(const std::function<bool()>& ready, Clock::duration deadline = kDeadline)
{
    for (auto until = Clock::now() + deadline; Clock::now() < until;) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

class FocusFollow : public testing::Test {
protected:
    FocusFollow()
    {
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
    }

    std::map<std::string, std::string> Environment()
    {
        std::map<std::string, std::string> variables = {
            {"XDG_RUNTIME_DIR", dir / "run"},   {"XDG_DATA_HOME", dir / "data"},
            {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_STATE_HOME", dir / "state"},
            {"QV742_SIM", "mouse"}};
        for (const auto& [name, value] : desktop)
            variables[name] = value;
        return variables;
    }

    int Ctl(std::vector<std::string> args, std::string& output)
    {
        args.insert(args.begin(), "qv742-ctl");
        ProgramRun run(dir.Path(), Environment(), args, "ctl-output.txt");
        std::optional<int> status = run.WaitForEnd();
        output = run.Output();
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    // Starts the program and gives it two profiles: "Profile1" (stage 1 at 1600 DPI, the
    // default for every application) and "Game" (800 DPI) linked to "qv742.test.game".
    void StartProgram(const std::string& expectedWatcher)
    {
        program = std::make_unique<ProgramRun>(dir.Path(), Environment());
        std::string output;
        ASSERT_TRUE(WaitFor([&] { return Ctl({"list"}, output) == 0 && output.find("mouse  wired") != std::string::npos; }))
            << output << program->Output();
        ASSERT_EQ(Ctl({"profile", "links"}, output), 0) << output;
        ASSERT_NE(output.find("focus watcher " + expectedWatcher), std::string::npos) << output;
        const std::string exported = dir / "Game.json";
        for (std::vector<std::string> command : std::vector<std::vector<std::string>> {
                 {"set", "dpi", "1", "1600"}, {"profile", "export", exported}, {"profile", "import", exported},
                 {"profile", "select", "Game"}, {"set", "dpi", "1", "800"}, {"profile", "select", "Profile1"},
                 {"profile", "link", "Game", "qv742.test.game"}, {"profile", "default", "Profile1"}})
            ASSERT_EQ(Ctl(command, output), 0) << output;
    }

    // qv742-ctl watch, from before the windows open to the program's end.
    void StartWatching()
    {
        watch = std::make_unique<ProgramRun>(dir.Path(), Environment(),
                                             std::vector<std::string> {"qv742-ctl", "watch", "--json"}, "watch.txt");
    }

    // What the watch printed: the focus changes, the switches and the program's end, a line each.
    void ExpectWatched()
    {
        ASSERT_TRUE(watch);
        std::optional<int> status = watch->WaitForEnd();
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << watch->Output();
        const std::string output = watch->Output();
        for (const char* line : {R"("app_id":"qv742.test.work")", R"("app_id":"qv742.test.game")",
                                 R"("by":"focus","event":"profile","family":"mouse","index":2,"name":"Game")",
                                 R"({"event":"closing"})"})
            EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;
    }

    // bothShown (when given) tells when the desktop shows both windows: a window that shows later
    // takes the focus, so the first focus change waits for it.
    void OpenWindows(const std::function<bool()>& bothShown = {})
    {
        StartWatching();
        for (const char* id : {"qv742.test.game", "qv742.test.work"})
            windows.push_back(std::make_unique<ProgramRun>(dir.Path(), Environment(),
                                                           std::vector<std::string> {"tests/focus_client", id},
                                                           std::string(id) + ".txt"));
        if (bothShown)
            EXPECT_TRUE(WaitFor(bothShown)) << "the two windows did not show";
    }

    // The selected profile's name in the list file.
    std::string SelectedInListFile()
    {
        Json::Value list = JsonFile().ReadJsonDocument(dir / "data/QV742-CORE/mouse/ProfileList.ini");
        return list["profilelist"][list["profileselect"].asInt()]["profilename"].asString();
    }

    // Stage 1's DPI in the simulated mouse's memory (a copy of its flash file, read aside).
    int MouseStageOneDpi()
    {
        std::error_code error;
        fs::copy_file(dir / "state/QV742-CORE/simulated-devices.flash", dir / "copy.flash",
                      fs::copy_options::overwrite_existing, error);
        SimulatedDevices devices;
        if (error || devices.KeepFlashIn(dir / "copy.flash") != SimFlashFile::LoadResult::Loaded)
            return -1;
        const std::vector<uint8_t> region = devices.Mouse().Firmware().ProfileRegion();
        return ((region.at(16) | region.at(17) << 8) + 1) * 50;
    }

    // Focuses a window, then waits until the list file and the mouse have the profile.
    void ExpectFollows(const std::function<void()>& focus, const std::string& profile, int dpi)
    {
        focus();
        EXPECT_TRUE(WaitFor([&] { return SelectedInListFile() == profile && MouseStageOneDpi() == dpi; }))
            << "expected " << profile << " at " << dpi << " DPI; the list has " << SelectedInListFile()
            << ", the mouse " << MouseStageOneDpi() << "\n"
            << program->Output();
        // The program answers from its panel, which may take the choice a moment after the file.
        const std::string selected = "* " + std::string(profile == "Game" ? "2 Game" : "1 Profile1");
        std::string output;
        EXPECT_TRUE(WaitFor([&] { return Ctl({"profile", "list"}, output) == 0 && output.find(selected) != std::string::npos; }))
            << output;
    }

    void StopAll()
    {
        windows.clear();
        if (program)
            ::kill(program->Pid(), SIGTERM);
        if (program)
            program->WaitForEnd();
        program.reset();
    }

    // The game window, the work window and the game again take the focus through focusOn, with
    // restartDesktop (when given) run after the first; then the program ends and the watch must
    // have seen it all.
    void ExpectFollowsBackAndForth(const std::function<std::function<void()>(const std::string&)>& focusOn,
                                   const std::function<void()>& restartDesktop = {})
    {
        ExpectFollows(focusOn("qv742.test.game"), "Game", 800);
        if (restartDesktop)
            restartDesktop();
        ExpectFollows(focusOn("qv742.test.work"), "Profile1", 1600);
        ExpectFollows(focusOn("qv742.test.game"), "Game", 800);
        StopAll();
        ExpectWatched();
    }

    // A real Wayland shell with its own session bus; activate(id) gives the window of id the
    // focus once both windows show (true when it did).
    void FollowShell(const testsupport::PrivateShell& shell, const std::string& expectedWatcher,
                     const std::function<bool(const std::string&)>& activate)
    {
        desktop = {{"WAYLAND_DISPLAY", shell.Socket()}, {"DBUS_SESSION_BUS_ADDRESS", shell.BusAddress()},
                   {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}};
        StartProgram(expectedWatcher);
        if (HasFatalFailure())
            return StopAll();
        OpenWindows();
        ExpectFollowsBackAndForth([&activate](const std::string& id) -> std::function<void()> {
            return [&activate, id] { WaitFor([&] { return activate(id); }); };
        });
    }

    // A private session bus with a stand-in for the desktop shell that owns shellName.
    void StartFakeShell(const std::string& shellName)
    {
        bus = std::make_unique<testsupport::PrivateBus>(dir.Path(), "session");
        ASSERT_TRUE(bus->Ready());
        desktop = {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""},
                   {"QT_QPA_PLATFORM", "offscreen"}};
        RunFakeShell(shellName);
    }

    void RunFakeShell(const std::string& shellName)
    {
        shell = std::make_unique<ProgramRun>(dir.Path(), Environment(),
                                             std::vector<std::string> {"tests/fake_desktop_shell", shellName},
                                             "shell-" + std::to_string(++shellStarts) + ".txt");
        ASSERT_TRUE(WaitFor([&] { return shell->Output().find("ready") != std::string::npos; })) << shell->Output();
    }

    // The shell ends and a new one takes its name, as when the user restarts the desktop shell.
    void RestartFakeShell(const std::string& shellName)
    {
        ::kill(shell->Pid(), SIGTERM);
        shell->WaitForEnd();
        RunFakeShell(shellName);
    }

    // busctl's output of a method call on the session bus.
    std::string BusCall(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"busctl", "--user", "call", "--"});
        ProgramRun run(dir.Path(), Environment(), args, "busctl.txt");
        run.WaitForEnd();
        return run.Output();
    }

    // The stand-in shell reports a window of appId as the KWin script or the extension would.
    std::function<void()> ShellActivates(const std::string& shellName, const std::string& appId)
    {
        return [this, shellName, appId] {
            BusCall({shellName, "/org/qv742/Test", "org.qv742.Test.Desktop", "Activate", "ssss", appId, "", "", "a window"});
        };
    }

    // Focus reports that are not the shell's, or whose texts are unusable, are refused.
    void ExpectRefused(const std::string& shellName)
    {
        const std::string direct = BusCall({"org.qv742.Core", "/org/qv742/Core/Focus", "org.qv742.Core.Focus",
                                            "WindowActivated", "ssss", "qv742.test.game", "", "", ""});
        EXPECT_NE(direct.find("Access denied"), std::string::npos) << direct;
        BusCall({shellName, "/org/qv742/Test", "org.qv742.Test.Desktop", "Activate", "ssss", "qv742.test.game", "",
                 "-1", ""});
        EXPECT_NE(shell->Output().find("WindowActivated qv742.test.game: not an application"), std::string::npos)
            << shell->Output();
    }

    void FollowFakeShell(const std::string& shellName, const std::string& expectedWatcher)
    {
        StartFakeShell(shellName);
        if (HasFatalFailure())
            return;
        StartProgram(expectedWatcher);
        if (HasFatalFailure())
            return StopAll();
        StartWatching();
        ExpectFollows(ShellActivates(shellName, "qv742.test.game"), "Game", 800);
        RestartFakeShell(shellName);
        ExpectFollows(ShellActivates(shellName, "qv742.test.work"), "Profile1", 1600);
        ExpectRefused(shellName);
        ExpectFollows(ShellActivates(shellName, "qv742.test.game"), "Game", 800);
        StopAll();
        ExpectWatched();
    }

    testsupport::TempFolder dir;
    std::unique_ptr<testsupport::PrivateBus> bus;
    std::unique_ptr<ProgramRun> shell;
    int shellStarts = 0;
    std::map<std::string, std::string> desktop;
    std::unique_ptr<ProgramRun> program;
    std::vector<std::unique_ptr<ProgramRun>> windows;
    std::unique_ptr<ProgramRun> watch;
};

TEST_F(FocusFollow, X11WithOpenbox)
{
    testsupport::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.Name().empty());
    desktop = {{"DISPLAY", xvfb.Name()}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}};
    auto openbox = std::make_unique<ProgramRun>(dir.Path(), Environment(), std::vector<std::string> {"openbox"},
                                                "openbox.txt");
    auto managed = [&] {
        return WaitFor([&] {
            ProgramRun probe(dir.Path(), Environment(), {"xprop", "-root", "_NET_SUPPORTED"}, "xprop.txt");
            probe.WaitForEnd();
            return probe.Output().find("_NET_ACTIVE_WINDOW") != std::string::npos;
        });
    };
    ASSERT_TRUE(managed()) << openbox->Output();
    StartProgram("x11");
    if (HasFatalFailure())
        return StopAll();
    OpenWindows([&] {
        ProgramRun search(dir.Path(), Environment(), {"xdotool", "search", "--onlyvisible", "--class", "^qv742\\.test\\."},
                          "shown.txt");
        search.WaitForEnd();
        const std::string found = search.Output();
        return std::count(found.begin(), found.end(), '\n') >= 2;
    });
    auto activate = [&](const std::string& id) {
        return [this, id] {
            std::string found;
            WaitFor([&] {
                ProgramRun search(dir.Path(), Environment(), {"xdotool", "search", "--class", id}, "search.txt");
                search.WaitForEnd();
                found = search.Output();
                return !found.empty();
            });
            ProgramRun run(dir.Path(), Environment(), {"xdotool", "windowactivate", found.substr(0, found.find('\n'))},
                           "xdotool.txt");
            run.WaitForEnd();
        };
    };
    // The window manager ends and another takes the screen: the windows stay, focus goes on.
    auto restartWindowManager = [&] {
        ::kill(openbox->Pid(), SIGTERM);
        openbox->WaitForEnd();
        openbox = std::make_unique<ProgramRun>(dir.Path(), Environment(), std::vector<std::string> {"openbox"},
                                               "openbox-again.txt");
        EXPECT_TRUE(managed()) << openbox->Output();
    };
    ExpectFollowsBackAndForth(activate, restartWindowManager);
}

TEST_F(FocusFollow, SwayHeadless)
{
    testsupport::SwayCompositor sway;
    if (!sway.Running())
        GTEST_SKIP() << sway.Failure();
    desktop = {{"WAYLAND_DISPLAY", sway.Socket()}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}};
    StartProgram("wlroots");
    if (HasFatalFailure())
        return StopAll();
    OpenWindows([&sway] {
        const std::string tree = sway.Ipc("-t get_tree");
        return tree.find("\"qv742.test.game\"") != std::string::npos &&
               tree.find("\"qv742.test.work\"") != std::string::npos;
    });
    auto focus = [&](const std::string& id) {
        return [&sway, id] {
            WaitFor([&] { return sway.Ipc("'[app_id=\"" + id + "\"] focus'").find("\"success\": true") != std::string::npos; });
        };
    };
    ExpectFollowsBackAndForth(focus);
}

TEST_F(FocusFollow, KWinWaylandVirtual)
{
    testsupport::KWinCompositor kwin;
    if (!kwin.Running())
        GTEST_SKIP() << kwin.Failure();
    FollowShell(kwin, "kwin", [&](const std::string& id) { return kwin.Activate(id, "qv742.test.", 2); });
}

TEST_F(FocusFollow, GnomeShellHeadless)
{
    testsupport::GnomeShellCompositor gnome;
    if (!gnome.Running())
        GTEST_SKIP() << gnome.Failure();
    FollowShell(gnome, "gnome", [&](const std::string& id) { return gnome.Activate(id, "qv742.test.", 2); });
}

TEST_F(FocusFollow, KWinScriptOnSessionBus)
{
    FollowFakeShell("org.kde.KWin", "kwin");
    // What the restarted shell was asked: the script again, then its end.
    const std::string calls = shell ? shell->Output() : "";
    for (const std::string line : {"loadScript " + (fs::path(QV742_TEST_BINARY_DIR) / "kwin/qv742-focus.js").string() +
                                       " qv742-focus",
                                   std::string("run /Scripting/Script0")})
        EXPECT_NE(calls.find(line), std::string::npos) << line << " in\n" << calls;
    // Once before loading (a script an earlier run left), once at the end.
    const size_t unloaded = calls.rfind("unloadScript qv742-focus");
    EXPECT_TRUE(unloaded != std::string::npos && calls.find("unloadScript qv742-focus") < unloaded) << calls;
}

TEST_F(FocusFollow, GnomeShellExtensionOnSessionBus)
{
    FollowFakeShell("org.gnome.Shell", "gnome");
    EXPECT_NE((shell ? shell->Output() : "").find("GetExtensionInfo focus@qv742.org"), std::string::npos);
}

} // namespace
