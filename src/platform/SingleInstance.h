#pragma once

#include <string>

namespace platform {

// The program's one-instance guard: an exclusive lock on a file in the user's runtime folder
// (mode 0700). The lock goes with the process, so a crashed instance never blocks the next.
class SingleInstance {
public:
    // name is the mutex name ("QV742-CORE"); folder defaults to Folders::RuntimeFolder().
    explicit SingleInstance(const std::string& name, std::string folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock; false when another process does, or when the
    // runtime folder is refused (FolderRefused): without the lock two instances would write the
    // same files, so nothing that writes may start then.
    bool Acquire();
    bool IsHeld() const { return m_fd >= 0; }
    // True after an Acquire that found the runtime folder not this user's alone (another owner,
    // group or other access, a link) or could not make its lock file there.
    bool FolderRefused() const { return m_refused; }
    const std::string& Path() const { return m_path; }
    // Whether another process holds the lock of this name now (it probes without waiting).
    static bool IsHeldElsewhere(const std::string& name, std::string folder = {});

private:
    std::string m_path;
    int m_fd = -1;
    bool m_refused = false;
};

// Creates folder (and parents) with mode 0700; true when it is a folder (no link) of this user's
// with no group or other access.
bool EnsurePrivateFolder(const std::string& folder);

} // namespace platform
