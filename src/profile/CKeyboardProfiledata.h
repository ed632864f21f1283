#pragma once

#include "profile/CBasicProfiledata.h"

#include <cstdint>
#include <vector>

// The keyboard's system settings: six 16-bit values, passed to the keyboard model as three
// 32-bit values with the first of each pair in the low half.
struct KeyboardSystemSettings {
    enum Field {
        RepeatRate = 0,  // "SystemStages"."Repeat": key repeat rate (profile only)
        RepeatDelay = 1, // "SystemStages"."RepeatDelay": choice 0-3 (profile only)
        SixKeyFlag = 2,  // "SystemStages"."Key6Flag": six-key roll-over
        ReportRate = 3,  // "SystemStages"."PollingRate": report rate code 0-3
        WFlag = 4,       // "SystemStages"."WFlag"
        WinFlag = 5,     // "SystemStages"."WinFlag": Windows key lock
        Count = 6
    };
    uint16_t values[Count] {};
    bool operator==(const KeyboardSystemSettings&) const = default;
};
static_assert(sizeof(KeyboardSystemSettings) == 12);

// One key's colour in a custom lighting group ("Red", "Green", "Blue", "Alpha").
struct LightColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0; // the brightness the colour was painted with
    bool operator==(const LightColor&) const = default;
};

// The keyboard's profile object: the common sections plus its system settings ("SystemStages")
// and its pages of per-key custom colours ("CustomLightMode").
class CKeyboardProfiledata : public CBasicProfiledata {
public:
    // The keyboard holds five pages of custom colours; a group outside them reads as zeros and
    // is never written.
    static constexpr int kCustomGroups = kCustomColourGroups;
    // What the keyboard page offers: repeat rates 0..31 (its slider), four choices of repeat
    // delay and of report rate, and on/off for the flags.
    static constexpr int kMaxRepeatRate = 31;
    static constexpr int kChoices = 4;

    // What the keyboard offers for its own sections, added to offer (CBasicProfiledata::HoldToOffer):
    // the system settings, the custom colour group and every custom colour.
    void AddKeyboardOffer(OfferedValues& offer) const;

    // All zero without "SystemStages"; values outside 0..65535 are clamped.
    KeyboardSystemSettings GetKeyboardSystem();
    void SetKeyboardSystem(const KeyboardSystemSettings& settings);
    // Exactly count colours (at most kMaxLights) of the group. A missing group or key, or one
    // that is no object, is written into the node as four zeros (saved with the next save).
    std::vector<LightColor> GetCustomLightColors(int group, int count);
    // Writes colour j to key j of the group; keys past the list stay as they are.
    void SetCustomLightColors(const std::vector<LightColor>& colors, int group);
    // The held colours of the last get or set.
    const std::vector<LightColor>& CurrentCustomLightColors() const { return m_colors; }
    // 0 when missing; clamped to the five groups.
    int GetCustomLightGroup();
    void SetCustomLightGroup(int group);
    // The key slot of each physical key as the keyboard's factory key block gave it ("KeySlots":
    // "SlotCount" K and "Slots", one number per key, 255 for none), kept so that a key given
    // another key's code is still found after a restart. Empty when missing or kept for
    // another slot count; the key map checks the numbers.
    std::vector<uint8_t> GetKeySlots(int slotCount);
    void SetKeySlots(const std::vector<uint8_t>& slots, int slotCount);

private:
    KeyboardSystemSettings m_system;
    std::vector<LightColor> m_colors;
    int m_group = 0;
};
