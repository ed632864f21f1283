/*
 * Opens an ALSA simple mixer on a device and exposes one capture element as the microphone and one
 * playback element as the monitor. Open attaches and loads the mixer, ChooseElements picks
 * elements by name, and the object is returned only when a capture element exists. Every getter
 * and setter first drains pending mixer events through Element, then calls the Direction table's
 * function for that control.
 */
#include "osconflib/AlsaMixerControls.h"

#include "osconflib/OsConfLibExports.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <string_view>

namespace osconf {

namespace {

// The two directions of the simple mixer's calls: the microphone's capture volume and switch,
// the monitor's playback volume and switch.
struct Direction {
    // Function pointers with the simple mixer's capture and playback signatures, so one body of
    // code serves both directions.
    int (*hasVolume)(snd_mixer_elem_t*);
    int (*hasSwitch)(snd_mixer_elem_t*);
    int (*hasChannel)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t);
    int (*range)(snd_mixer_elem_t*, long*, long*);
    int (*volume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long*);
    int (*setVolume)(snd_mixer_elem_t*, long);
    int (*switchOn)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, int*);
    int (*setSwitch)(snd_mixer_elem_t*, int);
};

const Direction kCaptureDirection = {
    snd_mixer_selem_has_capture_volume,        snd_mixer_selem_has_capture_switch,
    snd_mixer_selem_has_capture_channel,       snd_mixer_selem_get_capture_volume_range,
    snd_mixer_selem_get_capture_volume,        snd_mixer_selem_set_capture_volume_all,
    snd_mixer_selem_get_capture_switch,        snd_mixer_selem_set_capture_switch_all,
};

const Direction kPlaybackDirection = {
    snd_mixer_selem_has_playback_volume,       snd_mixer_selem_has_playback_switch,
    snd_mixer_selem_has_playback_channel,      snd_mixer_selem_get_playback_volume_range,
    snd_mixer_selem_get_playback_volume,       snd_mixer_selem_set_playback_volume_all,
    snd_mixer_selem_get_playback_switch,       snd_mixer_selem_set_playback_switch_all,
};

const Direction& DirectionOf(MixerControl control)
{
    return control == MixerControl::Capture ? kCaptureDirection : kPlaybackDirection;
}

std::string_view NameOf(snd_mixer_elem_t* element)
{
    const char* name = snd_mixer_selem_get_name(element);
    // A null name becomes an empty view, so the name tests never compare against a null pointer.
    return name ? name : "";
}

// The first element with direction's volume whose name fits, in the order of names.
template <typename Fits>
snd_mixer_elem_t* FirstWithVolume(snd_mixer_t* mixer, const Direction& direction, Fits fits)
{
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(mixer); element; element = snd_mixer_elem_next(element)) {
        // Inactive elements and those without a volume in this direction are skipped; the walk
        // follows the mixer's own element order.
        if (snd_mixer_selem_is_active(element) && direction.hasVolume(element) && fits(NameOf(element)))
            return element;
    }
    return nullptr;
}

// The channels an element has in a direction.
template <typename Visit>
void ForEachChannel(snd_mixer_elem_t* element, const Direction& direction, Visit visit)
{
    // Walks every channel id from front left through the last one and visits only those the
    // element has in this direction.
    for (int channel = SND_MIXER_SCHN_FRONT_LEFT; channel <= SND_MIXER_SCHN_LAST; ++channel) {
        auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
        if (direction.hasChannel(element, id))
            visit(id);
    }
}

} // namespace

