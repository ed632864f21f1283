#pragma once

// The headset's light output reports: its 13 lights (0-12) as twelve 17-byte output reports,
// one per colour channel, half of the lights and target.

#include <array>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct HeadsetLightReport {
    uint8_t reportId = 0xFF; // 0
    uint8_t target = 0;      // 1: 0x22 or 0x44
    uint8_t channel = 0;     // 2: 0xAA + k for lights 0-6 of channel k (red, green, blue), 0xAD + k for lights 7-12
    uint8_t zero = 0;        // 3
    uint8_t values[7] {};    // 4-10: lights 0-6; or lights 7-12 then light 6 again
    uint8_t padding[6] {};   // 11-16
};
#pragma pack(pop)
static_assert(sizeof(HeadsetLightReport) == 17);

constexpr int kHeadsetLights = 13;
constexpr int kHeadsetLightReports = 12;
// The headset takes no channel value above this.
constexpr uint8_t kHeadsetMaxChannelValue = 247;

// The reports for the per-light colours (lighting::PackLight values: red, green, blue and a
// brightness 0-255), in sending order: each channel to target 0x22, then to 0x44. Lights the
// list lacks are dark.
std::array<HeadsetLightReport, kHeadsetLightReports> BuildHeadsetLightReports(const std::vector<uint32_t>& lights);
