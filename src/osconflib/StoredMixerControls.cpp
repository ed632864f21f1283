/*
 * Keeps the microphone and monitor levels and mute switches as integers in the settings store's
 * capture-device entries. Ranges are checked both when a value is set and when it is read back.
 * Every getter goes through ReadStored, so a missing entry and a stored value outside the
 * control's range both report OSCONF_RESULT_NOT_SET.
 */
#include "osconflib/StoredMixerControls.h"

#include "osconflib/OsConfLibExports.h"

namespace osconf {

namespace {

const char* LevelName(MixerControl control)
{
    // Capture selects the unprefixed name, and any other control uses the "AA" one.
    return control == MixerControl::Capture ? "VolumeControl" : "AAVolumeControl";
}

const char* MuteName(MixerControl control)
{
    return control == MixerControl::Capture ? "MuteControl" : "AAMuteControl";
}

} // namespace

int StoredMixerControls::Range(MixerControl, MixerRange& range)
{
    // The range is the same for every control, so the control argument goes unused.
    range = MixerRange{0, kMaximumLevel};
    return OSCONF_RESULT_OK;
}

int StoredMixerControls::ReadStored(const char* name, long& value) const
{
    std::optional<int32_t> stored = m_store.Integer(DeviceRole::Capture, name);
    if (!stored)
        return OSCONF_RESULT_NOT_SET;
    value = *stored;
    return OSCONF_RESULT_OK;
}

int StoredMixerControls::Level(MixerControl control, long& level)
{
    int result = ReadStored(LevelName(control), level);
    // A hand-edited level outside the range is no level of this control.
    if (result == OSCONF_RESULT_OK && (level < 0 || level > kMaximumLevel))
        return OSCONF_RESULT_NOT_SET;
    return result;
}

int StoredMixerControls::SetLevel(MixerControl control, long level)
{
    if (level < 0 || level > kMaximumLevel)
        return OSCONF_RESULT_BAD_VALUE;
    // The cast loses nothing, because the check above keeps level within 0 to 100.
    return m_store.SetInteger(DeviceRole::Capture, LevelName(control), static_cast<int32_t>(level));
}

int StoredMixerControls::Muted(MixerControl control, bool& muted)
{
    long value = 0;
    int result = ReadStored(MuteName(control), value);
    // Only 0 and 1 count as a switch. Any other stored integer returns before muted is written.
    if (result == OSCONF_RESULT_OK && value != 0 && value != 1)
        return OSCONF_RESULT_NOT_SET;
    // A missing entry leaves value at 0, so muted becomes false while NOT_SET is still returned.
    muted = value == 1;
    return result;
}

int StoredMixerControls::SetMuted(MixerControl control, bool muted)
{
    return m_store.SetInteger(DeviceRole::Capture, MuteName(control), muted ? 1 : 0);
}

} // namespace osconf
