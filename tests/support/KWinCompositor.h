#pragma once

// A private KDE Plasma desktop for one test: KWin on its virtual backend (no screen, no input,
// software rendering) with a session bus of its own, in a folder of its own under /tmp. Debian
// gives kwin_wayland a file capability that containers refuse to grant ("Operation not
// permitted"); the test runs a copy of the program, which has none and needs none here.
// Stopped, and its folder removed, with the object.
//
//   testsupport::KWinCompositor kwin;
//   if (!kwin.Running()) GTEST_SKIP() << kwin.Failure();
//   kwin.Socket(); kwin.BusAddress();   // for WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS
//   kwin.Activate("org.example.App", "org.example.", 1);   // or RunScript("…")

#include "support/PrivateBus.h"
#include "support/ProgramRun.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class KWinCompositor {
public:
    static constexpr const char* kProgram = "/usr/bin/kwin_wayland";

    KWinCompositor()
    {
        namespace fs = std::filesystem;
        if (!fs::exists(kProgram)) {
            m_failure = std::string(kProgram) + " is not installed (Debian's kwin-wayland)";
            return;
        }
        char pattern[] = "/tmp/qv742-kwin-XXXXXX";
        if (!::mkdtemp(pattern)) {
            m_failure = "no folder for KWin under /tmp";
            return;
        }
        m_folder = pattern;
        std::error_code error;
        fs::copy_file(kProgram, m_folder + "/kwin_wayland", error);
        fs::permissions(m_folder + "/kwin_wayland", fs::perms::owner_exec, fs::perm_options::add, error);
        m_bus = std::make_unique<PrivateBus>(m_folder, "session");
        if (error || !m_bus->Ready()) {
            m_failure = "cannot prepare KWin's folder or session bus";
            return;
        }
        m_socket = m_folder + "/wayland-kwin";
        m_kwin = std::make_unique<ProgramRun>(m_folder, Environment(),
                                              std::vector<std::string> {m_folder + "/kwin_wayland", "--virtual",
                                                                        "--no-lockscreen", "--no-global-shortcuts",
                                                                        "--socket", "wayland-kwin"},
                                              "kwin.txt");
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < until && m_kwin->Running() && !Ready();)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!Ready())
            m_failure = "KWin did not start: " + m_kwin->Output();
    }

    ~KWinCompositor()
    {
        m_kwin.reset();
        m_bus.reset();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    KWinCompositor(const KWinCompositor&) = delete;
    KWinCompositor& operator=(const KWinCompositor&) = delete;

    bool Running() const { return m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }
    const std::string& Socket() const { return m_socket; }
    const std::string& BusAddress() const { return m_bus->Address(); }
    std::string Output() const { return m_kwin ? m_kwin->Output() : ""; }

    // Runs a KWin script once (loaded, run and unloaded over the session bus); what it prints
    // with print() lands in Output().
    void RunScript(const std::string& code)
    {
        const std::string name = "qv742-test-" + std::to_string(++m_scripts);
        const std::string path = m_folder + "/" + name + ".js";
        std::ofstream(path) << code;
        const std::string loaded =
            Busctl({"org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript", "ss", path, name});
        const std::string id = loaded.rfind("i ", 0) == 0 ? loaded.substr(2, loaded.find('\n') - 2) : "";
        // Plasma 5 keeps a script's object at the root, Plasma 6 under /Scripting.
        for (const std::string& object : {"/" + id, "/Scripting/Script" + id})
            Busctl({"org.kde.KWin", object, "org.kde.kwin.Script", "run"});
        Busctl({"org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", "s", name});
    }

    // Activates the window of resourceClass once KWin shows `windows` windows whose class starts
    // with classPrefix (a window that opens later would take the focus); true when it did.
    bool Activate(const std::string& resourceClass, const std::string& classPrefix, size_t windows)
    {
        const std::string marker = "activated " + std::to_string(m_scripts + 1);
        RunScript("const list = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                  "const ours = list.filter(w => String(w.resourceClass).startsWith('" + classPrefix + "'));\n"
                  "for (const w of ours.length == " + std::to_string(windows) + " ? ours : []) {\n"
                  "    if (w.resourceClass != '" + resourceClass + "') continue;\n"
                  "    if (workspace.windowList) workspace.activeWindow = w; else workspace.activeClient = w;\n"
                  "    print('" + marker + "');\n"
                  "}\n");
        return Output().find(marker) != std::string::npos;
    }

private:
    std::map<std::string, std::string> Environment() const
    {
        return {{"XDG_RUNTIME_DIR", m_folder}, {"HOME", m_folder}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""},
                {"DBUS_SESSION_BUS_ADDRESS", m_bus->Address()}, {"QT_QPA_PLATFORM", ""}, {"KWIN_COMPOSE", "Q"}};
    }

    bool Ready() const
    {
        return std::filesystem::exists(m_socket) &&
               Busctl({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s",
                       "org.kde.KWin"})
                       .find("true") != std::string::npos;
    }

    std::string Busctl(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"busctl", "--user", "call", "--"});
        ProgramRun run(m_folder, Environment(), args, "busctl.txt");
        run.WaitForEnd();
        return run.Output();
    }

    std::string m_folder;
    std::string m_socket;
    std::string m_failure;
    int m_scripts = 0;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<ProgramRun> m_kwin;
};

} // namespace testsupport
