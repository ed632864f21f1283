#pragma once

#include "osconflib/MixerControls.h"
#include "osconflib/OsConfLibExports.h"

#include <algorithm>
#include <array>
#include <optional>

// Mixer controls in memory that behave as a card's: each control may lack its volume or its
// switch, a level outside the range is refused, and a card that went away fails every call.
class FakeMixerControls : public osconf::MixerControls {
public:
    struct Control {
        std::optional<osconf::MixerRange> range; // none: the card has no such volume
        long level = 0;
        std::optional<bool> muted; // none: no switch
    };

    Control& Of(osconf::MixerControl control) { return m_controls[static_cast<size_t>(control)]; }
    void SetGone(bool gone) { m_gone = gone; }

    int Range(osconf::MixerControl control, osconf::MixerRange& range) override
    {
        if (int result = Check(control); result != OSCONF_RESULT_OK)
            return result;
        range = *Of(control).range;
        return OSCONF_RESULT_OK;
    }
    int Level(osconf::MixerControl control, long& level) override
    {
        if (int result = Check(control); result != OSCONF_RESULT_OK)
            return result;
        level = Of(control).level;
        return OSCONF_RESULT_OK;
    }
    int SetLevel(osconf::MixerControl control, long level) override
    {
        if (int result = Check(control); result != OSCONF_RESULT_OK)
            return result;
        const osconf::MixerRange& range = *Of(control).range;
        if (level < range.minimum || level > range.maximum)
            return OSCONF_RESULT_DEVICE_FAILED; // the kernel refuses it (EINVAL)
        Of(control).level = level;
        return OSCONF_RESULT_OK;
    }
    int Muted(osconf::MixerControl control, bool& muted) override
    {
        if (int result = CheckSwitch(control); result != OSCONF_RESULT_OK)
            return result;
        muted = *Of(control).muted;
        return OSCONF_RESULT_OK;
    }
    int SetMuted(osconf::MixerControl control, bool muted) override
    {
        if (int result = CheckSwitch(control); result != OSCONF_RESULT_OK)
            return result;
        Of(control).muted = muted;
        return OSCONF_RESULT_OK;
    }

private:
    int Check(osconf::MixerControl control)
    {
        if (m_gone)
            return OSCONF_RESULT_DEVICE_FAILED;
        return Of(control).range ? OSCONF_RESULT_OK : OSCONF_RESULT_NOT_SUPPORTED;
    }
    int CheckSwitch(osconf::MixerControl control)
    {
        if (m_gone)
            return OSCONF_RESULT_DEVICE_FAILED;
        return Of(control).muted ? OSCONF_RESULT_OK : OSCONF_RESULT_NOT_SUPPORTED;
    }

    std::array<Control, 2> m_controls;
    bool m_gone = false;
};
