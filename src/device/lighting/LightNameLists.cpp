/*
 * Loads, for one device family, the mode names, visibility flags, mode values and area names from
 * a defaults JSON file, and the custom effect names from a device folder's light configuration.
 * Each list is replaced only when its file holds an array for the family; otherwise the earlier
 * contents stay.
 */
#include "device/lighting/LightNameLists.h"

#include "profile/JsonFile.h"
#include "profile/LightConfigFile.h"

#include <json/value.h>

namespace {

// Mode and area lists keep at most this many entries; the rest are dropped.
constexpr size_t kMaxModes = 64;

// Element family of the array member key of document; null when any step is missing.
const Json::Value& FamilyList(const Json::Value& document, const char* key, int family)
{
    if (!document.isObject() || family < 0)
        return Json::Value::nullSingleton();
    const Json::Value& families = document[key];
    // The family must index an existing element: family 2 needs at least 3 entries.
    if (!families.isArray() || families.size() <= static_cast<Json::ArrayIndex>(family))
        return Json::Value::nullSingleton();
    const Json::Value& list = families[static_cast<Json::ArrayIndex>(family)];
    return list.isArray() ? list : Json::Value::nullSingleton();
}

std::string TextOf(const Json::Value& entry)
{
    // An entry without a string LightName keeps its place with an empty name.
    return entry.isObject() && entry["LightName"].isString() ? entry["LightName"].asString() : std::string();
}

} // namespace

void LightNameLists::LoadDefaults(const std::string& path, int family)
{
    const Json::Value document = JsonFile().ReadJsonDocument(path);
    const Json::Value& modes = FamilyList(document, "DefaultLightName", family);
    if (!modes.isNull()) {
        modeNames.clear();
        visible.clear();
        modeValues.clear();
        // The three lists are cleared together and grow one entry per mode, so the same index
        // describes the same mode in each.
        for (Json::ArrayIndex i = 0; i < modes.size() && i < kMaxModes; ++i) {
            const Json::Value& mode = modes[i];
            const bool object = mode.isObject();
            modeNames.push_back(TextOf(mode));
            // Only a true bool or a non-zero number counts: 2 gives 1, while 0 or a string gives
            // 0.
            visible.push_back(object && (mode["visible"].isBool() || mode["visible"].isNumeric()) && mode["visible"].asBool() ? 1 : 0);
            // A mode without a usable value keeps its place and goes to the device as its index.
            modeValues.push_back(object && mode["value"].isInt() ? mode["value"].asInt() : static_cast<int>(i));
        }
    }
    const Json::Value& areas = FamilyList(document, "AreaLightName", family);
    // Area names are replaced on their own, so a missing area list keeps the old names even when
    // the modes changed.
    if (!areas.isNull()) {
        areaNames.clear();
        for (Json::ArrayIndex i = 0; i < areas.size() && i < kMaxModes; ++i)
            areaNames.push_back(TextOf(areas[i]));
    }
}

void LightNameLists::LoadCustomEffects(const std::string& deviceFolder, int family)
{
    if (deviceFolder.empty())
        return;
    const LightConfigFile config(deviceFolder);
    const Json::Value document = config.ReadConfig();
    // Without a LightInfo list for the family, the earlier custom names stay.
    if (FamilyList(document, "LightInfo", family).isNull())
        return;
    customNames.clear();
    // The names keep the order in which EffectsOf returns the effects.
    for (const LightConfigFile::Effect& effect : LightConfigFile::EffectsOf(document, family))
        customNames.push_back(effect.name);
}
