/*
 * Maps the mouse's profile JSON to DPI stages, the active stage and fifteen 16-bit system words
 * spread over two sections. A single table ties each word to its section and key and drives
 * reading, writing and the offered checks alike. Getters read from CurrentNode(), convert through
 * Fields() and note repairs. DPI reads merge into the held m_stages instead of replacing it, while
 * system reads replace m_system. Setters update the held copy and then write the node.
 */
#include "profile/CMouseProfiledata.h"

#include "profile/OfferedValues.h"

#include <algorithm>

namespace {

// Where each word of MouseSystemSettings lives: section and key; word 9 is stored nowhere.
struct SystemWordKey {
    MouseSystemSettings::Word word;
    const char* section;
    const char* key;
};

constexpr const char kSystemStages[] = "SystemStages";
constexpr const char kReportStages[] = "ReportStages";

// The section field points at kSystemStages or kReportStages themselves. GetMouseSystem tells them
// apart by pointer, so entries must use these constants, not equal literals.
constexpr SystemWordKey kSystemWordKeys[] = {
    {MouseSystemSettings::DoubleClickTime, kSystemStages, "DoubleClickTime"},
    {MouseSystemSettings::MouseSpeed, kSystemStages, "MouseSpeed"},
    {MouseSystemSettings::PointerPrecision, kSystemStages, "PointerPrecision"},
    {MouseSystemSettings::ScrollPage, kSystemStages, "ScorllPage"},
    {MouseSystemSettings::WheelScrollLines, kSystemStages, "WheelScorlllinse"},
    {MouseSystemSettings::LogoLedMode, kSystemStages, "Logoledmode"},
    {MouseSystemSettings::ReportRate, kReportStages, "StageActive"},
    {MouseSystemSettings::SilentAltitude, kReportStages, "SilentAltitude"},
    {MouseSystemSettings::LinearCalibration, kReportStages, "Linear_Calibration"},
    {MouseSystemSettings::Ripple, kReportStages, "Ripple"},
    {MouseSystemSettings::BleSleep1, kReportStages, "ble_sleep1"},
    {MouseSystemSettings::BleSleep2, kReportStages, "ble_sleep2"},
    {MouseSystemSettings::DeviceSleep1, kReportStages, "device_sleep1"},
    {MouseSystemSettings::DeviceSleep2, kReportStages, "device_sleep2"},
    {MouseSystemSettings::KeyDebounceTime, kReportStages, "key_debounce_time"},
};

bool IsPresent(const Json::Value* section)
{
    return section && !section->isNull();
}

} // namespace

// Offers the active stage, each stage's switches and colour channels as ranges, and the
// resolutions and system words through caller predicates.
void CMouseProfiledata::AddMouseOffer(OfferedValues& offer, const DpiTest& dpi, int dpiFallback, const WordTest& word) const
{
    offer.Range({"DPIStages", "StageActive"}, 0, kMaxDpiStages - 1);
    for (const char* flag : {"StageActive", "StageXY"})
        offer.Range({"DPIStages", "StageDPIs", "*", flag}, 0, 1);
    for (const char* channel : {"StageColorR", "StageColorG", "StageColorB"})
        offer.Range({"DPIStages", "StageDPIs", "*", channel}, 0, 0xFF);
    // Each resolution index must fit 16 bits before dpi is asked. The lambda holds its own copy of
    // dpi, so the offer keeps working after the caller's function is gone.
    for (const char* axis : {"StageDPIX", "StageDPIY"})
        offer.Add({"DPIStages", "StageDPIs", "*", axis}, [dpi](int64_t index) { return index >= 0 && index <= 0xFFFF && dpi(index); },
                  dpiFallback);
    for (const SystemWordKey& location : kSystemWordKeys) {
        // Each lambda captures its own word and a copy of the word test, so every key checks only
        // its own word.
        const MouseSystemSettings::Word which = location.word;
        offer.Add({location.section, location.key},
                  [word, which](int64_t value) { return value >= 0 && value <= 0xFFFF && word(which, value); }, 0);
    }
}

