/*
 * Moves settings between the host structures and the packed mouse settings record, and builds the
 * power tile record from a power status. FromHost fills the record from the light info, the
 * stages, the active stage and the system words, narrowing each word to a byte through ByteOf.
 * ApplyToHost writes back a smaller set, widening each byte into a word.
 */
#include "device/mouse/MouseWireRecords.h"

#include "device/RecordLighting.h"

#include <algorithm>

using record_lighting::ByteOf;

MouseSettingsRecord MouseSettingsRecord::FromHost(const MouseHostSettings& host, uint8_t value)
{
    using Word = MouseSystemSettings::Word;
    const LightInfo& light = host.light;
    const uint16_t* words = host.system.words;
    MouseSettingsRecord record;
    record.profile = value;
    record.lightMode = light.selectItem < kLightModeCount ? light.selectItem : 0;
    record_lighting::FromLight(light, record);
    record.reportRate = ByteOf(words[Word::ReportRate]);
    // The stage index is clamped to 0-6, so a host value of 9 goes out as 6 and -1 as 0.
    record.currentStage = static_cast<uint8_t>(std::clamp(host.activeStage, 0, kStageCount - 1));
    // At most seven stages are copied; when the host has fewer, the remaining stage entries are
    // not written here.
    std::copy_n(host.stages.begin(), std::min<size_t>(host.stages.size(), kStageCount), record.stages);
    record.wirelessSleep1 = ByteOf(words[Word::BleSleep1]);
    record.wirelessSleep2 = ByteOf(words[Word::BleSleep2]);
    record.deviceSleep1 = ByteOf(words[Word::DeviceSleep1]);
    record.deviceSleep2 = ByteOf(words[Word::DeviceSleep2]);
    record.debounce = ByteOf(words[Word::KeyDebounceTime]);
    record.liftOff = ByteOf(words[Word::SilentAltitude]);
    record.linearCalibration = ByteOf(words[Word::LinearCalibration]);
    record.ripple = ByteOf(words[Word::Ripple]);
    return record;
}

void MouseSettingsRecord::ApplyToHost(MouseHostSettings& host, const std::vector<int>& modeValues) const
{
    using Word = MouseSystemSettings::Word;
    host.light.selectItem = record_lighting::ModeItemOf(lightMode, modeValues);
    record_lighting::ToLight(*this, host.light);
    uint16_t* words = host.system.words;
    // The bytes are widened into the words with no ByteOf on the way back.
    words[Word::ReportRate] = reportRate;
    words[Word::LinearCalibration] = linearCalibration;
    words[Word::Ripple] = ripple;
    words[Word::KeyDebounceTime] = debounce;
    words[Word::BleSleep1] = wirelessSleep1;
    words[Word::BleSleep2] = wirelessSleep2;
    words[Word::DeviceSleep1] = deviceSleep1;
    words[Word::DeviceSleep2] = deviceSleep2;
    // A stage number of 7 or more from the device leaves the host's active stage as it was.
    if (currentStage < kStageCount)
        host.activeStage = currentStage;
}

PowerTileRecord PowerTileRecord::From(const MousePowerStatus& status, bool throughReceiver)
{
    PowerTileRecord record;
    // A reported level of 120 goes out as 100.
    record.battery = std::min(status.battery, kMaxBattery);
    record.charge = status.charge;
    record.connection = throughReceiver ? 1 : 0;
    return record;
}
