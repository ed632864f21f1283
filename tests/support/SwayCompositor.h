#pragma once

// A private Wayland desktop for one test: Sway on its headless backend (software rendering, no
// input devices, no Xwayland) in a runtime folder of its own under /tmp. Sway will not run as
// root, so under root it runs as "nobody" in a folder that user owns; the test's own clients
// reach it by the socket's full path. Stopped, and its folder removed, with the object.
//
//   testsupport::SwayCompositor sway;
//   if (!sway.Running()) GTEST_SKIP() << sway.Failure();
//   sway.Socket();               // for WAYLAND_DISPLAY
//   sway.Ipc("-t get_tree");     // swaymsg's answer

#include "support/ProgramRun.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class SwayCompositor {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;

    SwayCompositor()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/qv742-sway-XXXXXX";
        if (!::mkdtemp(pattern)) {
            m_failure = "no folder for Sway under /tmp";
            return;
        }
        m_folder = pattern;
        const std::string& folder = m_folder;
        std::ofstream(folder + "/config") << "xwayland disable\n"
                                          << "output HEADLESS-1 resolution " << kWidth << "x" << kHeight
                                          << " position 0 0\n"
                                          << "default_border none\ndefault_floating_border none\n";
        std::vector<std::string> command = {"sway", "-c", folder + "/config"};
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) {
                m_failure = "Sway refuses root and there is no user \"nobody\" to run it as";
                return;
            }
            for (const char* path : {"", "/config"})
                if (::chown((folder + path).c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                    m_failure = "cannot hand the runtime folder to \"nobody\"";
                    return;
                }
            command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                             "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
        }
        m_sway = std::make_unique<ProgramRun>(
            folder, std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", folder},
                                                       {"HOME", folder},
                                                       {"WAYLAND_DISPLAY", ""},
                                                       {"DISPLAY", ""},
                                                       {"WLR_BACKENDS", "headless"},
                                                       {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                       {"WLR_RENDERER", "pixman"}},
            command, "sway.txt");
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < until && m_sway->Running() && m_ipc.empty();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0 && fs::exists(folder + "/wayland-1"))
                    m_ipc = entry.path().string();
        }
        if (m_ipc.empty())
            m_failure = "Sway did not start: " + m_sway->Output();
    }

    ~SwayCompositor()
    {
        m_sway.reset();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    SwayCompositor(const SwayCompositor&) = delete;
    SwayCompositor& operator=(const SwayCompositor&) = delete;

    bool Running() const { return !m_ipc.empty(); }
    const std::string& Failure() const { return m_failure; }
    std::string Socket() const { return m_folder + "/wayland-1"; }
    const std::string& IpcSocket() const { return m_ipc; }

    // swaymsg's answer to arguments ("-t get_tree").
    std::string Ipc(const std::string& arguments) const
    {
        std::string output;
        const std::string command = "swaymsg -s '" + m_ipc + "' " + arguments + " 2>/dev/null";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer;
            for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
                output.append(buffer.data(), n);
            ::pclose(pipe);
        }
        return output;
    }

private:
    std::string m_folder;
    std::string m_ipc;
    std::string m_failure;
    std::unique_ptr<ProgramRun> m_sway;
};

} // namespace testsupport