std::vector<DpiStage> CMouseProfiledata::GetDpiStages()
{
    std::vector<DpiStage> read;
    JsonFieldReader& fields = Fields();
    Json::Value* section = JsonFieldReader::Member(CurrentNode(), "DPIStages");
    // Without the section, both the active stage and the held stages are left as they were.
    if (IsPresent(section)) {
        // A section of the wrong type is noted once, and the lookups below then run on it anyway.
        if (!section->isObject())
            fields.NoteRepair();
        m_activeStage = fields.Int(JsonFieldReader::Lookup(*section, "StageActive"), 0, kMaxDpiStages - 1);
        Json::Value* array = JsonFieldReader::Member(*section, "StageDPIs");
        if (IsPresent(array) && !array->isArray())
            fields.NoteRepair();
        // Stops at seven elements: reaching element 7 notes one repair and drops the rest.
        for (Json::ArrayIndex i = 0; array && array->isArray() && i < array->size(); ++i) {
            if (i == kMaxDpiStages) {
                fields.NoteRepair();
                break;
            }
            Json::Value& element = (*array)[i];
            auto field = [&](const char* key) -> const Json::Value& { return JsonFieldReader::Lookup(element, key); };
            DpiStage stage;
            // The two switches are clamped to 0..1, the colours are read as bytes and the
            // resolutions as 16-bit words.
            stage.enabled = static_cast<uint8_t>(fields.Int(field("StageActive"), 0, 1));
            stage.blue = fields.Byte(field("StageColorB"));
            stage.green = fields.Byte(field("StageColorG"));
            stage.red = fields.Byte(field("StageColorR"));
            stage.xyMode = static_cast<uint8_t>(fields.Int(field("StageXY"), 0, 1));
            stage.dpiX = fields.Word(field("StageDPIX"));
            stage.dpiY = fields.Word(field("StageDPIY"));
            read.push_back(stage);
        }
    }
    // Merges rather than replaces: with five held stages and three read, stages 0..2 are
    // overwritten and 3..4 keep their held values, so five are returned.
    for (size_t j = 0; j < read.size(); ++j) {
        if (j < m_stages.size())
            m_stages[j] = read[j];
        else
            m_stages.push_back(read[j]);
    }
    return m_stages;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages)
{
    // Caps the held list at seven; nine stages keep the first seven.
    m_stages.assign(stages.begin(), stages.begin() + std::min(stages.size(), kMaxDpiStages));
    Json::Value& array = JsonFieldReader::ArrayMember(JsonFieldReader::ObjectMember(CurrentNode(), "DPIStages"), "StageDPIs");
    // Each stage's seven keys are written; elements after the last written one remain in the node.
    for (Json::ArrayIndex i = 0; i < m_stages.size(); ++i) {
        Json::Value& element = JsonFieldReader::ObjectElement(array, i);
        const DpiStage& stage = m_stages[i];
        element["StageActive"] = stage.enabled;
        element["StageXY"] = stage.xyMode;
        element["StageDPIX"] = stage.dpiX;
        element["StageDPIY"] = stage.dpiY;
        element["StageColorR"] = stage.red;
        element["StageColorG"] = stage.green;
        element["StageColorB"] = stage.blue;
    }
}

void CMouseProfiledata::SetActiveStage(int stage)
{
    // For example, 9 becomes 6 and -1 becomes 0; the clamped value is what gets written.
    m_activeStage = std::clamp(stage, 0, static_cast<int>(kMaxDpiStages) - 1);
    JsonFieldReader::ObjectMember(CurrentNode(), "DPIStages")["StageActive"] = m_activeStage;
}

MouseSystemSettings CMouseProfiledata::GetMouseSystem()
{
    MouseSystemSettings settings;
    Json::Value* system = JsonFieldReader::Member(CurrentNode(), kSystemStages);
    if (IsPresent(system)) {
        // The report section counts only beside a system section.
        Json::Value* report = JsonFieldReader::Member(CurrentNode(), kReportStages);
        for (const SystemWordKey& location : kSystemWordKeys) {
            // A pointer comparison against kSystemStages picks the section; a missing report
            // section leaves its words zero.
            Json::Value* section = location.section == kSystemStages ? system : report;
            if (!IsPresent(section))
                continue;
            settings.words[location.word] = Fields().Word(JsonFieldReader::Lookup(*section, location.key));
        }
    }
    m_system = settings;
    return settings;
}

void CMouseProfiledata::SetMouseSystem(const MouseSystemSettings& settings)
{
    m_system = settings;
    // Every table word is written into its section, so this call also adds both sections to the
    // node when they are missing.
    for (const SystemWordKey& location : kSystemWordKeys)
        JsonFieldReader::ObjectMember(CurrentNode(), location.section)[location.key] = settings.words[location.word];
}
