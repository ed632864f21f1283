#include "osconflib/ladspa/SpeexDenoiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr unsigned long kRate = 48000;

// How late a 1 kHz tone that starts out of silence comes out, in samples, with the sound
// handed over in periods of the given sizes (repeated).
long ToneDelay(const std::vector<size_t>& periods)
{
    const size_t start = kRate / 5;
    std::vector<float> samples(kRate / 2, 0.0f);
    for (size_t i = start; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * double(i - start) / kRate));
    osconf::SpeexDenoiser denoiser(kRate);
    denoiser.SetSuppression(-30.0f);
    for (size_t at = 0, next = 0; at < samples.size(); next = (next + 1) % periods.size()) {
        const size_t count = std::min(periods[next], samples.size() - at);
        denoiser.Process(samples.data() + at, samples.data() + at, count);
        at += count;
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 0.1f)
            return static_cast<long>(i - start);
    }
    return -1;
}

// Periods of whole frames pass with the preprocessor's own frame of delay; from a period that
// ends within a frame on, one frame more, for good.
TEST(SpeexDenoiser, ATonesDelayIsAFrameOrTwo)
{
    const struct {
        std::vector<size_t> periods;
        long frames;
    } cases[] = {{{1024}, 1}, {{256}, 1}, {{2048, 512}, 1}, {{1000}, 2}, {{1024, 1024, 100, 1024}, 2}};
    for (const auto& each : cases) {
        const long delay = ToneDelay(each.periods);
        EXPECT_GE(delay, each.frames * 256 - 256 / 4) << "first period " << each.periods[0];
        EXPECT_LE(delay, each.frames * 256 + 256 / 4) << "first period " << each.periods[0];
    }
}

} // namespace
