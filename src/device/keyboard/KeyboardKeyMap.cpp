/*
 * Maps each of kKeyCount logical keys to a slot in the device's key block and to a light in its
 * light index block. The slots come either from matching the factory code table against the key
 * block (Rebuild) or from slots saved earlier (Adopt). In both cases the lights are then derived
 * from the slots. The maps translate key assignments into key block bytes, with macro numbers
 * compacted, and per-key colours into a per-light frame.
 */
#include "device/keyboard/KeyboardKeyMap.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Also the type of the filler code given to every table entry past the listed rows.
constexpr uint8_t kKeyType = 0x20;

// Appends the codes of a row: a number up to 0xFF is the key usage u of the code 20 00 u.
void Append(std::vector<KeyFunction>& codes, std::initializer_list<uint32_t> row)
{
    for (uint32_t code : row) {
        // For example, 0x29 becomes 0x200029, while 0xA01B00 is kept as given.
        const uint32_t full = code <= 0xFF ? (kKeyType << 16 | code) : code;
        codes.push_back(KeyFunction::FromPacked(static_cast<int>(full)));
    }
}

// The rows are appended in order, and the trailing comments give each row's key indexes. resize
// pads the table to kKeyCount with the filler code, or cuts it there.
std::array<KeyFunction, KeyboardKeyMap::kKeyCount> BuildFactoryCodes()
{
    std::vector<KeyFunction> codes;
    Append(codes, {0x29, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}); // 0-15
    Append(codes, {0xA01B00, 0xA02400, 0x200000, 0x200000, 0x200000, 0x35});                                       // 16-21
    Append(codes, {0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27});                                   // 22-31
    Append(codes, {0x2D, 0x2E, 0x2A, 0x49, 0x4A, 0x4B, 0x53, 0x54, 0x55, 0x56});                                   // 32-41
    Append(codes, {0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12,
                   0x13, 0x2F, 0x30, 0x31, 0x4C, 0x4D, 0x4E, 0x5F, 0x60, 0x61});                                   // 42-61
    Append(codes, {0x32, 0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F,
                   0x33, 0x34, 0x28, 0x5C, 0x5D, 0x5E, 0x8A, 0x8B, 0x90, 0x91, 0x88});                             // 62-83
    Append(codes, {0x200200, 0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37, 0x38, 0x202000});             // 84-95
    Append(codes, {0x52, 0x59, 0x5A, 0x5B, 0x87, 0x89, 0x64, 0x85, 0x200000});                                     // 96-104
    Append(codes, {0x200100, 0x200800, 0x200400, 0x2C, 0x204000, 0xA00100, 0x65, 0x201000});                       // 105-112
    Append(codes, {0x50, 0x51, 0x4F, 0x62, 0x63, 0x58, 0x57});                                                     // 113-119
    Append(codes, {0xD0A201, 0xD0A202, 0xD0A203, 0xD0A204, 0xD0A205, 0x208000});                                   // 120-125
    codes.resize(KeyboardKeyMap::kKeyCount, KeyFunction{kKeyType, 0, 0});                                          // 126-169
    std::array<KeyFunction, KeyboardKeyMap::kKeyCount> table;
    std::copy(codes.begin(), codes.end(), table.begin());
    return table;
}

} // namespace

const std::array<KeyFunction, KeyboardKeyMap::kKeyCount>& KeyboardKeyMap::FactoryCodes()
{
    // Built once, on the first call, and shared by every map.
    static const std::array<KeyFunction, kKeyCount> table = BuildFactoryCodes();
    return table;
}

// Every key starts with no slot and no light until Rebuild or Adopt runs.
KeyboardKeyMap::KeyboardKeyMap()
{
    m_slots.fill(kNone);
    m_lights.fill(kNone);
}

// Each key takes the first slot whose three bytes equal its factory code. Keys with equal factory
// codes all land on the same first match. A code that is not found within the first kKeyCount
// slots gives kNone.
void KeyboardKeyMap::Rebuild(const std::vector<uint8_t>& keyBlock, const std::vector<uint8_t>& lightIndexBlock)
{
    const size_t slots = std::min<size_t>(keyBlock.size() / 3, kKeyCount);
    for (int j = 0; j < kKeyCount; ++j) {
        const KeyFunction& code = FactoryCodes()[static_cast<size_t>(j)];
        m_slots[j] = kNone;
        for (size_t k = 0; k < slots; ++k) {
            const uint8_t* slot = &keyBlock[3 * k];
            if (slot[0] == code.type && slot[1] == code.high && slot[2] == code.low) {
                m_slots[j] = static_cast<uint8_t>(k);
                break;
            }
        }
    }
    FindLights(lightIndexBlock);
}

