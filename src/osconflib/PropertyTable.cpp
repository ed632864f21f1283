/*
 * Holds the fixed table of properties the library serves and answers lookups by name and whether a
 * property may be written. Each entry fixes its device, value encoding and backing, and for stored
 * integers the range a write accepts.
 */
#include "osconflib/PropertyTable.h"

#include <array>

namespace osconf {

namespace {

// Stored entries keep the struct's default mixer fields. Their range defaults to 0..1, as for the
// on/off switches.
constexpr PropertyInfo Stored(std::string_view name, DeviceRole device, int32_t minimum = 0, int32_t maximum = 1)
{
    return {name, device, ValueEncoding::Integer, PropertyBacking::Stored, MixerControl::Capture,
            MixerQuantity::Level, minimum, maximum};
}

constexpr PropertyInfo Mixer(std::string_view name, MixerControl control, MixerQuantity quantity)
{
    // Only the scalar volume is carried as a float; levels, range values and mute are integers.
    // Every Mixer entry belongs to the capture device with range 0..1.
    ValueEncoding encoding = quantity == MixerQuantity::Scalar ? ValueEncoding::Float : ValueEncoding::Integer;
    return {name, DeviceRole::Capture, encoding, PropertyBacking::Mixer, control, quantity, 0, 1};
}

constexpr DeviceRole kPlay = DeviceRole::Playback;
constexpr DeviceRole kCapture = DeviceRole::Capture;
constexpr MixerControl kMic = MixerControl::Capture;
constexpr MixerControl kMonitor = MixerControl::Monitor;

// Deduced as std::array<PropertyInfo, 33> with static storage, so pointers from FindProperty stay
// valid. Ranges follow the constants: MagicVoice_Selection 0..3, RFX_ENVIRONMENT 0..25,
// RFX_ROOMSIZE 0..100 and each EQ slider -24..24.
constexpr std::array kProperties = {
    PropertyInfo{"GetSupportFeature", DeviceRole::Either, ValueEncoding::Integer, PropertyBacking::Features},
    PropertyInfo{"GetUnavailableFeature", DeviceRole::Either, ValueEncoding::Integer, PropertyBacking::Unavailable},
    Mixer("GetMaxVol", kMic, MixerQuantity::MaxLevel),
    Mixer("GetMinVol", kMic, MixerQuantity::MinLevel),
    Mixer("GetVolStep", kMic, MixerQuantity::LevelStep),
    Mixer("VolumeControl", kMic, MixerQuantity::Level),
    Mixer("VolumeScalarControl", kMic, MixerQuantity::Scalar),
    Mixer("MuteControl", kMic, MixerQuantity::Mute),
    Mixer("GetAAMaxVol", kMonitor, MixerQuantity::MaxLevel),
    Mixer("GetAAMinVol", kMonitor, MixerQuantity::MinLevel),
    Mixer("GetAAVolStep", kMonitor, MixerQuantity::LevelStep),
    Mixer("AAVolumeControl", kMonitor, MixerQuantity::Level),
    Mixer("AAVolumeScalarControl", kMonitor, MixerQuantity::Scalar),
    Mixer("AAMuteControl", kMonitor, MixerQuantity::Mute),
    Stored("Enable_ENC_LFX", kCapture),
    Stored("Enable_MAGICVOICE", kCapture),
    Stored("MagicVoice_Selection", kCapture, 0, kVoiceTypeCount - 1),
    Stored("Enable_MICECHO", kCapture),
    Stored("VirtualSurroundEffectControl", kPlay),
    Stored("Enable_EQ_GFX", kPlay),
    Stored("EQ_Slider1", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider2", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider3", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider4", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider5", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider6", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider7", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider8", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider9", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("EQ_Slider10", kPlay, kBandLevelMinimum, kBandLevelMaximum),
    Stored("Enable_RFX_GFX", kPlay),
    Stored("RFX_ENVIRONMENT", kPlay, 0, kReverbEnvironmentCount - 1),
    Stored("RFX_ROOMSIZE", kPlay, 0, kRoomSizeMaximum),
};

} // namespace

// Exact, case-sensitive linear search. The first matching entry is returned, and an unknown name
// gives null.
const PropertyInfo* FindProperty(std::string_view name)
{
    for (const PropertyInfo& property : kProperties) {
        if (property.name == name)
            return &property;
    }
    return nullptr;
}

// Feature lists and the mixer's maximum, minimum and step are read-only. Level, Scalar, Mute and
// every Stored property may be written.
bool IsReadOnly(const PropertyInfo& property)
{
    if (property.backing == PropertyBacking::Features || property.backing == PropertyBacking::Unavailable)
        return true;
    return property.backing == PropertyBacking::Mixer &&
           (property.quantity == MixerQuantity::MaxLevel || property.quantity == MixerQuantity::MinLevel ||
            property.quantity == MixerQuantity::LevelStep);
}

} // namespace osconf
