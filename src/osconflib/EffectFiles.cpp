#include "osconflib/EffectFiles.h"

#include "osconflib/HeadResponses.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"

#include <dlfcn.h>

#include <filesystem>

namespace osconf {

namespace {

// The folder this library was loaded from.
std::string LibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&EffectFiles::Find), &info) == 0 || !info.dli_fname)
        return "";
    // A library loaded by a relative path is named so; the sound server's loader needs the whole path.
    std::error_code error;
    const std::filesystem::path library = std::filesystem::absolute(info.dli_fname, error);
    return error ? "" : library.parent_path().string();
}

} // namespace

EffectFiles EffectFiles::Find()
{
    EffectFiles files;
    const std::string filters = LibraryFolder() + "/" + kFiltersFile;
    std::error_code error;
    if (std::filesystem::is_regular_file(filters, error))
        files.filters = filters;
    HeadResponses head;
    // The sound server reads the responses from the runtime folder: only one that is this user's alone.
    const std::string runtime = platform::Folders::RuntimeFolder();
    const std::string folder = runtime + "/head-responses";
    if (platform::EnsurePrivateFolder(runtime) && head.Load(HeadResponses::kDefaultSet) && head.Write(folder))
        files.headResponses = folder;
    return files;
}

} // namespace osconf
