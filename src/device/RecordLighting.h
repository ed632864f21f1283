#pragma once

#include "profile/ProfileRecords.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The lighting bytes the mouse's and the keyboard's settings records share with LightInfo:
// brightness, the speed kept as kMaxSpeed - speed, direction, the seven-colour flag and the
// colour; and the light mode as a value of the product's mode list.
namespace record_lighting {

// A 16-bit setting in its record byte; values past a byte go as 255.
inline uint8_t ByteOf(uint16_t value)
{
    return static_cast<uint8_t>(std::min<uint16_t>(value, 0xFF));
}

// One flip serves both directions; values past the maximum count as the maximum.
inline uint8_t FlippedSpeed(uint8_t speed, int maxSpeed)
{
    return static_cast<uint8_t>(maxSpeed - std::min<int>(speed, maxSpeed));
}

// The mode value's place in the mode list; the value itself when the list lacks it.
inline uint8_t ModeItemOf(uint8_t mode, const std::vector<int>& modeValues)
{
    const auto position = std::find(modeValues.begin(), modeValues.end(), mode);
    return position == modeValues.end() ? mode : static_cast<uint8_t>(position - modeValues.begin());
}

template <typename Record>
void FromLight(const LightInfo& light, Record& record)
{
    record.brightness = light.brightness;
    record.speedInverse = FlippedSpeed(light.speed, Record::kMaxSpeed);
    record.direction = light.direction;
    record.multiColor = light.multiColor;
    record.red = light.red;
    record.green = light.green;
    record.blue = light.blue;
}

// All but the direction, which only the keyboard takes back from its record.
template <typename Record>
void ToLight(const Record& record, LightInfo& light)
{
    light.brightness = record.brightness;
    light.speed = FlippedSpeed(record.speedInverse, Record::kMaxSpeed);
    light.multiColor = record.multiColor;
    light.red = record.red;
    light.green = record.green;
    light.blue = record.blue;
}

} // namespace record_lighting
