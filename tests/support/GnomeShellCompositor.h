#pragma once

// A private GNOME Shell for one test: headless, Wayland only, one virtual monitor, with session
// and system buses of its own and its settings in a key file, all in a folder of its own under
// /tmp. The program's focus extension is installed and enabled as a user would; beside it a
// test driver (tests/support/gnome-shell) hides the overview the shell opens at start and
// activates windows on request. Stopped, and its folder removed, with the object.
//
//   testsupport::GnomeShellCompositor gnome;
//   if (!gnome.Running()) GTEST_SKIP() << gnome.Failure();
//   gnome.Socket(); gnome.BusAddress();   // for WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS
//   gnome.Activate("org.example.App", "org.example.", 1);   // that window takes the focus

#include "support/PrivateShell.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

class GnomeShellCompositor : public PrivateShell {
public:
    static constexpr const char* kProgram = "/usr/bin/gnome-shell";
    static constexpr const char* kDriver = "org.qv742.Test.GnomeShell";

    GnomeShellCompositor()
    {
        if (!std::filesystem::exists(kProgram)) {
            m_failure = std::string(kProgram) + " is not installed (Debian's gnome-shell)";
            return;
        }
        if (!Prepare("gnome"))
            return;
        // The shell asks logind for the session; with no system bus at all it stops at start.
        m_system = std::make_unique<PrivateBus>(m_folder, "system");
        if (!m_system->Ready() || !InstallExtensions()) {
            m_failure = "no system bus or no extensions for GNOME Shell";
            return;
        }
        Start({kProgram, "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1024x768", "--wayland-display",
               "wayland-gnome"},
              "wayland-gnome", kDriver, std::chrono::seconds(40));
    }
    ~GnomeShellCompositor() override
    {
        m_shell.reset();
        m_system.reset();
    }

    // Activates the window of wmClass once the shell shows `windows` windows whose class starts
    // with classPrefix (a window that opens later would take the focus); true when it did.
    bool Activate(const std::string& wmClass, const std::string& classPrefix, size_t windows) const
    {
        return Busctl({kDriver, "/org/qv742/Test/GnomeShell", kDriver, "Activate", "ssu", wmClass, classPrefix,
                       std::to_string(windows)})
                   .find("true") != std::string::npos;
    }

private:
    std::map<std::string, std::string> Environment() const override
    {
        return {{"XDG_RUNTIME_DIR", m_folder},
                {"HOME", m_folder},
                {"XDG_DATA_HOME", m_folder + "/data"},
                {"XDG_CONFIG_HOME", m_folder + "/config"},
                {"GSETTINGS_BACKEND", "keyfile"},
                {"WAYLAND_DISPLAY", ""},
                {"DISPLAY", ""},
                {"DBUS_SESSION_BUS_ADDRESS", m_bus->Address()},
                {"DBUS_SYSTEM_BUS_ADDRESS", m_system->Address()}};
    }

    // The extensions where the shell looks for the user's, enabled in its settings file.
    bool InstallExtensions() const
    {
        namespace fs = std::filesystem;
        const fs::path extensions = fs::path(m_folder) / "data/gnome-shell/extensions";
        const fs::path source = QV742_TEST_SOURCE_DIR;
        std::error_code error;
        fs::create_directories(extensions, error);
        for (const fs::path& extension : {source / "data/gnome-shell/focus@qv742.org",
                                          source / "tests/support/gnome-shell/test@qv742.org"})
            if (!error)
                fs::copy(extension, extensions / extension.filename(), fs::copy_options::recursive, error);
        const fs::path settings = fs::path(m_folder) / "config/glib-2.0/settings";
        if (!error)
            fs::create_directories(settings, error);
        std::ofstream(settings / "keyfile") << "[org/gnome/shell]\n"
                                               "enabled-extensions=['focus@qv742.org', 'test@qv742.org']\n";
        return !error;
    }

    std::unique_ptr<PrivateBus> m_system;
};

} // namespace testsupport
