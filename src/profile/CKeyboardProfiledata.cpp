/*
 * Maps the keyboard's profile JSON to the six system words, per-key custom colours, the selected
 * colour group and the saved key slots. Getters read from CurrentNode(), convert through Fields()
 * and note repairs. Each getter except GetKeySlots refreshes a held copy (m_system, m_colors,
 * m_group) that the setters also update. Custom colours sit under
 * "CustomLightMode"."LightColorInfo" as an array of groups, each an array of four-channel key
 * objects. Reading a group writes zero objects for missing keys into the node. Key slots are
 * stored with the slot count they were made for and come back only for that same count.
 */
#include "profile/CKeyboardProfiledata.h"

#include "profile/OfferedValues.h"

#include <algorithm>

namespace {

constexpr const char kSystemStages[] = "SystemStages";
constexpr const char kCustomLightMode[] = "CustomLightMode";
constexpr const char kLightColorInfo[] = "LightColorInfo";
constexpr const char kGroupIndex[] = "CustomLightModeGroupIndex";
constexpr const char kKeySlots[] = "KeySlots";
constexpr const char kSlotCount[] = "SlotCount";
constexpr const char kSlots[] = "Slots";
constexpr int kNoSlot = 255;

// Indexed by KeyboardSystemSettings::Field, as is kSystemHighs, so both must follow the enum
// order: "Repeat" is values[0] and "WinFlag" is values[5].
constexpr const char* kSystemKeys[KeyboardSystemSettings::Count] = {"Repeat",      "RepeatDelay", "Key6Flag",
                                                                     "PollingRate", "WFlag",       "WinFlag"};

// The largest value each system setting takes on the keyboard page.
constexpr int kSystemHighs[KeyboardSystemSettings::Count] = {CKeyboardProfiledata::kMaxRepeatRate,
                                                             CKeyboardProfiledata::kChoices - 1, 1,
                                                             CKeyboardProfiledata::kChoices - 1, 1, 1};

// Sets only these four keys; any other keys in element stay.
void WriteColour(Json::Value& element, const LightColor& colour)
{
    element["Red"] = colour.red;
    element["Green"] = colour.green;
    element["Blue"] = colour.blue;
    element["Alpha"] = colour.alpha;
}

} // namespace

// The highs offered are 31, 3, 1, 3, 1, 1 in Field order. GetKeyboardSystem does not apply them;
// it only keeps each value in 16 bits.
void CKeyboardProfiledata::AddKeyboardOffer(OfferedValues& offer) const
{
    for (int i = 0; i < KeyboardSystemSettings::Count; ++i)
        offer.Range({kSystemStages, kSystemKeys[i]}, 0, kSystemHighs[i]);
    offer.Range({kCustomLightMode, kGroupIndex}, 0, kCustomGroups - 1);
    for (const char* channel : {"Red", "Green", "Blue", "Alpha"})
        offer.Range({kCustomLightMode, kLightColorInfo, "*", "*", channel}, 0, 0xFF);
}

KeyboardSystemSettings CKeyboardProfiledata::GetKeyboardSystem()
{
    KeyboardSystemSettings settings;
    Json::Value* system = JsonFieldReader::Member(CurrentNode(), kSystemStages);
    // A missing or null section leaves all six values zero without noting a repair.
    if (system && !system->isNull()) {
        for (int i = 0; i < KeyboardSystemSettings::Count; ++i)
            settings.values[i] = Fields().Word(JsonFieldReader::Lookup(*system, kSystemKeys[i]));
    }
    m_system = settings;
    return settings;
}

void CKeyboardProfiledata::SetKeyboardSystem(const KeyboardSystemSettings& settings)
{
    m_system = settings;
    // All six keys are written; other keys in the section stay.
    Json::Value& system = JsonFieldReader::ObjectMember(CurrentNode(), kSystemStages);
    for (int i = 0; i < KeyboardSystemSettings::Count; ++i)
        system[kSystemKeys[i]] = settings.values[i];
}

