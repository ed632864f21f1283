#pragma once

#include "osconflib/MixerControls.h"
#include "osconflib/PropertyValue.h"

namespace osconf {

// Maps the volume and mute properties onto the two mixer controls: "...VolumeControl" is the
// level in the control's own units, "...VolumeScalarControl" the same as a fraction of the
// range (0.0 to 1.0), "...MuteControl" 1 while the switch is off; "Get...MaxVol",
// "Get...MinVol" and "Get...VolStep" describe the range (the step is one level unit).
class MixerProperties {
public:
    explicit MixerProperties(MixerControls& mixer) : m_mixer(mixer) {}

    // OSCONF_RESULT codes; the property is a Mixer one.
    int Read(const PropertyInfo& property, PropertyValue& value);
    int Write(const PropertyInfo& property, const PropertyValue& value);

private:
    MixerControls& m_mixer;
};

} // namespace osconf
