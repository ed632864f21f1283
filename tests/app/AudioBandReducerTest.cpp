// The reduction of the recorder's 500 samples to 25 band levels, block after block: how much
// each of a band's four samples changed, a running mean and deviation with integer divisions,
// levels due every third block.

#include "app/AudioBandReducer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Step {
    std::map<int, int32_t> samples; // the block's non-zero samples
    bool due;
    int32_t mean0, deviation0, mean1, deviation1; // bands 0 (samples 0-3) and 1 (5-8)
};

TEST(AudioBandReducer, RunsMeansAndDeviationsOverBlocks)
{
    const Step steps[] = {
        // Band 0 rises by 8 everywhere: mean (0 + 32) / 4, no spread.
        {{{0, 8}, {1, 8}, {2, 8}, {3, 8}}, false, 8, 0, 0, 0},
        // Back to 0: the same change again; mean (8 + 32) / 4 = 10, spread 4 x 2^2 = 16, sqrt(16 / 3).
        // Band 1 changes by 0, 4, 8, 12: mean 6, spread 36 + 4 + 4 + 36 = 80, sqrt(80 / 3) = 5.
        {{{6, 4}, {7, 8}, {8, 12}}, false, 10, 2, 6, 5},
        // Sample 4 is in no band; bands 0 and 1 still: means 10 / 4 = 2 and 6 / 4 = 1, deviations
        // sqrt((2 + 16) / 3) = 2 and sqrt((5 + 4) / 3) = 1. Third block: due.
        {{{4, 1000}, {6, 4}, {7, 8}, {8, 12}}, true, 2, 2, 1, 1},
        // The count starts again; band 1 changes back: mean (1 + 24) / 4, sqrt((1 + 80) / 3) = 5.
        {{}, false, 0, 0, 6, 5},
    };
    AudioBandReducer reducer;
    int index = 0;
    for (const Step& step : steps) {
        AudioBandReducer::Samples samples{};
        for (const auto& [i, value] : step.samples)
            samples[size_t(i)] = value;
        EXPECT_EQ(reducer.Reduce(samples), step.due) << "step " << index;
        EXPECT_EQ(reducer.Means()[0], step.mean0) << "step " << index;
        EXPECT_EQ(reducer.Deviations()[0], step.deviation0) << "step " << index;
        EXPECT_EQ(reducer.Means()[1], step.mean1) << "step " << index;
        EXPECT_EQ(reducer.Deviations()[1], step.deviation1) << "step " << index;
        EXPECT_EQ(reducer.Means()[24], 0) << "step " << index;
        ++index;
    }
}

TEST(AudioBandReducer, ExtremeSamplesNeitherOverflowNorGoNegative)
{
    AudioBandReducer reducer;
    AudioBandReducer::Samples high, low;
    high.fill(INT32_MAX);
    low.fill(INT32_MIN);
    for (int block = 0; block < 30; ++block) {
        reducer.Reduce(block % 2 ? high : low);
        for (int band = 0; band < AudioBandReducer::kBands; ++band) {
            EXPECT_GE(reducer.Means()[size_t(band)], 0);
            EXPECT_GE(reducer.Deviations()[size_t(band)], 0);
        }
    }
    // A change of 2^21 each block settles at 4 x 2^21 / 3.
    EXPECT_NEAR(reducer.Means()[0], 4 * (2 << 20) / 3, 2);
}

} // namespace
