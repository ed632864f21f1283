#pragma once

#include "osconflib/MixerControls.h"

#include <memory>
#include <string>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace osconf {

// The headset's controls on an ALSA card through the simple mixer: the microphone is the
// first element with a capture volume ("Mic", "Headset", "Capture" or "Microphone" before any
// other), the monitor the element with a playback volume named like "Sidetone", else the
// playback volume of "Mic" (the USB audio class sidetone unit). Pending mixer events are taken
// in before every read, so changes made by other programs show.
class AlsaMixerControls : public MixerControls {
public:
    // The mixer of an ALSA device ("hw:2", "pulse"); null when it cannot be opened or has no
    // capture volume.
    static std::unique_ptr<AlsaMixerControls> Open(const std::string& device);
    ~AlsaMixerControls() override;
    AlsaMixerControls(const AlsaMixerControls&) = delete;
    AlsaMixerControls& operator=(const AlsaMixerControls&) = delete;

    int Range(MixerControl control, MixerRange& range) override;
    int Level(MixerControl control, long& level) override;
    int SetLevel(MixerControl control, long level) override;
    int Muted(MixerControl control, bool& muted) override;
    int SetMuted(MixerControl control, bool muted) override;

private:
    explicit AlsaMixerControls(_snd_mixer* mixer);
    void ChooseElements();
    // The element of control after taking in pending events; null when the card has none.
    _snd_mixer_elem* Element(MixerControl control, int& result);

    _snd_mixer* m_mixer;
    _snd_mixer_elem* m_capture = nullptr;
    _snd_mixer_elem* m_monitor = nullptr;
};

} // namespace osconf
