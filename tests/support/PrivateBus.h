#pragma once

// A D-Bus daemon of the test's own, on a socket in a folder of the test: the session bus or,
// through DBUS_SYSTEM_BUS_ADDRESS, the system bus for the code under test. Stopped with the test.

#include "support/ProgramRun.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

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
        while (!(m_ready = Accepts()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    bool Ready() const { return m_ready; }
    const std::string& Address() const { return m_address; }

private:
    // The daemon binds its socket before it listens: the file alone does not take a client yet.
    bool Accepts() const
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_socket.c_str(), sizeof(address.sun_path) - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool accepted = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd);
        return accepted;
    }

    bool m_ready = false;
    std::string m_socket;
    std::string m_address;
    std::unique_ptr<ProgramRun> m_daemon;
};

} // namespace testsupport
