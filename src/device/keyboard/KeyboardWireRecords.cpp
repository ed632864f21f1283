/*
 * Converts between the device's 45-byte settings record and the profile's lighting and system
 * settings. The lighting fields shared with other records go through record_lighting, while the
 * mode mapping, sub-mode, custom page and keyboard flags are handled here.
 */
#include "device/keyboard/KeyboardWireRecords.h"

#include "device/RecordLighting.h"

#include <algorithm>

namespace {

using Field = KeyboardSystemSettings::Field;
using record_lighting::ByteOf;

} // namespace

KeyboardSettingsRecord KeyboardSettingsRecord::FromHost(const KeyboardHostSettings& host, uint8_t value,
                                                        const std::vector<int>& modeValues)
{
    const LightInfo& light = host.light;
    const uint16_t* values = host.system.values;
    KeyboardSettingsRecord record;
    record.profile = value;
    // selectItem is an item position that modeValues maps to the device's value, e.g. position 3
    // with the list {1, 5, 9, 12} sends 12; the host-driven test below applies to the mapped
    // value.
    const int mode = light.selectItem < modeValues.size() ? modeValues[light.selectItem] : light.selectItem;
    record.lightMode = IsHostDrivenMode(mode) ? kHostDrivenValue : static_cast<uint8_t>(mode);
    record_lighting::FromLight(light, record);
    record.zzccMode = light.zzccMode;
    record.customGroup = light.customGroup;
    record.wFlag = ByteOf(values[Field::WFlag]);
    record.sixKeyFlag = ByteOf(values[Field::SixKeyFlag]);
    record.winLockFlag = ByteOf(values[Field::WinFlag]);
    record.reportRate = ByteOf(values[Field::ReportRate]);
    return record;
}

void KeyboardSettingsRecord::ApplyToHost(KeyboardHostSettings& host, const std::vector<int>& modeValues) const
{
    LightInfo& light = host.light;
    // The value 254 names no device mode, so the host keeps its current selection.
    if (lightMode != kHostDrivenValue)
        light.selectItem = record_lighting::ModeItemOf(lightMode, modeValues);
    record_lighting::ToLight(*this, light);
    light.direction = direction;
    light.zzccMode = zzccMode;
    light.customGroup = customGroup;
    uint16_t* values = host.system.values;
    values[Field::WFlag] = wFlag;
    values[Field::SixKeyFlag] = sixKeyFlag;
    values[Field::WinFlag] = winLockFlag;
}
