/*
 * Maps one device's entry in a profile JSON file to typed records and back. Loading picks
 * Device[m_deviceIndex] from the file and drops sections of the wrong JSON type. When no object is
 * there, loading takes the default profile's node and may write it into the file. Getters then
 * read m_currentNode through the ByteField tables, count repairs in m_fields and keep what they
 * return, while setters only edit the node. Saving re-reads the file and swaps in just the node at
 * the device index, so the rest of the document is kept.
 */
#include "profile/CBasicProfiledata.h"

#include "profile/FilePaths.h"
#include "profile/LightConfigFile.h"

#include <algorithm>
#include <climits>
#include <utility>

// Sections: the key tables of the records; saving; paths and loading; lighting records;
// key list.

namespace {

// One byte of a record and the key it is stored under. high is the largest value the field
// takes; a flag field reads true, false and every number (non-zero is 1).
template <typename Record>
struct ByteField {
    const char* key;
    uint8_t Record::*member;
    // This is the upper bound given to the reader's Int, with 0 as the lower bound. For example,
    // "Light" has a high of 4, so a stored 9 reads as 4.
    int high = 0xFF;
    // When this is set, the reader's Flag is used instead of Int and high is ignored.
    bool flag = false;
};

constexpr int kBrightnessHigh = CBasicProfiledata::kMaxBrightness;
constexpr int kSpeedHigh = CBasicProfiledata::kMaxSpeed;

// ReadByteFields and PutByteFields walk the whole table, so a new field needs only a new row here.
constexpr ByteField<LightInfo> kLightInfoFields[] = {
    {"SelectItem", &LightInfo::selectItem},
    {"Light", &LightInfo::brightness, kBrightnessHigh},
    {"Speed", &LightInfo::speed, kSpeedHigh},
    {"MultiColor", &LightInfo::multiColor, 1, true},
    {"Red", &LightInfo::red},
    {"Green", &LightInfo::green},
    {"Blue", &LightInfo::blue},
    {"Fx", &LightInfo::direction},
    {"ZZCCLedMode", &LightInfo::zzccMode},
    {"CustomGroup", &LightInfo::customGroup},
    {"OldLedmode", &LightInfo::oldLedMode},
};

constexpr ByteField<AudioLightInfo> kAudioLightInfoFields[] = {
    {"AudioMode", &AudioLightInfo::audioMode},
    {"BkColorR", &AudioLightInfo::backRed},
    {"BkColorG", &AudioLightInfo::backGreen},
    {"BkColorB", &AudioLightInfo::backBlue},
    {"FgColorR", &AudioLightInfo::foreRed},
    {"FgColorG", &AudioLightInfo::foreGreen},
    {"FgColorB", &AudioLightInfo::foreBlue},
    {"7ColorFlags", &AudioLightInfo::sevenColorFlag, 1, true},
    {"ColorTypeFlags", &AudioLightInfo::colorTypeFlag, 1, true},
};

constexpr ByteField<LightListEntry> kLightListFields[] = {
    {"LEDREGMode", &LightListEntry::mode},
    {"LEDBrightness", &LightListEntry::brightness, kBrightnessHigh},
    {"LEDSpeed", &LightListEntry::speed, kSpeedHigh},
    {"LEDDirection", &LightListEntry::direction, 1, true},
    {"LEDMultiColor", &LightListEntry::multiColor, 1, true},
    {"red", &LightListEntry::red},
    {"green", &LightListEntry::green},
    {"blue", &LightListEntry::blue},
};

// The record read from object: every key looked up (and so present afterwards), repaired as needed.
template <typename Record, size_t N>
Record ReadByteFields(Json::Value& object, const ByteField<Record> (&fields)[N], JsonFieldReader& reader)
{
    // A section that exists but is not an object counts as one repair here, apart from any repairs
    // made for each field.
    if (!object.isNull() && !object.isObject())
        reader.NoteRepair();
    // The record is value-initialised, so any member not named in the table keeps that state.
    Record record {};
    for (const ByteField<Record>& field : fields) {
        const Json::Value& value = JsonFieldReader::Lookup(object, field.key);
        record.*field.member = field.flag ? reader.Flag(value) : static_cast<uint8_t>(reader.Int(value, 0, field.high));
    }
    return record;
}

// Writes the record's fields as integers into object; members the program does not know stay.
template <typename Record, size_t N>
void PutByteFields(Json::Value& object, const Record& record, const ByteField<Record> (&fields)[N])
{
    for (const ByteField<Record>& field : fields)
        object[field.key] = record.*field.member;
}

// The sections of a device node (of every family) and the type each must have when present.
struct SectionShape {
    const char* key;
    Json::ValueType type;
};

// A missing section is never wrong-shaped; only a present section of another type counts.
// LoadNodeInto uses this list both to judge a file and to strip sections from the node it keeps.
constexpr SectionShape kSectionShapes[] = {
    {"LightInfo", Json::objectValue},   {"AudioLightInfo", Json::objectValue}, {"LightList", Json::arrayValue},
    {"KeyList", Json::arrayValue},      {"DPIStages", Json::objectValue},      {"SystemStages", Json::objectValue},
    {"ReportStages", Json::objectValue},
    {"CustomLightMode", Json::objectValue},
};

bool IsWrongShaped(const Json::Value& node, const SectionShape& shape)
{
    // node is const, so operator[] returns null for a missing key without inserting it.
    const Json::Value& section = node[shape.key];
    return !section.isNull() && section.type() != shape.type;
}

// What a save keeps of a document: an object whose "Device", when there, is an array.
bool IsSavableDocument(const Json::Value& document)
{
    // A document without "Device" still passes. Only one whose "Device" is some other type is
    // refused.
    return document.isObject() && (document["Device"].isNull() || document["Device"].isArray());
}

size_t BoundedSize(const Json::Value& array, size_t limit, JsonFieldReader& fields)
{
    // For example, a list of 300 entries with a limit of 256 notes one repair and yields 256. The
    // extra entries are skipped by the readers, not removed from the node.
    if (array.size() > limit)
        fields.NoteRepair();
    return std::min<size_t>(array.size(), limit);
}

} // namespace

