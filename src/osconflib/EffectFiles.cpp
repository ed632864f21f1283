#include "osconflib/EffectFiles.h"

#include "osconflib/HeadResponses.h"
#include "platform/Folders.h"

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
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

} // namespace

EffectFiles EffectFiles::Find()
{
    EffectFiles files;
    const std::string denoiser = LibraryFolder() + "/" + kDenoiserFile;
    std::error_code error;
    if (std::filesystem::is_regular_file(denoiser, error))
        files.denoiser = denoiser;
    HeadResponses head;
    const std::string folder = platform::Folders::RuntimeFolder() + "/head-responses";
    if (head.Load(HeadResponses::kDefaultSet) && head.Write(folder))
        files.headResponses = folder;
    return files;
}

} // namespace osconf
