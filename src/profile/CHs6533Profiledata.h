#pragma once

#include "profile/CBasicProfiledata.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The headset's sound settings as the profile keeps them in "SystemSetStages".
struct HeadsetSystemSettings {
    int32_t magicEnable = 0;        // "MagicEnable": voice changer on 1, off 0
    int32_t magicType = 0;          // "MagicType": voice type 1..4, 0 none
    int32_t eqType = 0;             // "EqType": preset 1..12, 13 custom, 0 none chosen yet
    int32_t customEqSeletIndex = 0; // "CustomEqSeletIndex": the selected custom curve
    int32_t micInSelect = 0;        // "MicInSelect": microphone on 1, muted 0
    int32_t micInValue = 0;         // "MicInValue": microphone level 0..100
    int32_t micMoniterSelect = 0;   // "MicMoniterSelect": monitor on 1, muted 0
    int32_t micMoniterValue = 0;    // "MicMoniterValue": monitor level 0..100
    bool operator==(const HeadsetSystemSettings&) const = default;
};

// Surround and room effect switches, kept in "SurroundSetStages".
struct HeadsetSurroundSettings {
    int32_t surroundEnable = 0;    // "SurroundEnable": virtual 7.1 on 1
    int32_t reverbEnable = 0;      // "ReverbEnable": room effect on 1
    int32_t reverbEnvironment = 0; // "ReverbEnvironment": room kind 0..kMaxEnvironment
    bool operator==(const HeadsetSurroundSettings&) const = default;
};

// The headset's profile object: the common sections plus its sound settings, the band levels of
// the twelve equaliser presets ("EQHzValueInfo"), and the user's named custom curves
// ("CustomEQNameInfo" with their levels in "CustomEQHzValueInfo", index for index).
class CHs6533Profiledata : public CBasicProfiledata {
public:
    static constexpr int kBandCount = 10;
    static constexpr int kPresetCount = 12;
    static constexpr int kCustomEqType = 13;
    static constexpr int kMaxCustomCurves = 20;
    static constexpr int kMinBandLevel = -20;
    static constexpr int kMaxBandLevel = 20;
    static constexpr int kMaxLevel = 100;
    static constexpr int kVoiceTypes = 4;
    static constexpr int kMaxEnvironment = 3;
    static constexpr size_t kMaxNameBytes = 64;
    using Bands = std::array<int, kBandCount>;

    // What the headset offers for its own sections, added to offer (CBasicProfiledata::HoldToOffer):
    // every sound setting's range and the levels of the preset and custom curves.
    void AddHeadsetOffer(OfferedValues& offer) const;

    // All zero without the section; every member clamped to its range.
    HeadsetSystemSettings GetHeadsetSystem();
    void SetHeadsetSystem(const HeadsetSystemSettings& settings);
    HeadsetSurroundSettings GetSurround();
    void SetSurround(const HeadsetSurroundSettings& settings);

    // Types 0 and above 13 read as preset 1; type 13 (custom) has no preset levels: empty, and
    // the setter does nothing. A missing preset reads as zeros, which are written into the node.
    std::vector<int> GetEqBands(int type);
    void SetEqBands(int type, const Bands& bands);
    // At most kMaxCustomCurves names; a name that is no text reads as empty.
    std::vector<std::string> GetCustomEqNames();
    // Replaces the whole name list.
    void SetCustomEqNames(const std::vector<std::string>& names);
    // The levels of custom curve index (0..kMaxCustomCurves - 1); a missing curve reads as zeros,
    // written into the node. Empty for an index out of range.
    std::vector<int> GetCustomEqBands(int index);
    void SetCustomEqBands(int index, const Bands& bands);
    // Takes curve index out of "CustomEQHzValueInfo"; the later curves move up one place.
    void RemoveCustomEqBands(int index);

private:
    std::vector<int> ReadBands(const char* section, int index);
    void WriteBands(const char* section, int index, const Bands& bands);

    HeadsetSystemSettings m_system;
    HeadsetSurroundSettings m_surround;
};