std::vector<LightColor> CKeyboardProfiledata::GetCustomLightColors(int group, int count)
{
    // count is clamped first, so a negative count returns no colours and a huge one is capped at
    // kMaxLights.
    count = std::clamp(count, 0, static_cast<int>(kMaxLights));
    std::vector<LightColor> colours(static_cast<size_t>(count));
    // An out-of-range group returns zeros without touching the node or the held m_colors.
    if (group < 0 || group >= kCustomGroups)
        return colours;
    Json::Value* section = JsonFieldReader::Member(CurrentNode(), kCustomLightMode);
    // A section of the wrong type is noted as a repair before ObjectMember is asked for it.
    if (section && !section->isNull() && !section->isObject())
        Fields().NoteRepair();
    Json::Value& groups = JsonFieldReader::ArrayMember(JsonFieldReader::ObjectMember(CurrentNode(), kCustomLightMode), kLightColorInfo);
    // Reaching index group grows the groups array with nulls: reading group 3 of a one-group array
    // adds null groups 1 and 2.
    Json::Value& keys = groups[static_cast<Json::ArrayIndex>(group)];
    if (!keys.isNull() && !keys.isArray())
        Fields().NoteRepair();
    if (!keys.isArray())
        keys = Json::Value(Json::arrayValue);
    // Only the first count keys are visited. With count 3 and one stored key, keys 1 and 2 become
    // zero objects in the node and zeros in the result.
    for (int j = 0; j < count; ++j) {
        Json::Value& element = keys[static_cast<Json::ArrayIndex>(j)];
        if (!element.isObject()) {
            // A missing key becomes explicit zeros; anything else in its place is a repair.
            if (!element.isNull())
                Fields().NoteRepair();
            element = Json::Value(Json::objectValue);
            WriteColour(element, LightColor {});
            continue;
        }
        auto field = [&](const char* key) { return Fields().Byte(JsonFieldReader::Lookup(element, key)); };
        LightColor& colour = colours[static_cast<size_t>(j)];
        colour.red = field("Red");
        colour.green = field("Green");
        colour.blue = field("Blue");
        colour.alpha = field("Alpha");
    }
    // The held colours follow the last read that got past the group check, whatever the count.
    m_colors = colours;
    return colours;
}

void CKeyboardProfiledata::SetCustomLightColors(const std::vector<LightColor>& colors, int group)
{
    // The held colours take the list even when the group is out of range and nothing is written.
    m_colors = colors;
    if (group < 0 || group >= kCustomGroups)
        return;
    Json::Value& groups = JsonFieldReader::ArrayMember(JsonFieldReader::ObjectMember(CurrentNode(), kCustomLightMode), kLightColorInfo);
    Json::Value& keys = groups[static_cast<Json::ArrayIndex>(group)];
    if (!keys.isArray())
        keys = Json::Value(Json::arrayValue);
    // At most kMaxLights keys are written; a longer list's extra colours are kept only in
    // m_colors.
    const size_t count = std::min(colors.size(), kMaxLights);
    for (size_t j = 0; j < count; ++j)
        WriteColour(JsonFieldReader::ObjectElement(keys, static_cast<Json::ArrayIndex>(j)), colors[j]);
}

int CKeyboardProfiledata::GetCustomLightGroup()
{
    // Reset to 0 first, so a missing section or index gives 0; a present index is clamped to
    // 0..kCustomGroups-1.
    m_group = 0;
    if (Json::Value* section = JsonFieldReader::Member(CurrentNode(), kCustomLightMode)) {
        const Json::Value& index = JsonFieldReader::Lookup(*section, kGroupIndex);
        if (!index.isNull())
            m_group = Fields().Int(index, 0, kCustomGroups - 1);
    }
    return m_group;
}

void CKeyboardProfiledata::SetCustomLightGroup(int group)
{
    // Clamped before storing, so this setter never writes a group outside 0..kCustomGroups-1.
    m_group = std::clamp(group, 0, kCustomGroups - 1);
    JsonFieldReader::ObjectMember(CurrentNode(), kCustomLightMode)[kGroupIndex] = m_group;
}

std::vector<uint8_t> CKeyboardProfiledata::GetKeySlots(int slotCount)
{
    std::vector<uint8_t> slots;
    Json::Value* section = JsonFieldReader::Member(CurrentNode(), kKeySlots);
    if (!section || !section->isObject())
        return slots;
    const Json::Value& count = JsonFieldReader::Lookup(*section, kSlotCount);
    // A slot count that is missing, not an int, or different from slotCount means the slots were
    // kept for another layout, so nothing is returned.
    if (!count.isInt() || count.asInt() != slotCount)
        return slots;
    const Json::Value& list = JsonFieldReader::Lookup(*section, kSlots);
    if (!list.isArray())
        return slots;
    // Each entry is clamped to 0..255; the list length is not compared with slotCount here.
    for (const Json::Value& slot : list)
        slots.push_back(static_cast<uint8_t>(Fields().Int(slot, 0, kNoSlot)));
    return slots;
}

void CKeyboardProfiledata::SetKeySlots(const std::vector<uint8_t>& slots, int slotCount)
{
    // The whole section is rebuilt and assigned, dropping any other keys it had.
    Json::Value section(Json::objectValue);
    section[kSlotCount] = slotCount;
    Json::Value& list = section[kSlots] = Json::Value(Json::arrayValue);
    for (uint8_t slot : slots)
        list.append(slot);
    CurrentNode()[kKeySlots] = section;
}
