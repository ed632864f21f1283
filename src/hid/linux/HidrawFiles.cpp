/*
 * Puts the real system calls behind HidrawFiles: one shared SystemHidrawFiles hands each call
 * straight to open, read, write, close or ioctl.
 */
#include "hid/linux/HidrawFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class SystemHidrawFiles : public HidrawFiles {
public:
    int Open(const std::string& path, int flags) override { return open(path.c_str(), flags); }
    ssize_t Read(int fd, void* buffer, size_t capacity) override { return read(fd, buffer, capacity); }
    ssize_t Write(int fd, const void* data, size_t length) override { return write(fd, data, length); }
    void Close(int fd) override { close(fd); }
    ssize_t SetOutputReport(int fd, const void* data, size_t length) override
    {
#ifdef HIDIOCSOUTPUT
        return ioctl(fd, HIDIOCSOUTPUT(length), data);
#else
        return HidrawFiles::SetOutputReport(fd, data, length);
#endif
    }
};

} // namespace

// Failing with ENOTTY is what the hidraw writer takes as its cue to fall back to a plain write.
ssize_t HidrawFiles::SetOutputReport(int, const void*, size_t)
{
    errno = ENOTTY;
    return -1;
}

std::shared_ptr<HidrawFiles> HidrawFiles::System()
{
    // Built once, on the first call, and then shared by every caller.
    static const auto files = std::make_shared<SystemHidrawFiles>();
    return files;
}
