/*
 * Opens files with lstat, open and fstat checks so that reads and appends refuse anything but
 * regular files and, where required, symbolic links. ReadWhole uses lstat to tell a missing path
 * from an unusable one. It then opens without blocking, checks the opened descriptor with fstat
 * for a regular file within the limit, and reads one byte past the reported size to notice a file
 * that changed. Append removes a link found in the file's place before it opens with O_NOFOLLOW,
 * empties an oversized file, and writes all of the text. Descriptor closes each opened descriptor
 * on every return path.
 */
#include "platform/FileAccess.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// write may take only part of the text, so the loop continues from the rest; EINTR is retried, and
// a result of 0 counts as failure so the loop cannot spin forever.
bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

FileAccess::ReadStatus FileAccess::ReadWhole(const std::string& path, long maxBytes, Links links, std::string& bytes)
{
    bytes.clear();
    struct stat info {};
    // An empty path short-circuits before lstat, so it is Missing whatever errno holds.
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR || path.empty() ? ReadStatus::Missing : ReadStatus::Unreadable;
    // Even with FollowOutsideUserFolders, a path inside the user's folders opens with O_NOFOLLOW,
    // and open then fails on a link, giving Unreadable.
    const bool refuseLinks = links == Links::Refused || Folders::IsInUserFolders(path);
    // Non-blocking: a pipe or device node put where a file should be must not hang the program.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (refuseLinks ? O_NOFOLLOW : 0)));
    // The checks use fstat on the opened descriptor, so they judge the file actually opened and
    // not what lstat saw earlier at the path.
    if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return ReadStatus::Unreadable;
    // The buffer is one byte larger than the size. For a 10-byte file the buffer holds 11 bytes,
    // and reading all 11 means the file grew.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t total = 0;
    for (;;) {
        ssize_t got = ::read(file.fd, bytes.data() + total, bytes.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes.clear();
            return ReadStatus::Unreadable;
        }
        total += static_cast<size_t>(got);
        // The read stops at end of file (got 0) or when the buffer is full.
        if (got == 0 || total == bytes.size())
            break;
    }
    // One byte more or less than the size taken: the file changed while it was read.
    if (total != static_cast<size_t>(info.st_size)) {
        bytes.clear();
        return ReadStatus::Unreadable;
    }
    bytes.resize(total);
    return ReadStatus::Read;
}

bool FileAccess::Append(const std::string& path, std::string_view text, long restartAbove)
{
    struct stat info {};
    const bool link = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    // The link is set aside with AtomicFile::KeepAside and unlinked; unlink removes the link
    // itself, not its target. Either failing refuses the append.
    if (link && (AtomicFile::KeepAside(path).empty() || ::unlink(path.c_str()) != 0))
        return false;
    // A link put back meanwhile is refused, not followed.
    Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644));
    if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // With restartAbove 1000 and a 1200-byte file, the file is cut to 0 bytes, and O_APPEND then
    // writes the text at the new end.
    if (info.st_size > restartAbove && ::ftruncate(file.fd, 0) != 0)
        return false;
    return WriteAll(file.fd, text);
}

} // namespace platform
