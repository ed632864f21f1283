/*
 * Maps the headset's profile JSON to typed settings and back. Two flat sections are read and
 * written through tables that pair each key with a member pointer and a range. Equaliser curves
 * live in arrays of ten band objects, indexed by preset number or custom slot. Getters read from
 * CurrentNode(), clamp through Fields() and report each malformed part with NoteRepair; the
 * settings getters also refresh the held m_system and m_surround. Some reads also write: a missing
 * curve is stored as flat zeros so the node gains it. Custom levels and custom names sit in
 * separate arrays, and RemoveCustomEqBands touches only the level array.
 */
#include "profile/CHs6533Profiledata.h"

#include "profile/OfferedValues.h"

namespace {

constexpr const char kSystemSection[] = "SystemSetStages";
constexpr const char kSurroundSection[] = "SurroundSetStages";
constexpr const char kPresetBands[] = "EQHzValueInfo";
constexpr const char kCustomNames[] = "CustomEQNameInfo";
constexpr const char kCustomBands[] = "CustomEQHzValueInfo";
constexpr const char kBandValue[] = "value";

using P = CHs6533Profiledata;

// One member of "SystemSetStages": its key, its place in the record and its range.
struct SystemField {
    const char* key;
    int32_t HeadsetSystemSettings::*member;
    int low;
    int high;
};

// The order here is the order in which members are read, written and offered. Each high end comes
// from the class constants, so EqType allows 0..13 and CustomEqSeletIndex 0..19.
constexpr SystemField kSystemFields[] = {
    {"MagicEnable", &HeadsetSystemSettings::magicEnable, 0, 1},
    {"MagicType", &HeadsetSystemSettings::magicType, 0, P::kVoiceTypes},
    {"EqType", &HeadsetSystemSettings::eqType, 0, P::kCustomEqType},
    {"CustomEqSeletIndex", &HeadsetSystemSettings::customEqSeletIndex, 0, P::kMaxCustomCurves - 1},
    {"MicInSelect", &HeadsetSystemSettings::micInSelect, 0, 1},
    {"MicInValue", &HeadsetSystemSettings::micInValue, 0, P::kMaxLevel},
    {"MicMoniterSelect", &HeadsetSystemSettings::micMoniterSelect, 0, 1},
    {"MicMoniterValue", &HeadsetSystemSettings::micMoniterValue, 0, P::kMaxLevel},
};

struct SurroundField {
    const char* key;
    int32_t HeadsetSurroundSettings::*member;
    int low;
    int high;
};

// ReverbEnvironment takes 0..3 through kMaxEnvironment; the two switches take 0..1.
constexpr SurroundField kSurroundFields[] = {
    {"SurroundEnable", &HeadsetSurroundSettings::surroundEnable, 0, 1},
    {"ReverbEnable", &HeadsetSurroundSettings::reverbEnable, 0, 1},
    {"ReverbEnvironment", &HeadsetSurroundSettings::reverbEnvironment, 0, P::kMaxEnvironment},
};

bool IsPresent(const Json::Value* section)
{
    return section && !section->isNull();
}

// Reads the fields of one flat section into record; a section that is no object reads as
// missing (all zero) and counts as one repair.
template <typename Record, typename Field, size_t N>
Record ReadSection(Json::Value& node, const char* name, const Field (&fields)[N], JsonFieldReader& reader)
{
    Record record;
    Json::Value* section = JsonFieldReader::Member(node, name);
    if (!IsPresent(section))
        return record;
    // A present section of the wrong type, such as an array, is ignored whole, with a single
    // repair rather than one per field.
    if (!section->isObject()) {
        reader.NoteRepair();
        return record;
    }
    for (const Field& field : fields)
        record.*field.member = reader.Int(JsonFieldReader::Lookup(*section, field.key), field.low, field.high);
    return record;
}

// Only the keys in fields are written, so other keys already in the section are left in place;
// values go in as given, without clamping.
template <typename Record, typename Field, size_t N>
void WriteSection(Json::Value& node, const char* name, const Field (&fields)[N], const Record& record)
{
    Json::Value& section = JsonFieldReader::ObjectMember(node, name);
    for (const Field& field : fields)
        section[field.key] = record.*field.member;
}

// The preset a type stands for: 0 and types past the custom one mean preset 1.
int PresetOf(int type)
{
    // Negative types also give 1: -2 gives 1, 7 gives 7 and 14 gives 1. Type 13 passes through
    // unchanged, which is why GetEqBands and SetEqBands turn it away before calling this.
    return type <= 0 || type > P::kCustomEqType ? 1 : type;
}

} // namespace