int CBasicProfiledata::SaveProfile()
{
    return SaveDeviceNode(m_currentNode, m_profilePath);
}

int CBasicProfiledata::SaveDeviceNode(const Json::Value& node, const std::string& path)
{
    // These cases are refused before the file is read, so the default profile is never opened for
    // writing.
    if (node.isNull() || path.empty() || IsDefaultProfile(path))
        return -1;
    // The file is read fresh instead of reusing what the load read, so members changed on disk
    // since then survive.
    UserDocument read = m_json.ReadUserDocument(path, IsSavableDocument);
    // ReadUserDocument decides whether the file may be replaced; when it says no, nothing is
    // written.
    if (!read.MayReplace())
        return -1;
    Json::Value document = read.document;
    // An unusable document is rebuilt around the node, so its identifier is put back from the file
    // name first.
    if (!read.IsUsable())
        RestoreIdentity(document, path);
    // Only Device[m_deviceIndex] changes, and the result of the write is returned as
    // SaveDeviceNode's result.
    PutDeviceNode(document, node);
    return m_json.WriteJsonDocument(path, document);
}

int CBasicProfiledata::SaveOtherProfile(const std::string& path)
{
    return SaveDeviceNode(m_otherNode, path);
}

int CBasicProfiledata::WriteDocument(const Json::Value& document, const std::string& path)
{
    if (IsDefaultProfile(path))
        return -1;
    return m_json.WriteJsonDocument(path, document);
}

bool CBasicProfiledata::IsDefaultProfile(const std::string& path) const
{
    // The path is compared as an exact string with the default path, or matched against any file
    // JsonFile places in the program folder.
    return path == m_defaultProfilePath || JsonFile::IsInProgramFolder(path);
}

void CBasicProfiledata::SetProfilePath(const std::string& path)
{
    if (!path.empty())
        m_profilePath = path;
}

void CBasicProfiledata::SetDefaultProfilePath(const std::string& path)
{
    if (!path.empty())
        m_defaultProfilePath = path;
}

void CBasicProfiledata::SetDeviceIndex(int index)
{
    // For example, -2 becomes 0 and 12 becomes 7.
    m_deviceIndex = std::clamp(index, 0, kMaxDeviceIndex);
}

