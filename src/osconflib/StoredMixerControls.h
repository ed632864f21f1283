#pragma once

#include "osconflib/MixerControls.h"
#include "osconflib/PropertyStore.h"

namespace osconf {

// The microphone and monitor controls without a sound card: levels 0 to 100 and the switches,
// kept in the settings store under "VolumeControl", "MuteControl", "AAVolumeControl" and
// "AAMuteControl" of the capture device. A level or switch reads as OSCONF_RESULT_NOT_SET
// until it was set once.
class StoredMixerControls : public MixerControls {
public:
    static constexpr long kMaximumLevel = 100;

    explicit StoredMixerControls(PropertyStore& store) : m_store(store) {}

    int Range(MixerControl control, MixerRange& range) override;
    int Level(MixerControl control, long& level) override;
    int SetLevel(MixerControl control, long level) override;
    int Muted(MixerControl control, bool& muted) override;
    int SetMuted(MixerControl control, bool muted) override;

private:
    int ReadStored(const char* name, long& value) const;

    PropertyStore& m_store;
};

} // namespace osconf
