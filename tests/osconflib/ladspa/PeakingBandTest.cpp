/*
 * Tests one peaking filter band at 48 kHz, driven by a 1 kHz tone at its centre frequency. One
 * test checks that a 0 dB gain leaves samples exactly equal, both on a fresh band and after a 12
 * dB excursion has been undone and half a second has passed. The other moves the gain partway
 * through a block for six pairs of gains. It bounds the largest sample-to-sample step around the
 * change, then checks the level the tone settles at.
 */
#include "osconflib/ladspa/PeakingBand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr unsigned long kRate = 48000;
constexpr float kCentre = 1000.0f;
constexpr float kQ = 1.414f;

std::vector<float> Sine(size_t count, float amplitude, size_t start = 0)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * kCentre * double(start + i) / kRate));
    return samples;
}

float LargestStep(const std::vector<float>& samples, size_t from, size_t to)
{
    float largest = 0.0f;
    // Starts at from + 1 so every step compares two samples inside the range.
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

float Peak(const std::vector<float>& samples, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// A band at rest at 0 dB passes its sound bit for bit, also after it was moved and came back.
TEST(PeakingBand, AtRestAtZeroDecibelsItPassesTheSoundBitForBit)
{
    osconf::PeakingBand band(kRate);
    band.Set(kCentre, kQ, 0.0f);
    band.Reset();
    const std::vector<float> tone = Sine(kRate / 2, 0.3f);
    std::vector<float> heard(tone.size());
    band.Process(tone.data(), heard.data(), tone.size());
    EXPECT_EQ(heard, tone) << "fresh at 0 dB";

    band.Set(kCentre, kQ, 12.0f);
    band.Process(tone.data(), heard.data(), tone.size());
    EXPECT_NE(heard, tone);
    band.Set(kCentre, kQ, 0.0f);
    band.Process(tone.data(), heard.data(), tone.size());
    const std::vector<float> later = Sine(tone.size(), 0.3f, tone.size());
    // The 0 dB block before this one lets the band settle; only this later block, which continues
    // the tone's phase, must match bit for bit.
    band.Process(later.data(), heard.data(), later.size());
    EXPECT_EQ(heard, later) << "back at 0 dB and rested";
}

// A gain moved while a tone at the band's centre plays: no sample steps further than the tone
// itself does at the louder of the two gains, and the tone ends at the new gain.
TEST(PeakingBand, AGainMovedWhileATonePlaysGlidesThereWithoutAClick)
{
    const struct {
        float from;
        float to;
    } moves[] = {{0, 12}, {12, -12}, {-12, 0}, {0, 24}, {24, -24}, {-24, 24}};
    constexpr size_t kPeriod = 1024;
    for (const auto& move : moves) {
        osconf::PeakingBand band(kRate);
        band.Set(kCentre, kQ, move.from);
        band.Reset();
        const std::vector<float> tone = Sine(kRate, 0.05f);
        std::vector<float> heard(tone.size());
        // 24000 + 317 = 24317 falls in the block starting at 23552, so that block is split into
        // 765 frames at the old gain and 259 at the new.
        const size_t change = kRate / 2 + 317; // mid-period, at no special phase
        for (size_t at = 0; at < tone.size(); at += kPeriod) {
            const size_t count = std::min(kPeriod, tone.size() - at);
            if (at <= change && change < at + count) {
                band.Process(tone.data() + at, heard.data() + at, change - at);
                band.Set(kCentre, kQ, move.to);
                band.Process(tone.data() + change, heard.data() + change, at + count - change);
            } else {
                band.Process(tone.data() + at, heard.data() + at, count);
            }
        }
        // A sine of amplitude A steps by at most about A·2πf/rate per sample; for 0 to 12 dB,
        // louder ≈ 0.05·3.98 ≈ 0.199 and toneStep ≈ 0.199·0.1309 ≈ 0.026, with 2% allowed over.
        const float louder = 0.05f * std::pow(10.0f, std::max(move.from, move.to) / 20.0f);
        const float toneStep = louder * static_cast<float>(2 * M_PI * kCentre / kRate);
        EXPECT_LE(LargestStep(heard, change - 2400, change + 2400), toneStep * 1.02f)
            << move.from << " to " << move.to << " dB";
        // The last 4800 samples are 100 ms, or 100 periods of the tone; their peak over 0.05, in
        // dB, must be within 0.1 dB of the target gain.
        const float settled = Peak(heard, tone.size() - 4800, tone.size());
        EXPECT_NEAR(20 * std::log10(settled / 0.05f), move.to, 0.1) << move.from << " to " << move.to << " dB";
    }
}

} // namespace
