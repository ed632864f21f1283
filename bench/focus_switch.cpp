// bench-deps: qv742_profile
// Profiles that follow the focus, per desktop backend (X11 under Xvfb with Openbox; KWin's
// script stood in for on a private session bus by tests/fake_desktop_shell; the real KWin,
// virtual, and the real GNOME Shell, headless, when installed; Sway headless),
// median and worst over 50 changes: the time from the desktop's own focus change (X11's
// _NET_ACTIVE_WINDOW seen by `xprop -spy`, Sway's focus event seen by `swaymsg -t subscribe`,
// KWin's script's call seen by `dbus-monitor`, the stand-in shell's call) to the program's
// "profile … by focus" line in `qv742-ctl watch`, which it prints once the device has been
// written; beside it the time from asking the
// desktop (xdotool, swaymsg, busctl: their start is in it). Then the watcher thread's wake-ups
// (voluntary context switches) over an idle minute without any focus change. Lines are read
// from pipes as they come; nothing polls.
//
//   bench_focus_switch [changes] [idle-seconds]    (default 50 60)

#include "support/GnomeShellCompositor.h"
#include "support/KWinCompositor.h"
#include "support/PrivateBus.h"
#include "support/ProgramRun.h"
#include "support/SwayCompositor.h"
#include "support/TempFolder.h"
#include "support/XvfbDisplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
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
    // A program printing a line holding focusSpyLine at each focus change of the desktop; none:
    // the request is the change.
    std::vector<std::string> focusSpy;
    std::string focusSpyLine;
};

// The lines a program prints, each with the time it came: its output file is a FIFO that a
// thread of the bench reads as the program writes.
class LineStream {
public:
    LineStream(const std::string& folder, const std::map<std::string, std::string>& variables,
               std::vector<std::string> args, const std::string& name)
    {
        const std::string path = folder + "/" + name;
        ::mkfifo(path.c_str(), 0600);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        m_run = std::make_unique<ProgramRun>(folder, variables, std::move(args), name);
        ::fcntl(fd, F_SETFL, 0);
        m_reader = std::thread([this, fd] { Read(fd); });
    }
    ~LineStream()
    {
        m_run.reset(); // the program ends, the pipe with it
        m_reader.join();
    }

    // When the next line holding text came; nullopt when none came by the deadline.
    std::optional<Clock::time_point> Next(const std::string& text, Clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            while (!m_lines.empty()) {
                auto [line, when] = m_lines.front();
                m_lines.pop_front();
                if (line.find(text) != std::string::npos)
                    return when;
            }
            if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_lines.empty())
                return std::nullopt;
        }
    }
    // Forgets the lines that came so far.
    void Drain()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    void Read(int fd)
    {
        std::string partial;
        char chunk[4096];
        for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
            const auto when = Clock::now();
            partial.append(chunk, static_cast<size_t>(got));
            std::lock_guard lock(m_mutex);
            for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
                m_lines.emplace_back(partial.substr(0, end), when);
            m_changed.notify_all();
        }
        ::close(fd);
    }

    std::unique_ptr<ProgramRun> m_run;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::string, Clock::time_point>> m_lines;
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* desktop, const char* what, std::vector<double> times, int missed)
{
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("%s: %s: no change reached the device (%d missed)\n", desktop, what, missed);
        return;
    }
    std::printf("%s: %s, %zu changes: median %.1f ms, worst %.1f ms, %d missed\n", desktop, what, times.size(),
                times[times.size() / 2], times.back(), missed);
}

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
    LineStream watch(rig.dir.Path(), rig.Environment(desktop), {"qv742-ctl", "watch", "--json"}, "watch.fifo");
    std::unique_ptr<LineStream> spy;
    if (!desktop.focusSpy.empty())
        spy = std::make_unique<LineStream>(rig.dir.Path(), rig.Environment(desktop), desktop.focusSpy, "spy.fifo");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Either window may have the focus after they open: the sequence starts from the work window.
    desktop.focus("qv742.bench.work");
    watch.Next("\"name\":\"Profile1\"", Clock::now() + std::chrono::seconds(5));
    std::vector<double> fromRequest;
    std::vector<double> fromFocus;
    int missed = 0;
    for (int i = 0; i < changes; ++i) {
        const bool game = i % 2 == 0;
        const std::string expected = std::string("\"name\":\"") + (game ? "Game" : "Profile1") + "\"";
        watch.Drain();
        if (spy)
            spy->Drain();
        const auto start = Clock::now();
        desktop.focus(game ? "qv742.bench.game" : "qv742.bench.work");
        const auto deadline = start + std::chrono::seconds(5);
        const std::optional<Clock::time_point> written = watch.Next(expected, deadline);
        const std::optional<Clock::time_point> focused =
            spy ? spy->Next(desktop.focusSpyLine, written.value_or(deadline)) : std::optional<Clock::time_point>(start);
        if (!written || !focused) {
            ++missed;
            std::printf("%s: change %d to %s missed: the desktop's focus change %s, no profile written in 5 s\n",
                        desktop.name, i, expected.c_str(), focused ? "came" : "did not come either");
            continue;
        }
        fromRequest.push_back(Ms(*written - start));
        fromFocus.push_back(Ms(*written - std::min(*focused, *written)));
    }
    Report(desktop.name, "focus request to device written", fromRequest, missed);
    Report(desktop.name, "desktop's focus change to device written", fromFocus, missed);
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
        Desktop x11 {"x11", "x11 focus",
                     {{"DISPLAY", xvfb.Name()}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}}, {},
                     {"xprop", "-spy", "-root", "_NET_ACTIVE_WINDOW"}, "_NET_ACTIVE_WINDOW"};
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
    // A real shell on a bus of its own: its script's or extension's call is the focus change.
    auto measureShell = [&](const char* name, const testsupport::PrivateShell& shell,
                            std::function<void(const std::string&)> activate) {
        if (!shell.Running()) {
            std::printf("%s: %s\n", name, shell.Failure().c_str());
            return;
        }
        Desktop real {name, "desktop focus",
                      {{"WAYLAND_DISPLAY", shell.Socket()}, {"DBUS_SESSION_BUS_ADDRESS", shell.BusAddress()},
                       {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}},
                      std::move(activate),
                      {"dbus-monitor", "--address", shell.BusAddress(), "interface='org.qv742.Core.Focus'"},
                      "member=WindowActivated"};
        Measure(real, changes, idle);
    };
    {
        testsupport::KWinCompositor kwin;
        measureShell("kwin", kwin, [&](const std::string& id) { kwin.Activate(id, "qv742.bench.", 2); });
    }
    {
        testsupport::GnomeShellCompositor gnome;
        measureShell("gnome", gnome, [&](const std::string& id) { gnome.Activate(id, "qv742.bench.", 2); });
    }
    testsupport::SwayCompositor sway;
    if (!sway.Running()) {
        std::printf("wlroots: %s\n", sway.Failure().c_str());
        return 0;
    }
    Desktop wlroots {"wlroots", "wlroots focus",
                     {{"WAYLAND_DISPLAY", sway.Socket()}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}},
                     [&](const std::string& id) { sway.Ipc("'[app_id=\"" + id + "\"] focus'"); },
                     {"swaymsg", "-s", sway.IpcSocket(), "-m", "-r", "-t", "subscribe", "[\"window\"]"}, "\"focus\""};
    Measure(wlroots, changes, idle);
    return 0;
}
