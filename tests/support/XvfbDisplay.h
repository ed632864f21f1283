#pragma once

// A private X server for one test: Xvfb picks a free display number itself (-displayfd), so
// tests and helpers running at the same time never share or fight over one. Stopped with the
// object.
//
// Servers that start at the same moment can still settle on the same number, one holding the
// display's abstract socket and the other its socket file. The display is handed out only once
// every socket of it leads to our server; otherwise another server is started. By default the
// server does not reset when its last client goes (-noreset), so those checks and short-lived
// clients of a test never leave the next one facing a server that is starting over; a test of
// how clients live with that reset asks for a server that starts over as X servers do.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

namespace testsupport {

class XvfbDisplay {
public:
    enum class WhenIdle { KeepGoing, StartOver };

    explicit XvfbDisplay(WhenIdle whenIdle = WhenIdle::KeepGoing) : m_whenIdle(whenIdle)
    {
        for (int attempt = 0; attempt < 5 && m_display.empty(); ++attempt) {
            const std::string number = Start();
            if (!number.empty() && WaitUntilOurs(number))
                m_display = ":" + number;
            else
                Stop();
        }
    }
    ~XvfbDisplay() { Stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", empty when the server did not start.
    const std::string& Name() const { return m_display; }

private:
    // Starts a server; its display number, empty when it did not come up.
    std::string Start()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        m_pid = ::fork();
        if (m_pid == 0) {
            // The server goes with the test process, even when that one ends abruptly.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(ends[1], 3);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // Without -noreset the list simply ends one argument earlier.
            const char* idle = m_whenIdle == WhenIdle::KeepGoing ? "-noreset" : static_cast<const char*>(nullptr);
            ::execlp("Xvfb", "Xvfb", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-displayfd", "3", idle,
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        // Xvfb writes the number once it accepts connections, and the newline in a second write:
        // the pipe stays open until that came, or the server's write fails and it ends.
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && ::poll(&ready, 1, 30000) > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        return c == '\n' ? number : std::string();
    }

    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    bool WaitUntilOurs(const std::string& number)
    {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             std::chrono::steady_clock::now() < until;) {
            const pid_t abstract = ServerAt("/tmp/.X11-unix/X" + number, true);
            const pid_t file = ServerAt("/tmp/.X11-unix/X" + number, false);
            if ((abstract == m_pid || file == m_pid) && (abstract == 0 || abstract == m_pid) &&
                (file == 0 || file == m_pid))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The process that accepts connections on the socket, 0 when none does.
    static pid_t ServerAt(const std::string& path, bool abstract)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ucred peer {};
        socklen_t size = sizeof peer;
        const bool reached = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                             ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
        if (fd >= 0)
            ::close(fd);
        return reached ? peer.pid : 0;
    }

    WhenIdle m_whenIdle;
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace testsupport