Json::Value CBasicProfiledata::LoadProfile(const std::string& path)
{
    // Only LoadProfile and TakeDocument reset the count, so repairs made while reading the other
    // node add to the current profile's count.
    m_fields.ResetRepairs();
    return LoadNodeInto(path, m_currentNode);
}

Json::Value CBasicProfiledata::LoadOtherProfile(const std::string& path)
{
    return LoadNodeInto(path, m_otherNode);
}

Json::Value CBasicProfiledata::LoadNodeInto(const std::string& path, Json::Value& node)
{
    // The default profile is the program's own data: read, never repaired, never written.
    if (path.empty() || IsDefaultProfile(path)) {
        // An empty path reads the default profile. Its node is taken as it stands, without
        // UsableNodeOf stripping any sections.
        node = DeviceNodeOf(m_json.ReadJsonDocument(path.empty() ? m_defaultProfilePath : path));
        return node;
    }
    // This check is stricter than the one a save uses: besides being savable, the document must
    // hold an object at the device index whose sections have the right types.
    UserDocument read = m_json.ReadUserDocument(path, [this](const Json::Value& document) {
        return IsSavableDocument(document) && IsWellShapedNode(DeviceNodeOf(document));
    });
    Json::Value document = read.document;
    // The file is kept aside by now; sections of the wrong type read as missing from here on.
    node = UsableNodeOf(document);
    // Only a null node, meaning no object at Device[m_deviceIndex], brings in the default. A node
    // that merely lost sections is kept.
    if (node.isNull()) {
        node = DeviceNodeOf(m_json.ReadJsonDocument(m_defaultProfilePath));
        // The default node is returned whether or not the file was written.
        if (read.MayReplace()) {
            // RestoreIdentity turns a document that is not an object into an empty object named
            // from the file, so the node has somewhere to go.
            RestoreIdentity(document, path);
            PutDeviceNode(document, node);
            m_json.WriteJsonDocument(path, document);
        }
    }
    return node;
}

Json::Value CBasicProfiledata::UsableNodeOf(const Json::Value& document) const
{
    Json::Value node = DeviceNodeOf(document);
    // Only the returned copy loses sections; the document passed in is left alone.
    for (const SectionShape& shape : kSectionShapes) {
        if (node.isObject() && IsWrongShaped(node, shape))
            node.removeMember(shape.key);
    }
    return node;
}

Json::Value CBasicProfiledata::TakeDocument(const Json::Value& document)
{
    m_fields.ResetRepairs();
    // Both nodes start from the same copy, so the current and other key lists read alike until one
    // of them is loaded or set.
    m_currentNode = UsableNodeOf(document);
    m_otherNode = m_currentNode;
    return m_currentNode;
}

bool CBasicProfiledata::IsWellShapedNode(const Json::Value& node)
{
    if (!node.isObject())
        return false;
    for (const SectionShape& shape : kSectionShapes) {
        if (IsWrongShaped(node, shape))
            return false;
    }
    // The loop has already refused a DPIStages that is not an object, so this const lookup only
    // ever meets an object or null.
    const Json::Value& stages = node["DPIStages"];
    return stages.isNull() || stages["StageDPIs"].isNull() || stages["StageDPIs"].isArray();
}

void CBasicProfiledata::RestoreIdentity(Json::Value& document, const std::string& path) const
{
    // Any other value is discarded, so the write that follows produces a fresh object.
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    // A profile's identifier is its file's name; the name itself lives in the profile list.
    const std::string id = JsonFile::BaseFileName(path);
    // std::as_const keeps the test from adding a null "profileUUID", which the non-const
    // operator[] would insert. The identifier is set only when no string is there and the file
    // name passes IsProfileId.
    if (!std::as_const(document)["profileUUID"].isString() && JsonFile::IsProfileId(id))
        document["profileUUID"] = id;
}

