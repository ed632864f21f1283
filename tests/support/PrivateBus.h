#pragma once

// A D-Bus daemon of the test's own, on a socket in a folder of the test: the session bus or,
// through DBUS_SYSTEM_BUS_ADDRESS, the system bus for the code under test. Stopped with the test.

#include "support/ProgramRun.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class PrivateBus {
public:
    // folder: where the socket and the daemon's output go; name tells two buses apart.
    PrivateBus(const std::string& folder, const std::string& name)
        : m_socket(folder + "/" + name + ".socket"), m_address("unix:path=" + m_socket)
    {
        m_daemon = std::make_unique<ProgramRun>(
            folder, std::map<std::string, std::string>{},
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + m_address},
            name + "-dbus-daemon.txt");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(m_socket) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    bool Ready() const { return std::filesystem::exists(m_socket); }
    const std::string& Address() const { return m_address; }

private:
    std::string m_socket;
    std::string m_address;
    std::unique_ptr<ProgramRun> m_daemon;
};

} // namespace testsupport
