/*
 * Checks AudioAnalyser by feeding it synthetic 48 kHz sine mixes and inspecting the blocks it
 * passes to its callback: per-band levels plus colour, loudness, peak band and beat values.
 * `Sines` builds the mixes and `Analyse` collects every block from one feed. `Peaks` reduces a
 * block's bands to the loudest of each loud run, and `Bin` places tones exactly on FFT bin
 * centres. The tests cover band placement, two tones, silence, block timing across odd fragment
 * sizes, and colour under a style and gain.
 */
#include "audiorecord/AudioAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ar = platform::audiorecorder;

namespace {

constexpr int kRate = 48000;

// Sums each (frequency, amplitude) pair into `count` samples, starting at phase zero.
std::vector<float> Sines(const std::vector<std::pair<double, double>>& tones, int count)
{
    std::vector<float> samples(size_t(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        for (const auto& [hz, amplitude] : tones)
            samples[size_t(i)] += static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / kRate));
    }
    return samples;
}

// The blocks of feeding samples in one go.
std::vector<AudioAnalyser::Block> Analyse(const std::vector<float>& samples)
{
    std::vector<AudioAnalyser::Block> blocks;
    // Each block is copied out of the callback, so the vector keeps all of them after the analyser
    // is gone.
    AudioAnalyser analyser(kRate, [&](const AudioAnalyser::Block& block) { blocks.push_back(block); });
    analyser.Feed(samples.data(), samples.size());
    return blocks;
}

// The loudest band of every run of bands at least half as loud as the loudest of all.
std::vector<int> Peaks(const ar::SampleRecord& record)
{
    const int32_t loudest = *std::max_element(record.value, record.value + ar::kSampleCount);
    std::vector<int> peaks;
    bool inRun = false;
    // For example, with levels {0,10,30,20,0,25} the loudest is 30 and the threshold 15. Bands 2–3
    // form one run with peak 2, and band 5 forms a second run. For all-zero input every band
    // passes 0 >= 0, giving a single peak at band 0.
    for (int band = 0; band < ar::kSampleCount; ++band) {
        const bool loud = record.value[band] >= loudest / 2;
        if (loud && !inRun)
            peaks.push_back(band);
        else if (loud && record.value[band] > record.value[peaks.back()])
            peaks.back() = band;
        inRun = loud;
    }
    return peaks;
}

// The centre frequency of FFT bin k: a sine there is not smeared between two bins.
double Bin(int k)
{
    return k * double(kRate) / AudioAnalyser::kFftSize;
}

TEST(AudioAnalyser, ASineLandsInItsBand)
{
    for (double hz : {Bin(11), Bin(43), Bin(256)}) {
        // Half a second of the tone, so the last block sees it in steady state.
        const auto blocks = Analyse(Sines({{hz, 0.5}}, kRate / 2));
        ASSERT_FALSE(blocks.empty());
        const auto& last = blocks.back();
        const auto peaks = Peaks(last.samples);
        const int band = AudioAnalyser::BandOf(hz);
        ASSERT_EQ(peaks.size(), 1u) << hz;
        EXPECT_NEAR(peaks[0], band, 2) << hz;
        // -6 dB: well above the floor, below full scale.
        EXPECT_GT(last.samples.value[peaks[0]], ar::kFullScale * 8 / 10) << hz;
        EXPECT_LT(last.samples.value[peaks[0]], ar::kFullScale) << hz;
        // Leakage is checked only more than 60 bands from the tone's band.
        for (int far = 0; far < ar::kSampleCount; ++far) {
            if (std::abs(far - band) > 60)
                EXPECT_LT(last.samples.value[far], ar::kFullScale / 4) << hz << " band " << far;
        }
        EXPECT_NEAR(last.values.peakBand, band, 2) << hz;
    }
}

TEST(AudioAnalyser, TwoSinesGiveTwoBands)
{
    // Both tones are at 0.3, so each peak reaches well over half of the loudest.
    const auto blocks = Analyse(Sines({{Bin(9), 0.3}, {Bin(128), 0.3}}, kRate / 2));
    const auto peaks = Peaks(blocks.back().samples);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], AudioAnalyser::BandOf(Bin(9)), 2);
    EXPECT_NEAR(peaks[1], AudioAnalyser::BandOf(Bin(128)), 2);
}

TEST(AudioAnalyser, SilenceGivesZeros)
{
    // 12000 zero samples; every block's bands and all six derived values must be zero.
    const auto blocks = Analyse(std::vector<float>(kRate / 4, 0.0f));
    ASSERT_FALSE(blocks.empty());
    for (const auto& block : blocks) {
        EXPECT_TRUE(std::all_of(block.samples.value, block.samples.value + ar::kSampleCount, [](int32_t v) { return v == 0; }));
        EXPECT_EQ(block.values.red + block.values.green + block.values.blue + block.values.loudness + block.values.peakBand +
                      block.values.beat,
                  0);
    }
}

TEST(AudioAnalyser, SixtyBlocksASecondWhateverTheFragments)
{
    int blocks = 0;
    AudioAnalyser analyser(kRate, [&](const AudioAnalyser::Block&) { ++blocks; });
    // 48000 / 60 = 800 samples per block.
    EXPECT_EQ(analyser.HopSize(), kRate / 60);
    const std::vector<float> second = Sines({{440.0, 0.2}}, kRate);
    // Fragments of odd sizes, as a sound server hands them over.
    size_t fed = 0;
    // 1+767+31+4096+800+1 = 5696 samples, which yields 7 whole blocks (5600) with 96 samples left
    // over.
    for (size_t size : {1u, 767u, 31u, 4096u, 800u, 1u}) {
        analyser.Feed(second.data() + fed, size);
        fed += size;
    }
    EXPECT_EQ(blocks, int(fed / 800));
    analyser.Feed(second.data() + fed, second.size() - fed);
    EXPECT_EQ(blocks, 60);
    // The full second is exactly 60 × 800, so 799 new samples complete no block, and the next one
    // completes the 61st.
    analyser.Feed(second.data(), 799);
    EXPECT_EQ(blocks, 60);
    analyser.Feed(second.data(), 1);
    EXPECT_EQ(blocks, 61);
}

TEST(AudioAnalyser, ColourFollowsTheStyleAndTheBandsLoudness)
{
    std::vector<AudioAnalyser::Block> blocks;
    AudioAnalyser analyser(kRate, [&](const AudioAnalyser::Block& block) { blocks.push_back(block); });
    analyser.SetStyle(9, 1, 5);
    const auto bass = Sines({{100.0, 0.5}}, kRate / 4);
    analyser.Feed(bass.data(), bass.size());
    const auto& values = blocks.back().values;
    EXPECT_GT(values.red, 200); // a loud bass at full red
    EXPECT_LT(values.green, values.red / 4); // little in the middle, nothing in the highs
    EXPECT_EQ(values.blue, 0);
    // A quarter second of a 100 Hz tone at 0.5.
    EXPECT_GT(values.loudness, 800);

    analyser.SetGain(0, 0);
    // After the gain is set to zero, one hop of the same tone gives no red.
    analyser.Feed(bass.data(), 800);
    EXPECT_EQ(blocks.back().values.red, 0);
}

} // namespace
