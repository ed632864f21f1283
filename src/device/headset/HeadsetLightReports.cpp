/*
 * Builds the twelve output reports that carry 13 packed light colours to the headset. The loops
 * run channel outermost, then target, then half, so the reports go out as red to both targets,
 * then green, then blue. Each report holds seven values, each scaled by the light's brightness
 * byte and capped.
 */
#include "device/headset/HeadsetLightReports.h"

#include <algorithm>

namespace {

constexpr uint8_t kTargets[] = {0x22, 0x44};
constexpr uint8_t kFirstHalf = 0xAA;
constexpr uint8_t kSecondHalf = 0xAD;
constexpr int kHalf = 7; // lights 0-6 in the first report of a channel

// Channel k of light i scaled by its brightness, capped.
uint8_t ChannelValue(const std::vector<uint32_t>& lights, int light, int channel)
{
    if (light >= static_cast<int>(lights.size()))
        return 0;
    const uint32_t entry = lights[static_cast<size_t>(light)];
    // Channel 0 is the lowest byte of the entry, and the brightness is the top byte.
    const uint32_t component = (entry >> (8 * channel)) & 0xFF;
    const uint32_t level = entry >> 24;
    // A component of 200 at level 128 gives 200 * 128 >> 8 = 100. 255 at level 255 gives 254,
    // which is capped to kHeadsetMaxChannelValue.
    return static_cast<uint8_t>(std::min<uint32_t>((component * level) >> 8, kHeadsetMaxChannelValue));
}

} // namespace

std::array<HeadsetLightReport, kHeadsetLightReports> BuildHeadsetLightReports(const std::vector<uint32_t>& lights)
{
    std::array<HeadsetLightReport, kHeadsetLightReports> reports {};
    size_t next = 0;
    for (int channel = 0; channel < 3; ++channel) {
        for (uint8_t target : kTargets) {
            for (bool secondHalf : {false, true}) {
                HeadsetLightReport& report = reports[next++];
                report.target = target;
                // The channel index is added to the half's base byte, so channel 2 in the second
                // half is kSecondHalf + 2.
                report.channel = static_cast<uint8_t>((secondHalf ? kSecondHalf : kFirstHalf) + channel);
                for (int slot = 0; slot < kHalf; ++slot) {
                    // The second half carries lights 7-12 and then light 6 once more.
                    const int light = secondHalf ? (slot < kHeadsetLights - kHalf ? kHalf + slot : kHalf - 1) : slot;
                    report.values[slot] = ChannelValue(lights, light, channel);
                }
            }
        }
    }
    return reports;
}
