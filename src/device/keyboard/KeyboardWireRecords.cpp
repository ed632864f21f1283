#include "device/keyboard/KeyboardWireRecords.h"

#include <algorithm>

namespace {

using Field = KeyboardSystemSettings::Field;

uint8_t ByteOf(uint16_t value)
{
    return static_cast<uint8_t>(std::min<uint16_t>(value, 0xFF));
}

uint8_t FlippedSpeed(uint8_t speed)
{
    constexpr int kMax = KeyboardSettingsRecord::kMaxSpeed;
    return static_cast<uint8_t>(kMax - std::min<int>(speed, kMax));
}

} // namespace

KeyboardSettingsRecord KeyboardSettingsRecord::FromHost(const KeyboardHostSettings& host, uint8_t value,
                                                        const std::vector<int>& modeValues)
{
    const LightInfo& light = host.light;
    const uint16_t* values = host.system.values;
    KeyboardSettingsRecord record;
    record.profile = value;
    const int mode = light.selectItem < modeValues.size() ? modeValues[light.selectItem] : light.selectItem;
    record.lightMode = IsHostDrivenMode(mode) ? kHostDrivenValue : static_cast<uint8_t>(mode);
    record.brightness = light.brightness;
    record.speedInverse = FlippedSpeed(light.speed);
    record.direction = light.direction;
    record.multiColor = light.multiColor;
    record.red = light.red;
    record.green = light.green;
    record.blue = light.blue;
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
    if (lightMode != kHostDrivenValue) {
        const auto position = std::find(modeValues.begin(), modeValues.end(), lightMode);
        light.selectItem = position == modeValues.end() ? lightMode : static_cast<uint8_t>(position - modeValues.begin());
    }
    light.brightness = brightness;
    light.speed = FlippedSpeed(speedInverse);
    light.direction = direction;
    light.multiColor = multiColor;
    light.red = red;
    light.green = green;
    light.blue = blue;
    light.zzccMode = zzccMode;
    light.customGroup = customGroup;
    uint16_t* values = host.system.values;
    values[Field::WFlag] = wFlag;
    values[Field::SixKeyFlag] = sixKeyFlag;
    values[Field::WinFlag] = winLockFlag;
}
