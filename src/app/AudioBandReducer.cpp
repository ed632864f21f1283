/*
 * Turns each sample's absolute change since the previous block into per-band statistics; the
 * caller takes Means only when Reduce returns true, which is every third call.
 */
#include "app/AudioBandReducer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool AudioBandReducer::Reduce(const Samples& samples)
{
    ++m_blocks;
    std::array<uint64_t, platform::audiorecorder::kSampleCount> change{};
    for (size_t i = 0; i < samples.size(); ++i) {
        const int64_t now = std::clamp(samples[i], -kMaxSample, kMaxSample);
        change[i] = static_cast<uint64_t>(std::llabs(now - m_previous[i]));
        m_previous[i] = static_cast<int32_t>(now);
    }
    for (size_t band = 0; band < kBands; ++band) {
        // Band j reads changes 5j..5j+3, so only indices up to 123 feed a band; later samples only
        // update m_previous.
        const size_t first = band * 5;
        uint64_t sum = 0;
        for (size_t k = 0; k < kPerBand; ++k)
            sum += change[first + k];
        // Unsigned integer divisions; the previous block's mean and deviation run on.
        const uint64_t mean = (static_cast<uint64_t>(m_means[band]) + sum) / kPerBand;
        uint64_t spread = static_cast<uint64_t>(m_deviations[band]);
        for (size_t k = 0; k < kPerBand; ++k) {
            const int64_t off = static_cast<int64_t>(change[first + k]) - static_cast<int64_t>(mean);
            spread += static_cast<uint64_t>(off * off);
        }
        m_means[band] = static_cast<int32_t>(mean);
        // Example: changes 2, 4, 6, 8 with a previous mean and deviation of 0 give mean 20/4 = 5,
        // spread 20, 20/3 = 6, and a deviation of 2.
        m_deviations[band] = static_cast<int32_t>(std::sqrt(static_cast<double>(spread / (kPerBand - 1))));
    }
    if (m_blocks < kBlocksPerLevels)
        return false;
    m_blocks = 0;
    return true;
}
