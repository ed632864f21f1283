// bench-deps: qv742_profile
// Profiles that follow the focus, per desktop backend (X11 under Xvfb with Openbox; KWin's
// script stood in for on a private session bus by tests/fake_desktop_shell; Sway headless): the
// time from asking the desktop to focus a window (xdotool, busctl, swaymsg) to the mouse's list
// file naming the window's linked profile, median and worst over 50 changes; then
// the watcher thread's wake-ups (voluntary context switches) over an idle minute without any
// focus change.
//
//   bench_focus_switch [changes] [idle-seconds]    (default 50 60)

#include "profile/JsonFile.h"
#include "support/PrivateBus.h"
#include "support/ProgramRun.h"
#include "support/SwayCompositor.h"
#include "support/TempFolder.h"
#include "support/XvfbDisplay.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::ProgramRun;

struct Desktop {
    const char* name;
    const char* threadName; // the watcher thread's name
    std::map<std::string, std::string> variables;
    std::function<void(const std::string& appId)> focus;
};

class Rig {
public:
    Rig()
    {
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
    }

    std::map<std::string, std::string> Environment(const Desktop& desktop)
    {
        std::map<std::string, std::string> variables = {
            {"XDG_RUNTIME_DIR", dir / "run"},   {"XDG_DATA_HOME", dir / "data"},
            {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_STATE_HOME", dir / "state"},
            {"QV742_SIM", "mouse"}};
        for (const auto& [name, value] : desktop.variables)
            variables[name] = value;
        return variables;
    }

    int Run(const Desktop& desktop, std::vector<std::string> args)
    {
        ProgramRun run(dir.Path(), Environment(desktop), args, "run.txt");
        std::optional<int> status = run.WaitForEnd();
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    std::string Selected()
    {
        Json::Value list = JsonFile().ReadJsonDocument(dir / "data/QV742-CORE/mouse/ProfileList.ini");
        return list["profilelist"][list["profileselect"].asInt()]["profilename"].asString();
    }

    testsupport::TempFolder dir;
};

long VoluntarySwitches(pid_t pid, const std::string& threadName)
{
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != threadName)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                return std::atol(line.c_str() + 24);
        }
    }
    return -1;
}

void Measure(Desktop desktop, int changes, int idleSeconds)
{
    Rig rig;
    ProgramRun program(rig.dir.Path(), rig.Environment(desktop));
    for (auto until = Clock::now() + std::chrono::seconds(60);
         Clock::now() < until && rig.Run(desktop, {"qv742-ctl", "list"}) != 0;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string exported = rig.dir / "Game.json";
    for (std::vector<std::string> command : std::vector<std::vector<std::string>> {
             {"qv742-ctl", "profile", "export", exported}, {"qv742-ctl", "profile", "import", exported},
             {"qv742-ctl", "profile", "link", "Game", "qv742.bench.game"},
             {"qv742-ctl", "profile", "default", "Profile1"}})
        rig.Run(desktop, command);
    std::vector<std::unique_ptr<ProgramRun>> windows;
    for (const char* id : {"qv742.bench.game", "qv742.bench.work"})
        windows.push_back(std::make_unique<ProgramRun>(rig.dir.Path(), rig.Environment(desktop),
                                                       std::vector<std::string> {"tests/focus_client", id},
                                                       std::string(id) + ".txt"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> times;
    int missed = 0;
    for (int i = 0; i < changes; ++i) {
        const bool game = i % 2 == 0;
        const std::string expected = game ? "Game" : "Profile1";
        const auto start = Clock::now();
        desktop.focus(game ? "qv742.bench.game" : "qv742.bench.work");
        while (rig.Selected() != expected && Clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (rig.Selected() != expected)
            ++missed;
        else
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("%s: no change reached the profile (%d missed)\n", desktop.name, missed);
        return;
    }
    std::printf("%s: focus request to profile written, %zu changes: median %.1f ms, worst %.1f ms, %d missed\n",
                desktop.name, times.size(), times[times.size() / 2], times.back(), missed);
    const long before = VoluntarySwitches(program.Pid(), desktop.threadName);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const long after = VoluntarySwitches(program.Pid(), desktop.threadName);
    std::printf("%s: watcher thread wake-ups over %d s idle: %ld\n", desktop.name, idleSeconds, after - before);
    ::kill(program.Pid(), SIGTERM);
    program.WaitForEnd();
}

} // namespace

int main(int argc, char** argv)
{
    const int changes = argc > 1 ? std::atoi(argv[1]) : 50;
    const int idle = argc > 2 ? std::atoi(argv[2]) : 60;
    {
        testsupport::XvfbDisplay xvfb;
        Desktop x11 {"x11", "x11 focus", {{"DISPLAY", xvfb.Name()}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}}, {}};
        testsupport::TempFolder scratch;
        ProgramRun openbox(scratch.Path(), x11.variables, {"openbox"}, "openbox.txt");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        x11.focus = [&](const std::string& id) {
            const std::string command = "DISPLAY=" + xvfb.Name() + " xdotool search --class '" + id +
                                        "' windowactivate >/dev/null 2>&1";
            std::system(command.c_str());
        };
        Measure(x11, changes, idle);
    }
    {
        // The same calls KWin's script and GNOME's extension make; busctl's start is in the time.
        testsupport::TempFolder scratch;
        testsupport::PrivateBus bus(scratch.Path(), "session");
        Desktop kwin {"kwin (stand-in shell)", "desktop focus",
                      {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""},
                       {"QT_QPA_PLATFORM", "offscreen"}},
                      {}};
        ProgramRun shell(scratch.Path(), kwin.variables, {"tests/fake_desktop_shell", "org.kde.KWin"}, "shell.txt");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kwin.focus = [&](const std::string& id) {
            const std::string command = "DBUS_SESSION_BUS_ADDRESS=" + bus.Address() +
                                        " busctl --user call -- org.kde.KWin /org/qv742/Test org.qv742.Test.Desktop"
                                        " Activate ssss '" + id + "' '' '' bench >/dev/null 2>&1";
            std::system(command.c_str());
        };
        Measure(kwin, changes, idle);
    }
    testsupport::SwayCompositor sway;
    if (!sway.Running()) {
        std::printf("wlroots: %s\n", sway.Failure().c_str());
        return 0;
    }
    Desktop wlroots {"wlroots", "wlroots focus",
                     {{"WAYLAND_DISPLAY", sway.Socket()}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}},
                     [&](const std::string& id) { sway.Ipc("'[app_id=\"" + id + "\"] focus'"); }};
    Measure(wlroots, changes, idle);
    return 0;
}
