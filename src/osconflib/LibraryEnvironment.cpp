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
    // For example QV742_SIM="mouse,headset" counts as simulated, while "headsets" or " headset" do
    // not.
    const bool simulated = ListsHeadset(std::getenv("QV742_SIM"));
    if (simulated)
        options.headsetNodes = HeadsetNodes{HeadsetNodes::kSimulatedSink, HeadsetNodes::kSimulatedSource};
    if (const char* device = std::getenv("QV742_OSCONF_ALSA_DEVICE"); device && *device) {
        // The lambda keeps its own copy of the name, so later calls do not go back to the
        // environment.
        options.alsaDevice = [name = std::string(device)] { return name; };
        return options;
    }
    // With no alsaDevice the library falls back to the store alone, so no card is opened.
    if (simulated)
        return options;
    options.card = FindHeadsetCard();
    // With card -1 and empty names, Names never matches, so no node counts as the headset's.
    options.headsetNodes = HeadsetNodes{"", "", options.card};
    // Plugged again, the headset may come back as another card.
    if (options.card >= 0)
        options.alsaDevice = [] {
            // The search is repeated on each call, so a replugged headset is found under its new
            // number; an empty string means it is gone.
            int card = FindHeadsetCard();
            return card >= 0 ? "hw:" + std::to_string(card) : std::string();
        };
    return options;
}

int LibraryEnvironment::FindHeadsetCard()
{
    return HeadsetCard::Find("/proc/asound", HeadsetCard::VendorId(), HeadsetCard::ProductId());
}

bool LibraryEnvironment::ListsHeadset(const char* simulated)
{
    // A null pointer reads as an empty list and so answers false.
    std::istringstream list(simulated ? simulated : "");
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name == "headset")
            return true;
    }
    return false;
}

} // namespace osconf
