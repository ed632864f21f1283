#include "platform/ProcessNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
    if (error)
        return {};
    std::string name = target.filename().string();
    // A program replaced on disk while it runs keeps its name; one run from memory has none.
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.resize(name.size() - deleted.size());
    return name.rfind("memfd:", 0) == 0 ? std::string() : name;
}

std::vector<int> ProcessNames::UserProcesses()
{
    std::vector<int> pids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        struct stat info {};
        const int pid = std::stoi(name);
        if (::stat(entry.path().c_str(), &info) == 0 && info.st_uid == ::getuid() && pid != ::getpid())
            pids.push_back(pid);
    }
    return pids;
}

} // namespace platform
