#pragma once

// A built program started as a process with the test's environment changed, its standard
// output and error together in a file of the test's folder; killed when the test ends first.

#include "support/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

class ProgramRun {
public:
    // Deadlines only keep a broken run from hanging the suite; they are far above what a run needs.
    static constexpr auto kEndDeadline = std::chrono::seconds(30);

    // args[0] is the program's file name in the build folder (qv742-core when args is empty), or
    // a program found on PATH when the build folder has none of that name; an empty value in
    // changes removes the variable. output names the file in folder.
    ProgramRun(const std::string& folder, const std::map<std::string, std::string>& changes,
               std::vector<std::string> args = {}, const std::string& output = "output.txt")
        : m_output(folder + "/" + output)
    {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            size_t equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : changes) {
            if (value.empty())
                variables.erase(name);
            else
                variables[name] = value;
        }
        std::vector<std::string> texts;
        for (const auto& [name, value] : variables)
            texts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        if (args.empty())
            args.push_back("qv742-core");
        const std::string built = std::string(QV742_TEST_BINARY_DIR) + "/" + args[0];
        if (::access(built.c_str(), X_OK) == 0)
            args[0] = built;
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~ProgramRun()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t Pid() const { return m_pid; }
    bool Running() { return m_pid > 0 && !Poll(); }

    // The wait status once the process ended, nullopt when it still runs at the deadline.
    std::optional<int> WaitForEnd(std::chrono::steady_clock::duration deadline = kEndDeadline)
    {
        for (auto until = std::chrono::steady_clock::now() + deadline; std::chrono::steady_clock::now() < until;) {
            if (Poll())
                return m_status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Poll() ? m_status : std::nullopt;
    }

    std::string Output() const { return ReadFileBytes(m_output); }

private:
    bool Poll()
    {
        if (m_status)
            return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
        return m_status.has_value();
    }

    std::string m_output;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

} // namespace testsupport
