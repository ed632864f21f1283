#include "osconflib/LibraryEnvironment.h"

#include "osconflib/HeadsetCard.h"
#include "platform/Folders.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace osconf {

LibraryOptions LibraryEnvironment::Options()
{
    LibraryOptions options;
    // A folder that cannot be made leaves writes failing, never a store that forgets.
    const std::string folder = platform::Folders::UserDataFolder() + "/HD";
    platform::Folders::CreateFolders(folder);
    options.storePath = folder + "/osConfLib.json";
    if (const char* device = std::getenv("QV742_OSCONF_ALSA_DEVICE"); device && *device) {
        options.alsaDevice = device;
        return options;
    }
    if (ListsHeadset(std::getenv("QV742_SIM")))
        return options;
    options.card = HeadsetCard::Find("/proc/asound", HeadsetCard::VendorId(), HeadsetCard::ProductId());
    if (options.card >= 0)
        options.alsaDevice = "hw:" + std::to_string(options.card);
    return options;
}

bool LibraryEnvironment::ListsHeadset(const char* simulated)
{
    std::istringstream list(simulated ? simulated : "");
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name == "headset")
            return true;
    }
    return false;
}

} // namespace osconf
