#include "platform/ProcessNames.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ProcessNames::Executable(int pid)
{
    if (pid <= 0)
        return {};
    std::error_code error;
    // The link's target is read as text; it is never opened.
    std::filesystem::path target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : target.filename().string();
}

} // namespace platform
