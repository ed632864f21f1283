/*
 * Small file-system helpers for profile files: a path's folder, whether a path lies among the
 * program's folders, whether a name is taken, a size check, and a listing of a folder's profile
 * documents with ids and display names.
 */
#include "profile/FilePaths.h"

#include "platform/Folders.h"
#include "profile/JsonFile.h"
#include "profile/StringUtils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string FilePaths::FolderOf(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent, so "a.json" gives "." instead of an empty folder.
    return folder.empty() ? "." : folder;
}

bool FilePaths::IsAmongProgramFiles(const std::string& path)
{
    return JsonFile::IsInProgramFolder(path) || platform::Folders::IsInUserFolders(path);
}

bool FilePaths::IsTaken(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as taken; an error
    // reads as not taken.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool FilePaths::IsFileOfAtMost(const std::string& path, std::uintmax_t maxBytes)
{
    std::error_code error;
    // Directories, missing paths and errors all give false, and so does a size that cannot be
    // read.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size <= maxBytes;
}

std::vector<FilePaths::IdentifiedFile> FilePaths::IdentifiedFiles(const std::string& folder, const std::string& extension,
                                                                  const std::function<bool(const Json::Value&)>& accept,
                                                                  const char* nameKey, const std::string& fallbackPrefix,
                                                                  size_t limit)
{
    std::vector<IdentifiedFile> files;
    JsonFile json;
    std::error_code error;
    // If the folder cannot be opened, the loop runs zero times and the list is empty.
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        std::string file = item.path().filename().string();
        std::string id = JsonFile::BaseFileName(file);
        // Keeps only files named exactly id plus extension whose id passes IsProfileId.
        if (file != id + extension || !JsonFile::IsProfileId(id))
            continue;
        Json::Value document = json.InspectUserDocument(item.path().string()).document;
        if (!accept(document))
            continue;
        const Json::Value& name = document.isObject() ? document[nameKey] : Json::Value::nullSingleton();
        files.push_back({id, name.isString() ? name.asString() : ""});
    }
    // Sorting by id comes before the limit, so the lowest ids are the ones kept.
    std::sort(files.begin(), files.end(), [](const IdentifiedFile& a, const IdentifiedFile& b) { return a.id < b.id; });
    if (files.size() > limit)
        files.resize(limit);
    // Blank names get the prefix plus their 1-based place after sorting: the third file becomes
    // fallbackPrefix + "3".
    for (size_t i = 0; i < files.size(); ++i) {
        if (IsBlankName(files[i].name))
            files[i].name = fallbackPrefix + std::to_string(i + 1);
    }
    return files;
}
