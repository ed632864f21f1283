/*
 * Converts between slider indexes and DPI values for one sensor rule, and reads or writes the
 * index a DPI stage holds. Make checks the numbers before a rule exists, so the step divisions in
 * DpiToIndex never meet a step of 0, and the 0x3104 range stays above 0. DpiToIndex clamps the
 * typed value first, converts it, then clamps the index to SliderRange when there is one. The
 * stage layout id starts equal to the rule's id; WithStageLayoutOf can change it, and only
 * StageIndex and StoreIndex read it.
 */
#include "device/mouse/MouseSensor.h"

#include <algorithm>

namespace {

// Sensor 0x3104: the first two indexes are fixed values, then 50-DPI steps up to index 52 and
// 100-DPI steps from 53 on, never past 8000; its range ends 10 short of the step count.
constexpr int k3104Index0Dpi = 200;
constexpr int k3104Index1Dpi = 400;
constexpr int k3104FineLastIndex = 52;
constexpr int k3104MaxDpi = 8000;
constexpr int k3104RangeShortfall = 10;

// Sensor 0x8925: 50-DPI steps below index 100, 100-DPI steps from there; 150 positions.
constexpr int k8925FineIndexes = 100;
constexpr int k8925FineMaxDpi = 5000;
constexpr int k8925RangeMax = 149;

// Sensor 0x3325: step x index + base up to index 48, 200-DPI steps past it.
constexpr int k3325FineLastIndex = 48;
constexpr int k3325FineMaxDpi = 5000;
constexpr int k3325CoarseStep = 200;

constexpr int k3395RangeMax = 519;

} // namespace

std::optional<MouseSensor> MouseSensor::Make(uint16_t id, uint8_t step, uint16_t stepCount, uint16_t base)
{
    const bool stepDivides = id != kSensor3395 && id != kSensor8925 && id != kSensor3104;
    if (stepDivides && step == 0)
        return std::nullopt;
    if (id == kSensor3104 && stepCount <= k3104RangeShortfall)
        return std::nullopt;
    return MouseSensor(id, step, stepCount, base);
}

std::optional<MouseSensor> MouseSensor::FromInfoBlock(const MouseInfoBlock& info)
{
    return Make(info.sensorId, info.dpiStep, info.dpiStepCount, info.dpiBase);
}

int MouseSensor::IndexToDpi(int index) const
{
    switch (m_id) {
    case kSensor3395:
        // Index 0 gives 50 and index 1 gives 100.
        return 50 * index + 50;
    case kSensor8925:
        // Index 99 gives 5000 and index 100 gives 5100, so the step widens with no gap; the last
        // range index, 149, gives 10000.
        return index < k8925FineIndexes ? 50 * index + 50 : 100 * index - 4900;
    case kSensor3104:
        return IndexToDpi3104(index);
    case kSensor3325:
        if (index > k3325FineLastIndex)
            return k3325FineLastIndex * m_step + m_base + k3325CoarseStep * (index - k3325FineLastIndex);
        return m_step * index + m_base;
    default:
        return m_step * index + m_base;
    }
}

int MouseSensor::DpiToIndex(int value) const
{
    // Clamping first keeps small typed values from giving negative indexes before the formulas
    // run; 20 is treated as 50.
    const int v = std::clamp(value, kMinTypedDpi, kMaxTypedDpi);
    int index = 0;
    switch (m_id) {
    case kSensor3395:
        index = (v - 50) / 50;
        break;
    case kSensor8925:
        // 5000 gives 99 and 5100 gives (2550 - 50) / 50 + 50 = 100; 5150 also gives 100, because
        // halving and truncation drop the odd 50.
        index = v <= k8925FineMaxDpi ? (v - 50) / 50 : (v / 2 - 50) / 50 + 50;
        break;
    case kSensor3104:
        index = DpiToIndex3104(v);
        break;
    case kSensor3325:
        if (v > k3325FineMaxDpi)
            index = (v - m_base - k3325FineMaxDpi) / k3325CoarseStep + k3325FineLastIndex;
        else
            index = (v - m_base) / m_step;
        break;
    default:
        index = (v - m_base) / m_step;
        break;
    }
    const std::optional<DpiSliderRange> range = SliderRange();
    // With no range, the upper bound is the index itself or 0, so the clamp only raises a negative
    // index to 0, as when the base exceeds the typed value.
    return std::clamp(index, 0, range ? range->max : std::max(index, 0));
}

int MouseSensor::IndexToDpi3104(int index) const
{
    if (index <= 0)
        return k3104Index0Dpi;
    if (index == 1)
        return k3104Index1Dpi;
    // Index 2 gives 400 and index 52 gives 2900; from index 53, which also gives 2900, each index
    // adds 100, reaching the 8000 cap at index 104.
    const int value = index <= k3104FineLastIndex ? 50 * index + 300 : 100 * index - 2400;
    return std::min(value, k3104MaxDpi);
}

int MouseSensor::DpiToIndex3104(int value) const
{
    // Each direction has its own formula; around 2600-3000 the two do not invert each other.
    if (value <= 350)
        return 0;
    if (value < 450)
        return 1;
    // 450 gives 3 and 2600 gives 46.
    if (value <= 2600)
        return (value - 400) / 50 + 2;
    // 3000 gives 54 and 3100 gives 55.
    return (value - 3000) / 100 + 54;
}

std::optional<DpiSliderRange> MouseSensor::SliderRange() const
{
    switch (m_id) {
    case kSensor3395:
        return DpiSliderRange{0, k3395RangeMax};
    case kSensor8925:
        return DpiSliderRange{0, k8925RangeMax};
    case kSensor3104:
        // Make rejects step counts of 10 or fewer, so the maximum is at least 1; 104 steps give
        // 0-94.
        return DpiSliderRange{0, m_stepCount - k3104RangeShortfall};
    default:
        return std::nullopt;
    }
}

MouseSensor MouseSensor::WithStageLayoutOf(uint16_t sensorId) const
{
    // The copy keeps this rule's id, step, count and base; only the stage layout changes.
    MouseSensor sensor = *this;
    sensor.m_stageLayoutId = sensorId;
    return sensor;
}

int MouseSensor::StageIndex(const DpiStage& stage) const
{
    // For 0x8925 only the low byte of dpiX counts, matching StoreIndex writing the same byte
    // twice.
    return m_stageLayoutId == kSensor8925 ? (stage.dpiX & 0xFF) : stage.dpiX;
}

void MouseSensor::StoreIndex(DpiStage& stage, int index) const
{
    const auto low = static_cast<uint8_t>(index);
    // The low 8 bits go into both bytes; index 300 (0x12C) is stored as 0x2C2C, and its high bits
    // are lost.
    stage.dpiX = m_stageLayoutId == kSensor8925 ? static_cast<uint16_t>(low | low << 8) : static_cast<uint16_t>(index);
}