std::unique_ptr<AlsaMixerControls> AlsaMixerControls::Open(const std::string& device)
{
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return nullptr;
    // Any failing step after the open closes the mixer handle before returning null.
    if (snd_mixer_attach(mixer, device.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return nullptr;
    }
    // From here the object owns the handle and its destructor closes it, including on the null
    // return below.
    std::unique_ptr<AlsaMixerControls> controls(new AlsaMixerControls(mixer));
    controls->ChooseElements();
    // A mixer without any capture volume element is refused; a missing monitor element is allowed.
    if (!controls->m_capture)
        return nullptr;
    return controls;
}

AlsaMixerControls::AlsaMixerControls(snd_mixer_t* mixer) : m_mixer(mixer) {}

AlsaMixerControls::~AlsaMixerControls()
{
    snd_mixer_close(m_mixer);
}

void AlsaMixerControls::ChooseElements()
{
    // Each name is tried over all elements in turn, so an element named Headset wins over one
    // named Capture whatever their order.
    for (std::string_view preferred : {"Mic", "Headset", "Capture", "Microphone"}) {
        if (!m_capture)
            m_capture = FirstWithVolume(m_mixer, kCaptureDirection, [&](std::string_view name) { return name == preferred; });
    }
    if (!m_capture)
        m_capture = FirstWithVolume(m_mixer, kCaptureDirection, [](std::string_view) { return true; });
    // The monitor is a playback element whose name contains Sidetone, else one named exactly Mic.
    m_monitor = FirstWithVolume(m_mixer, kPlaybackDirection,
                                [](std::string_view name) { return name.find("Sidetone") != std::string_view::npos; });
    if (!m_monitor)
        m_monitor = FirstWithVolume(m_mixer, kPlaybackDirection, [](std::string_view name) { return name == "Mic"; });
}

snd_mixer_elem_t* AlsaMixerControls::Element(MixerControl control, int& result)
{
    // Values another program set arrive as events; without taking them in the cache is stale.
    if (snd_mixer_handle_events(m_mixer) < 0) {
        result = OSCONF_RESULT_DEVICE_FAILED;
        return nullptr;
    }
    snd_mixer_elem_t* element = control == MixerControl::Capture ? m_capture : m_monitor;
    // Only the monitor can be missing here, which callers see as not supported.
    result = element ? OSCONF_RESULT_OK : OSCONF_RESULT_NOT_SUPPORTED;
    return element;
}

int AlsaMixerControls::Range(MixerControl control, MixerRange& range)
{
    int result = OSCONF_RESULT_OK;
    snd_mixer_elem_t* element = Element(control, result);
    if (!element)
        return result;
    if (DirectionOf(control).range(element, &range.minimum, &range.maximum) < 0)
        return OSCONF_RESULT_DEVICE_FAILED;
    return OSCONF_RESULT_OK;
}

int AlsaMixerControls::Level(MixerControl control, long& level)
{
    int result = OSCONF_RESULT_OK;
    snd_mixer_elem_t* element = Element(control, result);
    if (!element)
        return result;
    const Direction& direction = DirectionOf(control);
    bool any = false;
    ForEachChannel(element, direction, [&](snd_mixer_selem_channel_id_t channel) {
        long value = 0;
        if (direction.volume(element, channel, &value) < 0)
            return;
        // The level is the loudest readable channel: left 20 and right 35 give 35; channels whose
        // read fails are skipped, and with none read level is left untouched.
        level = any ? std::max(level, value) : value;
        any = true;
    });
    return any ? OSCONF_RESULT_OK : OSCONF_RESULT_DEVICE_FAILED;
}

int AlsaMixerControls::SetLevel(MixerControl control, long level)
{
    int result = OSCONF_RESULT_OK;
    snd_mixer_elem_t* element = Element(control, result);
    if (!element)
        return result;
    // One value is written to every channel of the element; no clamping to Range happens here.
    return DirectionOf(control).setVolume(element, level) < 0 ? OSCONF_RESULT_DEVICE_FAILED : OSCONF_RESULT_OK;
}

int AlsaMixerControls::Muted(MixerControl control, bool& muted)
{
    int result = OSCONF_RESULT_OK;
    snd_mixer_elem_t* element = Element(control, result);
    if (!element)
        return result;
    const Direction& direction = DirectionOf(control);
    if (!direction.hasSwitch(element))
        return OSCONF_RESULT_NOT_SUPPORTED;
    bool any = false;
    bool on = false;
    ForEachChannel(element, direction, [&](snd_mixer_selem_channel_id_t channel) {
        int value = 0;
        if (direction.switchOn(element, channel, &value) < 0)
            return;
        // Unmuted when any readable channel's switch is on: left on and right off reads as not
        // muted. With no channel read, muted becomes true while DEVICE_FAILED is returned.
        on = on || value != 0;
        any = true;
    });
    muted = !on;
    return any ? OSCONF_RESULT_OK : OSCONF_RESULT_DEVICE_FAILED;
}

int AlsaMixerControls::SetMuted(MixerControl control, bool muted)
{
    int result = OSCONF_RESULT_OK;
    snd_mixer_elem_t* element = Element(control, result);
    if (!element)
        return result;
    const Direction& direction = DirectionOf(control);
    if (!direction.hasSwitch(element))
        return OSCONF_RESULT_NOT_SUPPORTED;
    // ALSA switches are on at 1, so muting writes 0 to every channel.
    return direction.setSwitch(element, muted ? 0 : 1) < 0 ? OSCONF_RESULT_DEVICE_FAILED : OSCONF_RESULT_OK;
}

} // namespace osconf
