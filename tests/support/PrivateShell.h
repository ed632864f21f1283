#pragma once

// What a private desktop shell for one test stands on: a folder of its own under /tmp (its
// runtime folder and home), a session bus of its own, the shell's process waited for until its
// Wayland socket is there and its name is on the bus, and busctl calls in its environment.
// Stopped, and its folder removed, with the object. KWinCompositor and GnomeShellCompositor
// build on it.

#include "support/PrivateBus.h"
#include "support/ProgramRun.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class PrivateShell {
public:
    virtual ~PrivateShell()
    {
        m_shell.reset();
        m_bus.reset();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    PrivateShell(const PrivateShell&) = delete;
    PrivateShell& operator=(const PrivateShell&) = delete;

    bool Running() const { return m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }
    const std::string& Socket() const { return m_socket; }
    const std::string& BusAddress() const { return m_bus->Address(); }
    std::string Output() const { return m_shell ? m_shell->Output() : ""; }

protected:
    PrivateShell() = default;

    // The folder and the session bus; false, with the failure said, when either is missing.
    bool Prepare(const std::string& name)
    {
        std::string pattern = "/tmp/qv742-" + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            m_failure = "no folder for " + name + " under /tmp";
            return false;
        }
        m_folder = pattern;
        m_bus = std::make_unique<PrivateBus>(m_folder, "session");
        if (!m_bus->Ready())
            m_failure = "no session bus for " + name;
        return Running();
    }

    // Starts the shell and waits until its socket (in the folder) and busName are up.
    void Start(const std::vector<std::string>& command, const std::string& socketName, const std::string& busName,
               std::chrono::seconds patience)
    {
        m_socket = m_folder + "/" + socketName;
        m_shell = std::make_unique<ProgramRun>(m_folder, Environment(), command, "shell.txt");
        auto ready = [&] { return std::filesystem::exists(m_socket) && HasOwner(busName); };
        for (auto until = std::chrono::steady_clock::now() + patience;
             std::chrono::steady_clock::now() < until && m_shell->Running() && !ready();)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ready())
            m_failure = command.front() + " did not start: " + m_shell->Output();
    }

    // The shell's environment; the session bus is always its own.
    virtual std::map<std::string, std::string> Environment() const = 0;

    std::string Busctl(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"busctl", "--user", "call", "--"});
        ProgramRun run(m_folder, Environment(), args, "busctl.txt");
        run.WaitForEnd();
        return run.Output();
    }

    bool HasOwner(const std::string& busName) const
    {
        return Busctl({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s",
                       busName})
                   .find("true") != std::string::npos;
    }

    std::string m_folder;
    std::string m_socket;
    std::string m_failure;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<ProgramRun> m_shell;
};

} // namespace testsupport
