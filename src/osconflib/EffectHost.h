#pragma once

#include "osconflib/EffectSettings.h"

#include <cstdint>

namespace osconf {

// Runs the headset's sound effects somewhere they are heard, or says it cannot.
class EffectHost {
public:
    virtual ~EffectHost() = default;
    // Makes what is heard follow settings; returns at once, the sound follows within a period.
    virtual void Apply(const EffectSettings& settings) = 0;
    // The "GetSupportFeature" bits of the effects that cannot be heard here (0: all can).
    virtual int32_t UnavailableEffects() const = 0;
};

} // namespace osconf
