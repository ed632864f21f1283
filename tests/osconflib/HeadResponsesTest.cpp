#include "osconflib/HeadResponses.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Put(std::string& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A made-up head: 16-bit responses of two taps, one direction straight down and up and four
// around the horizontal plane (0, 90, 180, 270 degrees), each with its own taps and delay.
std::string MadeUpSet()
{
    std::string bytes = "MinPHR02";
    Put(bytes, 48000, 4);
    Put(bytes, 0, 1); // 16-bit
    Put(bytes, 0, 1); // left ear only
    Put(bytes, 2, 1); // taps
    Put(bytes, 1, 1); // one field
    Put(bytes, 1000, 2);
    Put(bytes, 3, 1); // elevations
    for (uint32_t azimuths : {1, 4, 1})
        Put(bytes, azimuths, 1);
    Put(bytes, 100, 2);
    Put(bytes, 100, 2);
    for (int k = 1; k <= 4; ++k) {
        Put(bytes, static_cast<uint32_t>(1000 * k), 2);
        Put(bytes, static_cast<uint16_t>(-500 * k), 2);
    }
    Put(bytes, 7, 2);
    Put(bytes, 7, 2);
    for (uint32_t delay : {0, 3, 5, 7, 9, 0})
        Put(bytes, delay, 1);
    return bytes;
}

// One ear of a written stereo float WAV file.
std::vector<float> Ear(const std::string& wav, int ear)
{
    std::vector<float> samples;
    for (size_t at = 44 + 4 * static_cast<size_t>(ear); at + 4 <= wav.size(); at += 8) {
        float sample;
        std::memcpy(&sample, wav.data() + at, 4);
        samples.push_back(sample);
    }
    return samples;
}

std::vector<float> Delayed(int delay, std::vector<float> taps)
{
    taps.insert(taps.begin(), static_cast<size_t>(delay), 0.0f);
    return taps;
}

// The side-left loudspeaker (270 degrees): the left ear hears the 270-degree response with its
// delay, the right ear the mirror image's (90 degrees), later by its own delay.
TEST(HeadResponses, EachEarHearsALoudspeakerThroughItsOwnResponseAndDelay)
{
    testsupport::TempFolder folder;
    testsupport::WriteFileBytes(folder / "head.mhr", MadeUpSet());
    osconf::HeadResponses head;
    ASSERT_TRUE(head.Load(folder / "head.mhr"));
    ASSERT_TRUE(head.Write(folder / "out"));
    const std::string sideLeft = testsupport::ReadFileBytes(folder / "out/SL.wav");
    ASSERT_GE(sideLeft.size(), 44u);
    EXPECT_EQ(sideLeft.substr(0, 4), "RIFF");
    const std::vector<float> left = Delayed(9, {4000 / 32768.0f, -2000 / 32768.0f});
    std::vector<float> right = Delayed(5, {2000 / 32768.0f, -1000 / 32768.0f});
    right.resize(left.size(), 0.0f);
    EXPECT_EQ(Ear(sideLeft, 0), left);
    EXPECT_EQ(Ear(sideLeft, 1), right);
    for (const auto& speaker : osconf::HeadResponses::kSpeakers)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / ("out/" + std::string(speaker.position) + ".wav")));
}

TEST(HeadResponses, ASetCutShortOrOfAnotherKindIsRefused)
{
    testsupport::TempFolder folder;
    const std::string set = MadeUpSet();
    const std::string cases[] = {set.substr(0, set.size() - 3), "MinPHR03" + set.substr(8), ""};
    for (const std::string& bytes : cases) {
        testsupport::WriteFileBytes(folder / "head.mhr", bytes);
        osconf::HeadResponses head;
        EXPECT_FALSE(head.Load(folder / "head.mhr")) << bytes.size() << " bytes";
        EXPECT_FALSE(head.Write(folder / "out"));
    }
}

} // namespace
