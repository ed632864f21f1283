/*
 * Derives the program's folders from the XDG variables, HOME, the password database and
 * /proc/self/exe, and offers stat- and mkdir-based folder helpers. Each XDG folder comes from its
 * variable only when that holds an absolute path, and otherwise from the home folder, with the
 * product folder name added. IsInUserFolders resolves both sides with std::filesystem before
 * comparing, so its answer depends on the same environment the path builders read.
 */
#include "platform/Folders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char kProductFolder[] = "QV742-CORE";

// Falls back from HOME to the password entry and then to /tmp, so callers always receive a
// non-empty path.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    // A relative value is ignored: XDG_DATA_HOME="data" gives HOME + "/.local/share".
    if (value && value[0] == '/')
        return value;
    return HomeFolder() + fallbackUnderHome;
}

// Compares path components, not characters, so "/a/bc" is not within "/a/b"; a path equal to
// folder counts as within.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    (void)unused;
    return end == folder.end();
}

} // namespace

std::string Folders::UserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/" + kProductFolder;
}

bool Folders::EnsureUserDataFolder()
{
    return CreateFolders(UserDataFolder());
}

std::string Folders::UserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", "/.config") + "/" + kProductFolder;
}

std::string Folders::UserStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", "/.local/state") + "/" + kProductFolder;
}

std::vector<std::string> Folders::DataSearchFolders()
{
    std::vector<std::string> folders {XdgFolder("XDG_DATA_HOME", "/.local/share")};
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::string list = value && *value ? value : "/usr/local/share:/usr/share";
    // Using <= visits the field after a trailing ':'. Empty, relative and repeated entries are
    // skipped, and trailing slashes are trimmed except for a lone "/". For example,
    // "/usr/share/::rel:/usr/share" adds "/usr/share" once.
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find(':', start), list.size());
        std::string folder = list.substr(start, end - start);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (!folder.empty() && folder.front() == '/' && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

std::string Folders::RuntimeFolder()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value && value[0] == '/')
        return std::string(value) + "/" + kProductFolder;
    // Without a runtime folder the user id is appended, so users get separate folders under /tmp.
    return "/tmp/" + std::string(kProductFolder) + "-" + std::to_string(getuid());
}

std::string Folders::ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink does not add a terminator, so the returned length builds the string. Any failure
    // yields ".".
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(length));
    auto slash = path.find_last_of('/');
    // For "/prog" the slash is at 0 and the result is "/" rather than an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Folders::ProgramFolder()
{
    if (const char* overridden = std::getenv("QV742_DATA_DIR"); overridden && *overridden)
        return overridden;
    std::string executable = ExecutableFolder();
    // A "skin" or "DefaultData" folder beside the executable marks a build tree. Otherwise the
    // installed layout is tried, and the executable's folder is the last choice.
    if (FolderExists(executable + "/skin") || FolderExists(executable + "/DefaultData"))
        return executable;
    std::string installed = executable + "/../share/qv742-core";
    if (FolderExists(installed))
        return installed;
    return executable;
}

bool Folders::CreateFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // Starting the search at index 1 skips the root slash. Each prefix is created in turn, and
    // EEXIST is accepted.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    // EEXIST is also reported for an existing plain file, so the result is confirmed as a folder.
    return FolderExists(path);
}

bool Folders::FolderExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Folders::FileExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Folders::IsInUserFolders(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The parent is resolved instead of the file, so a file not yet created still resolves.
    // weakly_canonical follows links in the parts that exist.
    const fs::path folder = fs::weakly_canonical(fs::absolute(path, error).parent_path(), error);
    if (path.empty() || error)
        return false;
    for (const std::string& root : {UserDataFolder(), UserConfigFolder(), UserStateFolder()}) {
        // The roots are resolved too, so a user folder reached through a link still compares
        // equal. A successful call clears the shared error_code.
        const fs::path canonicalRoot = fs::weakly_canonical(root, error);
        if (!error && IsWithin(folder, canonicalRoot))
            return true;
    }
    return false;
}

} // namespace platform
