// The names the application list offers for the user's programs, read from /proc.

#include "platform/ProcessNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that runs "sleep 30" from the given executable file descriptor or path.
class SleepingChild {
public:
    // Runs the program from an open descriptor, so the running image has no file on disk.
    explicit SleepingChild(int fd)
    {
        Start([fd] {
            char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
            ::fexecve(fd, argv, environ);
        });
    }
    explicit SleepingChild(const std::string& path)
    {
        Start([&path] { ::execl(path.c_str(), "sleep", "30", static_cast<char*>(nullptr)); });
    }
    // Kills the child and then waits for it, so no zombie outlives the test.
    ~SleepingChild()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    int Pid() const { return m_pid; }
    // The exec has happened once /proc names another program than the test's.
    std::string ExecutableOnceRun(const std::string& before) const
    {
        // Polls up to 500 times at 2 ms, about one second, and returns `before` if the name never
        // changes.
        for (int i = 0; i < 500; ++i) {
            const std::string name = platform::ProcessNames::Executable(m_pid);
            if (name != before)
                return name;
            ::usleep(2000);
        }
        return before;
    }

private:
    template <typename Exec>
    void Start(const Exec& exec)
    {
        // In the child, _exit(127) is reached only if exec fails, so a failed exec never runs on
        // into the test's own code.
        m_pid = ::fork();
        if (m_pid == 0) {
            exec();
            ::_exit(127);
        }
    }
    int m_pid = -1;
};

// A copy of sleep named game-launcher is deleted while it runs, and Executable still reports that
// name. A program run from a memfd gives an empty name.
TEST(ProcessNames, AProgramReplacedOnDiskKeepsItsNameAndOneRunFromMemoryHasNone)
{
    const std::string self = platform::ProcessNames::Executable(::getpid());
    ASSERT_FALSE(self.empty());

    testsupport::TempFolder folder;
    const std::string copy = folder / "game-launcher";
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    {
        SleepingChild child(copy);
        EXPECT_EQ(child.ExecutableOnceRun(self), "game-launcher");
        std::filesystem::remove(copy);
        EXPECT_EQ(platform::ProcessNames::Executable(child.Pid()), "game-launcher") << "replaced on disk";
    }

    // The memfd holds a copy of sleep's bytes, so the child runs a program that exists only in
    // memory.
    const int memory = ::memfd_create("payload", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    {
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(::write(memory, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    SleepingChild child(memory);
    EXPECT_EQ(child.ExecutableOnceRun(self), "");
    ::close(memory);
}

} // namespace
