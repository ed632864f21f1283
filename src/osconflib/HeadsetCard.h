#pragma once

#include <cstdint>
#include <string>

namespace osconf {

// Finds the ALSA card of the headset among the USB sound cards.
class HeadsetCard {
public:
    // The headset's USB vendor and product ids, those of the program's match table.
    static uint16_t VendorId();
    static uint16_t ProductId();

    // The number of the first card in asoundFolder ("/proc/asound") whose "usbid" file reads
    // "vvvv:pppp" with these ids; -1 when there is none.
    static int Find(const std::string& asoundFolder, uint16_t vendorId, uint16_t productId);
};

} // namespace osconf
