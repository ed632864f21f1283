#include "platform/SingleInstance.h"

#include "platform/DebugOutput.h"
#include "platform/Folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool EnsurePrivateFolder(const std::string& folder)
{
    auto slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        Folders::CreateFolders(folder.substr(0, slash));
    mkdir(folder.c_str(), 0700);
    // Another local user may have made it first (under /tmp anyone can): a folder that is not
    // this user's alone may hold anything, and is not used.
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

SingleInstance::SingleInstance(const std::string& name, std::string folder)
{
    if (folder.empty())
        folder = Folders::RuntimeFolder();
    m_path = folder + "/" + name + ".lock";
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock; the file stays for the next start
}

bool SingleInstance::Acquire()
{
    if (m_fd >= 0)
        return true;
    auto slash = m_path.find_last_of('/');
    m_refused = !EnsurePrivateFolder(m_path.substr(0, slash));
    int fd = m_refused ? -1 : ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        DebugOutput("single instance: the runtime folder is not this user's alone, or has no lock file");
        m_refused = true;
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool SingleInstance::IsHeldElsewhere(const std::string& name, std::string folder)
{
    if (folder.empty())
        folder = Folders::RuntimeFolder();
    const std::string path = folder + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false; // never made: nobody holds it
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace platform
