#pragma once

// Reduces the recorder's blocks of 500 samples to 25 band levels for the keyboard: each band
// looks at how much four neighbouring samples changed since the last block, and keeps a running
// mean and deviation of that change. Every third block the means are due for the keyboard.

#include "platform/AudioRecorderProtocol.h"

#include <array>
#include <cstdint>

class AudioBandReducer {
public:
    static constexpr int kBands = 25;
    static constexpr int kPerBand = 4; // samples 5j .. 5j+3 make band j
    static constexpr int kBlocksPerLevels = 3;
    // Samples beyond this magnitude (only a broken sender makes them) are clamped first.
    static constexpr int32_t kMaxSample = 1 << 20;

    using Samples = std::array<int32_t, platform::audiorecorder::kSampleCount>;
    using Bands = std::array<int32_t, kBands>;

    // Takes one block; true when the means are due for the keyboard (the block count then
    // starts again).
    bool Reduce(const Samples& samples);
    const Bands& Means() const { return m_means; }
    const Bands& Deviations() const { return m_deviations; }

private:
    Samples m_previous{};
    Bands m_means{};
    Bands m_deviations{};
    int m_blocks = 0;
};