// Every system and surround field is offered with the same bounds ReadSection clamps to, so offer
// and read agree. Both curve arrays get one predicate on the band "value" key under the "*" path
// steps, accepting -20..20.
void CHs6533Profiledata::AddHeadsetOffer(OfferedValues& offer) const
{
    for (const SystemField& field : kSystemFields)
        offer.Range({kSystemSection, field.key}, field.low, field.high);
    for (const SurroundField& field : kSurroundFields)
        offer.Range({kSurroundSection, field.key}, field.low, field.high);
    for (const char* curves : {kPresetBands, kCustomBands})
        offer.Add({curves, "*", "*", kBandValue}, [](int64_t level) { return level >= kMinBandLevel && level <= kMaxBandLevel; }, 0);
}

HeadsetSystemSettings CHs6533Profiledata::GetHeadsetSystem()
{
    // Refreshes the held copy on each call, so m_system follows the last read or set.
    m_system = ReadSection<HeadsetSystemSettings>(CurrentNode(), kSystemSection, kSystemFields, Fields());
    return m_system;
}

void CHs6533Profiledata::SetHeadsetSystem(const HeadsetSystemSettings& settings)
{
    m_system = settings;
    // The held copy is updated before the node write, and unlike the getter nothing is clamped
    // here.
    WriteSection(CurrentNode(), kSystemSection, kSystemFields, settings);
}

HeadsetSurroundSettings CHs6533Profiledata::GetSurround()
{
    m_surround = ReadSection<HeadsetSurroundSettings>(CurrentNode(), kSurroundSection, kSurroundFields, Fields());
    return m_surround;
}

void CHs6533Profiledata::SetSurround(const HeadsetSurroundSettings& settings)
{
    m_surround = settings;
    WriteSection(CurrentNode(), kSurroundSection, kSurroundFields, settings);
}

std::vector<int> CHs6533Profiledata::GetEqBands(int type)
{
    if (type == kCustomEqType)
        return {};
    // Preset n is element n of "EQHzValueInfo", so element 0 is never reached from here; type 0
    // reads element 1.
    return ReadBands(kPresetBands, PresetOf(type));
}

void CHs6533Profiledata::SetEqBands(int type, const Bands& bands)
{
    if (type == kCustomEqType)
        return;
    WriteBands(kPresetBands, PresetOf(type), bands);
}

std::vector<int> CHs6533Profiledata::GetCustomEqBands(int index)
{
    // Bounds match the custom selector range 0..19; outside it nothing is read, written or
    // created.
    if (index < 0 || index >= kMaxCustomCurves)
        return {};
    return ReadBands(kCustomBands, index);
}

void CHs6533Profiledata::SetCustomEqBands(int index, const Bands& bands)
{
    if (index < 0 || index >= kMaxCustomCurves)
        return;
    WriteBands(kCustomBands, index, bands);
}

void CHs6533Profiledata::RemoveCustomEqBands(int index)
{
    Json::Value* curves = JsonFieldReader::Member(CurrentNode(), kCustomBands);
    // A non-array section or an out-of-range index is a no-op. The negative check comes before the
    // cast to ArrayIndex, so -1 cannot wrap to a huge index.
    if (!curves || !curves->isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= curves->size())
        return;
    Json::Value removed;
    // removeIndex shifts later curves up one place and needs an out value, which is dropped; the
    // matching name in "CustomEQNameInfo" is not removed.
    curves->removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
}

