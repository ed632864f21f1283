/*
 * Checks whether the program's udev rule file is present in any folder udev reads rules from, and
 * finds the copy kept in the program folder. The folder list is process-wide and guarded by a
 * mutex so that tests can replace it.
 */
#include "platform/UdevRules.h"

#include <mutex>
#include <sys/stat.h>

namespace platform {

namespace {

std::mutex g_foldersLock;
std::vector<std::string> g_folders;

bool RegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::vector<std::string> UdevRules::Folders()
{
    std::lock_guard guard(g_foldersLock);
    // A list set through UseFolders wins; an empty one falls back to the built-in folders.
    if (!g_folders.empty())
        return g_folders;
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
            "/lib/udev/rules.d"};
}

void UdevRules::UseFolders(std::vector<std::string> folders)
{
    std::lock_guard guard(g_foldersLock);
    g_folders = std::move(folders);
}

bool UdevRules::Installed()
{
    for (const std::string& folder : Folders()) {
        if (RegularFile(folder + "/" + kRuleFileName))
            return true;
    }
    return false;
}

std::string UdevRules::ShippedRule(const std::string& programFolder)
{
    const std::string path = programFolder + "/udev/" + kRuleFileName;
    return RegularFile(path) ? path : std::string();
}

} // namespace platform
