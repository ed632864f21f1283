#pragma once

#include "osconflib/PropertyTable.h"

#include <array>
#include <cstdint>

namespace osconf {

// The sound effects as the store holds them; a setting never written counts as off or 0.
struct EffectSettings {
    bool equaliser = false;
    std::array<int32_t, kBandCount> bands{}; // dB
    bool surround = false;
    bool reverb = false;
    int32_t environment = 0;
    int32_t roomSize = 0;
    bool noiseCancelling = false;
    bool voiceChanger = false;
    int32_t voiceType = 0;

    bool operator==(const EffectSettings&) const = default;
};

} // namespace osconf