std::vector<int> CHs6533Profiledata::ReadBands(const char* section, int index)
{
    JsonFieldReader& reader = Fields();
    std::vector<int> bands(kBandCount, 0);
    Json::Value* curves = JsonFieldReader::Member(CurrentNode(), section);
    // A curve is usable only if the section is an array, has an element at index, and that element
    // is itself an array.
    const bool usable = curves && curves->isArray() && static_cast<Json::ArrayIndex>(index) < curves->size() &&
                        (*curves)[static_cast<Json::ArrayIndex>(index)].isArray();
    if (!usable) {
        // A missing curve reads as flat and is written so, as the file will carry it.
        if (IsPresent(curves) && !curves->isArray())
            reader.NoteRepair();
        // Only a section of the wrong type counts as a repair. An absent section, a short array or
        // a non-array element is filled silently by writing flat bands at index.
        WriteBands(section, index, Bands{});
        return bands;
    }
    Json::Value& curve = (*curves)[static_cast<Json::ArrayIndex>(index)];
    // Exactly kBandCount bands are read, and extra elements are ignored. Each missing band stays
    // zero and counts as a repair: a curve of 7 entries gives bands 7..9 as 0 and three repairs.
    for (Json::ArrayIndex i = 0; i < kBandCount; ++i) {
        if (i >= curve.size()) {
            reader.NoteRepair();
            continue;
        }
        bands[i] = reader.Int(JsonFieldReader::Lookup(curve[i], kBandValue), kMinBandLevel, kMaxBandLevel);
    }
    return bands;
}

void CHs6533Profiledata::WriteBands(const char* section, int index, const Bands& bands)
{
    Json::Value& curves = JsonFieldReader::ArrayMember(CurrentNode(), section);
    // The element must be an array of ten objects; anything else there is replaced.
    Json::Value& curve = curves[static_cast<Json::ArrayIndex>(index)];
    if (!curve.isArray())
        curve = Json::Value(Json::arrayValue);
    // Only the first ten band objects are written; any later elements already in the curve are
    // left as they are.
    for (Json::ArrayIndex i = 0; i < kBandCount; ++i)
        JsonFieldReader::ObjectElement(curve, i)[kBandValue] = bands[i];
}

std::vector<std::string> CHs6533Profiledata::GetCustomEqNames()
{
    JsonFieldReader& reader = Fields();
    std::vector<std::string> names;
    Json::Value* list = JsonFieldReader::Member(CurrentNode(), kCustomNames);
    if (!IsPresent(list))
        return names;
    if (!list->isArray()) {
        reader.NoteRepair();
        return names;
    }
    // Names are taken in order until 20 are held; a 21st entry adds one repair and the rest are
    // dropped.
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        if (names.size() == static_cast<size_t>(kMaxCustomCurves)) {
            reader.NoteRepair();
            break;
        }
        std::string name = reader.Text(JsonFieldReader::Lookup((*list)[i], "Name"));
        if (name.size() > kMaxNameBytes) {
            reader.NoteRepair();
            size_t end = kMaxNameBytes;
            // Backs up over continuation bytes (10xxxxxx) so the cut lands on a lead byte. With 63
            // ASCII bytes followed by a two-byte character, name[64] is a continuation byte, so
            // end becomes 63 and the character is dropped whole.
            while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
                --end; // never in the middle of a UTF-8 sequence
            name.resize(end);
        }
        names.push_back(std::move(name));
    }
    return names;
}

void CHs6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names)
{
    // The whole list is built first and then assigned at once, so old entries past the new count
    // disappear. Neither the 20-name limit nor the 64-byte limit is applied here.
    Json::Value list(Json::arrayValue);
    for (const std::string& name : names) {
        Json::Value entry(Json::objectValue);
        entry["Name"] = name;
        list.append(entry);
    }
    JsonFieldReader::ArrayMember(CurrentNode(), kCustomNames) = list;
}
