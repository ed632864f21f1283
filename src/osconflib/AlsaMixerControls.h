#pragma once

#include "osconflib/MixerControls.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace osconf {

// The headset's controls on an ALSA card through the simple mixer: the microphone is the
// first element with a capture volume ("Mic", "Headset", "Capture" or "Microphone" before any
// other), the monitor the element with a playback volume named like "Sidetone", else the
// playback volume of "Mic" (the USB audio class sidetone unit). Pending mixer events are taken
// in before every call, so changes made by other programs show. A card that fails (unplugged,
// its sound server gone) is looked for and opened anew once in the call that found it failing.
class AlsaMixerControls : public MixerControls {
public:
    // The ALSA device to open ("hw:2", "pulse"), asked again after a failure; empty when the
    // card is not there.
    using DeviceLocator = std::function<std::string()>;

    // The mixer of the located device; null when it cannot be opened or has no capture volume.
    static std::unique_ptr<AlsaMixerControls> Open(DeviceLocator locate);
    ~AlsaMixerControls() override;
    AlsaMixerControls(const AlsaMixerControls&) = delete;
    AlsaMixerControls& operator=(const AlsaMixerControls&) = delete;

    int Range(MixerControl control, MixerRange& range) override;
    int Level(MixerControl control, long& level) override;
    int SetLevel(MixerControl control, long level) override;
    int Muted(MixerControl control, bool& muted) override;
    int SetMuted(MixerControl control, bool muted) override;

private:
    explicit AlsaMixerControls(DeviceLocator locate) : m_locate(std::move(locate)) {}
    // Opens the located device's mixer and chooses the elements; false when that failed.
    bool Attach();
    void Detach();
    void ChooseElements();
    // Runs operation(element, direction) on control's element; once more on the card opened
    // anew when the card failed.
    template <typename Operation>
    int OnElement(MixerControl control, Operation operation);
    template <typename Operation>
    int Attempt(MixerControl control, Operation& operation);

    DeviceLocator m_locate;
    _snd_mixer* m_mixer = nullptr;
    _snd_mixer_elem* m_capture = nullptr;
    _snd_mixer_elem* m_monitor = nullptr;
};

} // namespace osconf
