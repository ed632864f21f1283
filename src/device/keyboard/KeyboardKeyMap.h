#pragma once

#include "profile/ProfileRecords.h"

#include <array>
#include <cstdint>
#include <vector>

// Where each of the keyboard's 170 physical keys sits in its key block (K slots of 3 bytes in
// the device's own order) and which light it has. Key j is found by its factory code: the
// first slot holding that code. Its light is the light index block's byte of that slot.
// Key j takes its function from entry j of the profile's key list and its colour from light j.
class KeyboardKeyMap {
public:
    static constexpr int kKeyCount = 170;
    static constexpr uint8_t kNone = 255;
    static constexpr uint8_t kMacroRepeatMode = 0x70;  // 'p': macro number, repeat mode
    static constexpr uint8_t kMacroRepeatCount = 0x71; // 'q': macro number, repeat count

    // A key's light colour and its brightness 0-255.
    struct Rgb {
        uint8_t red, green, blue, brightness;
    };

    // The factory code of every physical key; 20 00 00 marks an empty position.
    static const std::array<KeyFunction, kKeyCount>& FactoryCodes();

    KeyboardKeyMap();
    // Rebuilds both maps from a key block and the light index block read with it.
    void Rebuild(const std::vector<uint8_t>& keyBlock, const std::vector<uint8_t>& lightIndexBlock);
    // Takes the slots kept from an earlier run's factory block (a key given another key's code
    // is no longer found by its own) and the lights of the light index block read now. False,
    // and nothing changed, when the list is not one slot or kNone per key below slotCount.
    bool Adopt(const std::vector<uint8_t>& slots, int slotCount, const std::vector<uint8_t>& lightIndexBlock);
    std::vector<uint8_t> Slots() const { return {m_slots.begin(), m_slots.end()}; }
    // kNone when the key has no slot (or no light) or is out of range.
    uint8_t SlotOf(int key) const;
    uint8_t LightOf(int key) const;

    // The macro numbers below macroCount that keys with a slot use, each once, in the order of
    // first use: the order in which the macros are uploaded.
    std::vector<int> UsedMacros(const std::vector<KeyAssignment>& keys, int macroCount) const;
    // The key block with every slotted key's function in its slot; keys without a slot are
    // skipped. Macros go by their upload position; one that names no macro falls back to the
    // key's default function.
    std::vector<uint8_t> WriteAssignments(std::vector<uint8_t> keyBlock, const std::vector<KeyAssignment>& keys,
                                          int macroCount) const;
    // The frame for the light stream: K x 3 bytes where the light of key j receives colour j
    // (red, green, blue scaled by brightness / 256); lights past the block stay black.
    std::vector<uint8_t> LightFrame(const std::vector<Rgb>& colours, int slotCount) const;

private:
    static bool IsMacro(const KeyFunction& function);
    void FindLights(const std::vector<uint8_t>& lightIndexBlock);

    std::array<uint8_t, kKeyCount> m_slots;
    std::array<uint8_t, kKeyCount> m_lights;
};
