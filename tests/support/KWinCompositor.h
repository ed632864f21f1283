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

#include "support/PrivateShell.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace testsupport {

class KWinCompositor : public PrivateShell {
public:
    static constexpr const char* kProgram = "/usr/bin/kwin_wayland";

    KWinCompositor()
    {
        namespace fs = std::filesystem;
        if (!fs::exists(kProgram)) {
            m_failure = std::string(kProgram) + " is not installed (Debian's kwin-wayland)";
            return;
        }
        if (!Prepare("kwin"))
            return;
        std::error_code error;
        fs::copy_file(kProgram, m_folder + "/kwin_wayland", error);
        fs::permissions(m_folder + "/kwin_wayland", fs::perms::owner_exec, fs::perm_options::add, error);
        if (error) {
            m_failure = "cannot copy KWin into its folder";
            return;
        }
        Start({m_folder + "/kwin_wayland", "--virtual", "--no-lockscreen", "--no-global-shortcuts", "--socket",
               "wayland-kwin"},
              "wayland-kwin", "org.kde.KWin", std::chrono::seconds(30));
    }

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
    std::map<std::string, std::string> Environment() const override
    {
        return {{"XDG_RUNTIME_DIR", m_folder}, {"HOME", m_folder}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""},
                {"DBUS_SESSION_BUS_ADDRESS", m_bus->Address()}, {"QT_QPA_PLATFORM", ""}, {"KWIN_COMPOSE", "Q"}};
    }

    int m_scripts = 0;
};

} // namespace testsupport