// Takes saved slots only when there is exactly one per key and each is kNone or below both
// slotCount and kKeyCount. Otherwise the map is untouched, and false tells the caller to rebuild.
bool KeyboardKeyMap::Adopt(const std::vector<uint8_t>& slots, int slotCount, const std::vector<uint8_t>& lightIndexBlock)
{
    const bool fits = slots.size() == kKeyCount && std::all_of(slots.begin(), slots.end(), [&](uint8_t slot) {
        return slot == kNone || slot < std::min(slotCount, static_cast<int>(kKeyCount));
    });
    if (!fits)
        return false;
    std::copy(slots.begin(), slots.end(), m_slots.begin());
    FindLights(lightIndexBlock);
    return true;
}

// A key's light is the light index block byte at its slot. A slot past the end of the block gives
// kNone.
void KeyboardKeyMap::FindLights(const std::vector<uint8_t>& lightIndexBlock)
{
    for (int j = 0; j < kKeyCount; ++j) {
        const uint8_t slot = m_slots[static_cast<size_t>(j)];
        m_lights[static_cast<size_t>(j)] = slot < lightIndexBlock.size() ? lightIndexBlock[slot] : kNone;
    }
}

uint8_t KeyboardKeyMap::SlotOf(int key) const
{
    // Keys outside 0 to kKeyCount-1 give kNone, the same as a key without a slot.
    return key >= 0 && key < kKeyCount ? m_slots[static_cast<size_t>(key)] : kNone;
}

uint8_t KeyboardKeyMap::LightOf(int key) const
{
    return key >= 0 && key < kKeyCount ? m_lights[static_cast<size_t>(key)] : kNone;
}

bool KeyboardKeyMap::IsMacro(const KeyFunction& function)
{
    return function.type == kMacroRepeatMode || function.type == kMacroRepeatCount;
}

// Lists macro numbers in order of first use by keys that have a slot. Numbers at or past
// macroCount, and repeats, are skipped. For example, keys using macros 4, 1 and 4 give [4, 1].
std::vector<int> KeyboardKeyMap::UsedMacros(const std::vector<KeyAssignment>& keys, int macroCount) const
{
    std::vector<int> used;
    const int count = std::min<int>(kKeyCount, static_cast<int>(keys.size()));
    for (int j = 0; j < count; ++j) {
        const KeyFunction& function = keys[static_cast<size_t>(j)].current.function;
        const int macro = function.high;
        if (m_slots[j] != kNone && IsMacro(function) && macro < macroCount &&
            std::find(used.begin(), used.end(), macro) == used.end())
            used.push_back(macro);
    }
    return used;
}

// Takes the block by value and returns a patched copy. Keys without a slot, or whose slot lies
// past the block, are left as they were. A macro key's number is replaced by its position in
// UsedMacros, so with [4, 1] macro 4 is written as 0 and macro 1 as 1. A macro number that is not
// listed falls back to the key's default function.
std::vector<uint8_t> KeyboardKeyMap::WriteAssignments(std::vector<uint8_t> keyBlock,
                                                      const std::vector<KeyAssignment>& keys, int macroCount) const
{
    const std::vector<int> order = UsedMacros(keys, macroCount);
    const int count = std::min<int>(kKeyCount, static_cast<int>(keys.size()));
    for (int j = 0; j < count; ++j) {
        const size_t at = 3 * static_cast<size_t>(m_slots[j]);
        if (m_slots[j] == kNone || at + 3 > keyBlock.size())
            continue;
        KeyFunction function = keys[static_cast<size_t>(j)].current.function;
        if (IsMacro(function)) {
            const auto compact = std::find(order.begin(), order.end(), function.high);
            if (compact == order.end())
                function = keys[static_cast<size_t>(j)].defaults.function;
            else
                function.high = static_cast<uint8_t>(compact - order.begin());
        }
        keyBlock[at] = function.type;
        keyBlock[at + 1] = function.high;
        keyBlock[at + 2] = function.low;
    }
    return keyBlock;
}

// Builds a frame of slotCount x 3 bytes, zero for lights that no key maps to; a negative count
// gives an empty frame. Each channel is scaled by brightness/256, so red 200 at brightness 128
// gives 100, and 255 at brightness 255 gives 254.
std::vector<uint8_t> KeyboardKeyMap::LightFrame(const std::vector<Rgb>& colours, int slotCount) const
{
    std::vector<uint8_t> frame(static_cast<size_t>(std::max(slotCount, 0)) * 3, 0);
    const int count = std::min<int>(kKeyCount, static_cast<int>(colours.size()));
    for (int j = 0; j < count; ++j) {
        const size_t at = 3 * static_cast<size_t>(m_lights[j]);
        if (m_lights[j] == kNone || at + 3 > frame.size())
            continue;
        const Rgb& c = colours[static_cast<size_t>(j)];
        frame[at] = static_cast<uint8_t>(c.red * c.brightness / 256);
        frame[at + 1] = static_cast<uint8_t>(c.green * c.brightness / 256);
        frame[at + 2] = static_cast<uint8_t>(c.blue * c.brightness / 256);
    }
    return frame;
}