Json::Value CBasicProfiledata::DeviceNodeOf(const Json::Value& document) const
{
    if (!document.isObject())
        return {};
    const Json::Value& devices = document["Device"];
    // For example, index 2 with a two-element "Device" gives null, and so does an element that is
    // not an object.
    if (!devices.isArray() || devices.size() <= static_cast<Json::ArrayIndex>(m_deviceIndex))
        return {};
    const Json::Value& node = devices[static_cast<Json::ArrayIndex>(m_deviceIndex)];
    return node.isObject() ? node : Json::Value();
}

void CBasicProfiledata::PutDeviceNode(Json::Value& document, const Json::Value& node) const
{
    // When the member is an array, jsoncpp's non-const operator[] grows it to reach the index.
    // Saving device 3 into a one-element list therefore leaves positions 1 and 2 null.
    JsonFieldReader::ArrayMember(document, "Device")[static_cast<Json::ArrayIndex>(m_deviceIndex)] = node;
}

Json::Value CBasicProfiledata::LoadLightConfig(const std::string& path)
{
    // Whatever document InspectUserDocument yields becomes m_lightConfig, which
    // LightEffectFilePath reads later.
    TakeLightConfig(m_json.InspectUserDocument(path).document);
    return m_lightConfig;
}

LightInfo CBasicProfiledata::GetLightInfo()
{
    Json::Value* section = JsonFieldReader::Member(m_currentNode, "LightInfo");
    // A missing section gives the fallback record without counting a repair.
    if (!section || section->isNull()) {
        m_lightInfo = kFallbackLightInfo;
        return m_lightInfo;
    }
    // Reading goes through the live node, so keys it lacked are present in m_currentNode
    // afterwards and a later save writes them.
    m_lightInfo = ReadByteFields<LightInfo>(*section, kLightInfoFields, m_fields);
    return m_lightInfo;
}

void CBasicProfiledata::SetLightInfo(const LightInfo& info)
{
    m_lightInfo = info;
    PutByteFields(JsonFieldReader::ObjectMember(m_currentNode, "LightInfo"), info, kLightInfoFields);
}

AudioLightInfo CBasicProfiledata::GetAudioLightInfo()
{
    Json::Value* section = JsonFieldReader::Member(m_currentNode, "AudioLightInfo");
    AudioLightInfo info;
    // Without a section, the record keeps its constructed values and the flag is not forced.
    if (section && !section->isNull()) {
        info = ReadByteFields<AudioLightInfo>(*section, kAudioLightInfoFields, m_fields);
        info.colorTypeFlag = 1; // the panel always opens on the foreground colour
    }
    m_audioLightInfo = info;
    return info;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightInfo& info)
{
    m_audioLightInfo = info;
    PutByteFields(JsonFieldReader::ObjectMember(m_currentNode, "AudioLightInfo"), info, kAudioLightInfoFields);
}

std::vector<LightListEntry> CBasicProfiledata::GetLightList()
{
    std::vector<LightListEntry> list;
    Json::Value* array = JsonFieldReader::Member(m_currentNode, "LightList");
    // A "LightList" that is not an array counts one repair and yields an empty list.
    if (array && !array->isNull() && !array->isArray())
        m_fields.NoteRepair();
    if (array && array->isArray()) {
        list.resize(BoundedSize(*array, kMaxLights, m_fields));
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            Json::Value& element = (*array)[i];
            // A null element keeps its default entry and notes no repair.
            if (element.isNull())
                continue;
            list[i] = ReadByteFields<LightListEntry>(element, kLightListFields, m_fields);
            // An element of another type, such as 5, still goes through ReadByteFields and its
            // repairs, but it is marked invalid.
            list[i].valid = element.isObject() ? 1 : 0;
        }
    }
    m_lightList = list;
    return list;
}

void CBasicProfiledata::SetCustomEffectPlace(int family, int firstItem)
{
    m_effectFamily = family;
    // A negative first item becomes 0.
    m_firstCustomItem = std::max(firstItem, 0);
}

