/*
 * Turns property reads and writes into calls on a MixerControls. It converts between the control's
 * own level units, a 0.0 to 1.0 fraction of its range, and a 0/1 mute flag. Writes are checked
 * against the property's rules before the mixer is touched.
 */
#include "osconflib/MixerProperties.h"

#include "osconflib/OsConfLibExports.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace osconf {

namespace {

int32_t ToInt32(long level)
{
    // long may be wider than 32 bits, so the level is clamped rather than truncated.
    return static_cast<int32_t>(std::clamp<long>(level, INT32_MIN, INT32_MAX));
}

double FractionOf(long level, const MixerRange& range)
{
    // An empty or inverted range gives 0.0 instead of dividing by zero.
    if (range.maximum <= range.minimum)
        return 0.0;
    // For example, range -10..20 with level 5 gives 15/30 = 0.5. The result is clamped in case the
    // mixer reports a level outside its own range.
    double fraction = static_cast<double>(level - range.minimum) / static_cast<double>(range.maximum - range.minimum);
    return std::clamp(fraction, 0.0, 1.0);
}

} // namespace

int MixerProperties::Read(const PropertyInfo& property, PropertyValue& value)
{
    MixerControl control = property.control;
    MixerRange range;
    long level = 0;
    bool muted = false;
    int result = OSCONF_RESULT_OK;
    switch (property.quantity) {
    case MixerQuantity::MaxLevel:
    case MixerQuantity::MinLevel:
    // The step is always 1. Range is still called for it, so a missing control still reports its
    // failure code.
    case MixerQuantity::LevelStep:
        result = m_mixer.Range(control, range);
        level = property.quantity == MixerQuantity::MaxLevel   ? range.maximum
                : property.quantity == MixerQuantity::MinLevel ? range.minimum
                                                               : 1;
        value = PropertyValue::Integer(ToInt32(level));
        return result;
    case MixerQuantity::Level:
        result = m_mixer.Level(control, level);
        value = PropertyValue::Integer(ToInt32(level));
        return result;
    case MixerQuantity::Scalar:
        // The fraction needs the range, so a failed Range returns before Level is read and leaves
        // value unchanged.
        if ((result = m_mixer.Range(control, range)) != OSCONF_RESULT_OK)
            return result;
        result = m_mixer.Level(control, level);
        value = PropertyValue::Fraction(FractionOf(level, range));
        return result;
    case MixerQuantity::Mute:
        result = m_mixer.Muted(control, muted);
        value = PropertyValue::Integer(muted ? 1 : 0);
        return result;
    }
    return OSCONF_RESULT_UNKNOWN_PROPERTY;
}

int MixerProperties::Write(const PropertyInfo& property, const PropertyValue& value)
{
    MixerControl control = property.control;
    MixerRange range;
    switch (property.quantity) {
    case MixerQuantity::Level:
        if (int result = m_mixer.Range(control, range); result != OSCONF_RESULT_OK)
            return result;
        // Levels outside the range are refused here rather than passed on to SetLevel.
        if (value.AsInteger() < range.minimum || value.AsInteger() > range.maximum)
            return OSCONF_RESULT_BAD_VALUE;
        return m_mixer.SetLevel(control, value.AsInteger());
    case MixerQuantity::Scalar: {
        double fraction = value.AsFraction();
        // NaN and infinity fail the finite check before they can reach lround.
        if (!std::isfinite(fraction) || fraction < 0.0 || fraction > 1.0)
            return OSCONF_RESULT_BAD_VALUE;
        if (int result = m_mixer.Range(control, range); result != OSCONF_RESULT_OK)
            return result;
        double span = static_cast<double>(range.maximum - range.minimum);
        // For example, range -10..20 and fraction 0.5 give -10 + lround(15.0) = 5. Likewise 0..100
        // with 0.333 gives level 33.
        return m_mixer.SetLevel(control, range.minimum + std::lround(fraction * span));
    }
    case MixerQuantity::Mute:
        // Only 0 and 1 are accepted; 1 switches the sound off.
        if (value.AsInteger() != 0 && value.AsInteger() != 1)
            return OSCONF_RESULT_BAD_VALUE;
        return m_mixer.SetMuted(control, value.AsInteger() == 1);
    default:
        // MaxLevel, MinLevel and LevelStep end up here, so they can only be read.
        return OSCONF_RESULT_READ_ONLY;
    }
}

} // namespace osconf
