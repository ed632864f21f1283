/*
 * Runs a private pulseaudio process for a test and stops it when the object is destroyed. The
 * constructor builds a home folder with a client.conf that turns autospawn off, and an owner-only
 * runtime folder. It also writes a daemon.pa script that opens the native protocol with anonymous
 * auth on the folder's socket and makes a null sink and a null source the defaults. Start spawns
 * the daemon with an environment pointing only at those folders. It returns once the socket
 * accepts a connection, the process has exited, or about ten seconds of polling have passed.
 * Running reports whether the socket answered, and the daemon's stderr is kept in pulse.log for
 * Log.
 */
#pragma once

#include "support/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// A PulseAudio daemon of the test's own: a null sink and a null source, its socket, runtime
// folder and home in a fresh folder, so it never meets the user's sound server or another
// test's. Runs as root too (--system=no); stopped and waited for when the object goes.
class PulseDaemon {
public:
    PulseDaemon()
    {
        std::filesystem::create_directories(m_folder / "home/.config/pulse");
        std::filesystem::create_directories(m_folder / "run");
        chmod((m_folder / "run").c_str(), 0700);
        testsupport::WriteFileBytes(m_folder / "home/.config/pulse/client.conf", "autospawn = no\n");
        testsupport::WriteFileBytes(m_folder / "daemon.pa",
                                    "load-module module-native-protocol-unix auth-anonymous=1 socket=" + Socket() +
                                        "\n"
                                        "load-module module-null-sink sink_name=qv742_sink\n"
                                        "load-module module-null-source source_name=qv742_source\n"
                                        "set-default-sink qv742_sink\n"
                                        "set-default-source qv742_source\n");
        Start();
    }
    ~PulseDaemon()
    {
        if (m_pid <= 0)
            return;
        // SIGTERM first, then up to 500 non-blocking reaps 10 ms apart, about five seconds; the
        // loop ends as soon as waitpid returns nonzero.
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 500 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Signal 0 only tests whether the pid still exists, so SIGKILL and the blocking wait run
        // only for a daemon that did not end in the grace period.
        if (kill(m_pid, 0) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    // std::system returns the shell's status, and zero means command -v found pulseaudio on PATH.
    static bool Installed() { return std::system("command -v pulseaudio >/dev/null 2>&1") == 0; }

    bool Running() const { return m_ready; }
    // Derived from the temp folder, so it is the same path on every call; the constructor writes
    // it into daemon.pa before Start.
    std::string Socket() const { return m_folder / "run/native"; }
    std::string Home() const { return m_folder / "home"; }
    std::string RuntimeFolder() const { return m_folder / "run"; }
    std::string Log() const { return testsupport::ReadFileBytes(m_folder / "pulse.log"); }

private:
    void Start()
    {
        // Only these variables reach the daemon; PATH is taken from the test's own, or /usr/bin
        // when unset, so posix_spawnp can look pulseaudio up.
        std::vector<std::string> environment = {"HOME=" + Home(), "XDG_RUNTIME_DIR=" + RuntimeFolder(),
                                                "XDG_CONFIG_HOME=" + Home() + "/.config", "LANG=C",
                                                std::string("PATH=") + (getenv("PATH") ? getenv("PATH") : "/usr/bin")};
        // -n skips the default script so only daemon.pa's modules load, -F names that script, and
        // --exit-idle-time=-1 keeps the daemon up with no clients.
        std::vector<std::string> arguments = {"pulseaudio",         "--daemonize=no",     "-n",
                                              "-F",                 m_folder / "daemon.pa", "--system=no",
                                              "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                                              "--log-target=stderr"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = m_folder / "pulse.log";
        // In the child, stdout is discarded and stderr is truncated into pulse.log on each start.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // argv and envp point into arguments and environment, which live until Start returns; each
        // ends with the null entry posix_spawnp needs.
        std::vector<char*> argv = Pointers(arguments);
        std::vector<char*> envp = Pointers(environment);
        // A failed spawn leaves m_pid at -1, which skips the wait loop and makes the destructor
        // return at once.
        if (posix_spawnp(&m_pid, "pulseaudio", &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The daemon tells nobody when it is ready: wait until its socket answers, or it ends.
        for (int i = 0; m_pid > 0 && i < 1000 && !m_ready; ++i) {
            // A daemon that exits early, for example on a bad script line, is reaped here and
            // marked -1 so the destructor does not signal a stale pid.
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            m_ready = SocketAnswers();
            if (!m_ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool SocketAnswers() const
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most sizeof sun_path - 1 bytes, so the zero-initialised last byte stays a
        // terminator.
        std::strncpy(address.sun_path, Socket().c_str(), sizeof address.sun_path - 1);
        // A successful connect means the daemon is listening; the probe connection is closed
        // straight away.
        bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return answers;
    }

    // Takes the strings by non-const reference because data() on them gives the char* that argv
    // and envp need.
    static std::vector<char*> Pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    testsupport::TempFolder m_folder;
    pid_t m_pid = -1;
    bool m_ready = false;
};
