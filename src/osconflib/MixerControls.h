#pragma once

#include "osconflib/PropertyTable.h"

namespace osconf {

// The volume range of a mixer control in its own level units.
struct MixerRange {
    long minimum = 0;
    long maximum = 0;
};

// The two mixer controls of the headset: the microphone's capture volume and switch, and the
// monitor (sidetone) volume and switch that mixes the microphone into the headphones. Every
// call answers an OSCONF_RESULT code; a control or switch the card lacks answers
// OSCONF_RESULT_NOT_SUPPORTED.
class MixerControls {
public:
    virtual ~MixerControls() = default;

    virtual int Range(MixerControl control, MixerRange& range) = 0;
    // The control's level; with several channels the loudest.
    virtual int Level(MixerControl control, long& level) = 0;
    // Sets every channel to level, which lies within Range.
    virtual int SetLevel(MixerControl control, long level) = 0;
    // True when the sound is switched off.
    virtual int Muted(MixerControl control, bool& muted) = 0;
    virtual int SetMuted(MixerControl control, bool muted) = 0;
};

} // namespace osconf