std::string CBasicProfiledata::LightEffectFilePath() const
{
    // An effect saved from the panel follows the modes and sits in the family's own list; a
    // mode of the product that plays custom frames finds them in the first list at its number.
    const bool saved = m_effectFamily >= 0 && m_lightInfo.selectItem >= m_firstCustomItem;
    const int family = saved ? m_effectFamily : m_deviceIndex;
    const int position = saved ? m_lightInfo.selectItem - m_firstCustomItem : m_lightInfo.selectItem;
    const std::vector<LightConfigFile::Effect> effects = LightConfigFile::EffectsOf(m_lightConfig, family);
    // An item past the end of the chosen list gives an empty path, which GetLightEffectSteps turns
    // into a null document.
    if (position < 0 || position >= static_cast<int>(effects.size()))
        return {};
    // Effect files sit beside the light configuration, whatever the current directory is.
    return LightConfigFile::EffectPath(FilePaths::FolderOf(m_lightConfigPath), effects[static_cast<size_t>(position)].id);
}

std::vector<LightEffectStep> CBasicProfiledata::GetLightEffectSteps()
{
    std::string path = LightEffectFilePath();
    return LightEffectStepsOf(path.empty() ? Json::Value() : m_json.InspectUserDocument(path).document);
}

std::vector<LightEffectStep> CBasicProfiledata::LightEffectStepsOf(const Json::Value& effectDocument)
{
    // StepsOf works on a local copy, so nothing it does reaches the caller's document.
    Json::Value document = effectDocument;
    m_lightEffectSteps = LightConfigFile::StepsOf(document, m_fields);
    return m_lightEffectSteps;
}

KeyFunction CBasicProfiledata::ReadKeyFunction(const Json::Value& value, KeyFunction fallback)
{
    // Out-of-range values clamp to just outside the 24 bits, so they fall back too.
    int packed = m_fields.Int(value, -1, KeyFunction::kMaxPacked + 1, -1);
    // For example, a missing value reads as -1 and an oversized one as kMaxPacked + 1, and both
    // return the fallback.
    if (packed < 0 || packed > KeyFunction::kMaxPacked)
        return fallback;
    return KeyFunction::FromPacked(packed);
}

std::vector<KeyAssignment> CBasicProfiledata::ReadKeyList(Json::Value& node)
{
    std::vector<KeyAssignment> keys;
    Json::Value* array = JsonFieldReader::Member(node, "KeyList");
    if (array && !array->isNull() && !array->isArray())
        m_fields.NoteRepair();
    if (!array || !array->isArray())
        return keys;
    keys.resize(BoundedSize(*array, kMaxKeys, m_fields));
    for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
        Json::Value& element = (*array)[i];
        KeyAssignment& key = keys[i];
        // The key index is the element's position, not anything stored in the file.
        key.current.keyIndex = key.defaults.keyIndex = static_cast<uint16_t>(i);
        // A damaged factory function reads as none; a damaged current one as the factory one.
        key.defaults.function = ReadKeyFunction(JsonFieldReader::Lookup(element, "DefaultAssignment"), {});
        // The factory function is read first because the current one falls back to it.
        key.current.function = ReadKeyFunction(JsonFieldReader::Lookup(element, "Assignment"), key.defaults.function);
    }
    return keys;
}

void CBasicProfiledata::WriteKeyList(Json::Value& node, const std::vector<KeyAssignment>& keys)
{
    Json::Value& array = JsonFieldReader::ArrayMember(node, "KeyList");
    // At most kMaxKeys elements are written, which matches what ReadKeyList reads back.
    for (Json::ArrayIndex i = 0; i < keys.size() && i < kMaxKeys; ++i)
        JsonFieldReader::ObjectElement(array, i)["Assignment"] = keys[i].current.function.Packed();
}

std::vector<KeyAssignment> CBasicProfiledata::GetKeyList()
{
    m_keyList = ReadKeyList(m_currentNode);
    return m_keyList;
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyAssignment>& keys)
{
    m_keyList = keys;
    WriteKeyList(m_currentNode, keys);
}

std::vector<KeyAssignment> CBasicProfiledata::GetOtherKeyList()
{
    // This is the same reading applied to m_otherNode, and its repairs join the count that
    // LoadProfile reset.
    m_otherKeyList = ReadKeyList(m_otherNode);
    return m_otherKeyList;
}

void CBasicProfiledata::SetOtherKeyList(const std::vector<KeyAssignment>& keys)
{
    m_otherKeyList = keys;
    WriteKeyList(m_otherNode, keys);
}
