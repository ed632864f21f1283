#pragma once

#include <cstdint>
#include <string_view>

namespace osconf {

// Which of the library's two devices a property belongs to.
enum class DeviceRole { Playback, Capture, Either };

// How a write carries its value in the first four bytes of the value buffer.
enum class ValueEncoding { Integer, Float };

// Where a property's value lives.
enum class PropertyBacking {
    Stored,   // the settings store; the headset's sound chip effects have no Linux control
    Mixer,    // a mixer control of the headset's sound card (or its stand-in in the store)
    Features, // the fixed "GetSupportFeature" list
    Unavailable, // "GetUnavailableFeature": the effects that cannot be heard now
};

// The mixer control a Mixer property addresses.
enum class MixerControl { Capture, Monitor };

// What of that control a Mixer property reads or writes.
enum class MixerQuantity { MaxLevel, MinLevel, LevelStep, Level, Scalar, Mute };

// One property the library serves.
struct PropertyInfo {
    std::string_view name;
    DeviceRole device;
    ValueEncoding encoding;
    PropertyBacking backing;
    MixerControl control = MixerControl::Capture;
    MixerQuantity quantity = MixerQuantity::Level;
    // Integer values a write accepts (Stored properties).
    int32_t minimum = 0;
    int32_t maximum = 1;
};

// Bits of token 0 of "GetSupportFeature" (and of "GetUnavailableFeature").
enum FeatureBit : int32_t {
    kFeatureEqualiser = 0x1,
    kFeatureSurround = 0x2,
    kFeatureReverb = 0x4,
    kFeatureNoiseCancelling = 0x8,
    kFeatureMicrophoneLevel = 0x10,
    kFeatureMicrophoneMute = 0x20,
    kFeatureMonitor = 0x40,
    kFeatureVoiceChanger = 0x20000,
};
// The effects the sound server runs.
inline constexpr int32_t kEffectFeatures =
    kFeatureEqualiser | kFeatureSurround | kFeatureReverb | kFeatureNoiseCancelling | kFeatureVoiceChanger;

// Equaliser band levels a write of "EQ_Slider1" ... "EQ_Slider10" accepts.
inline constexpr int32_t kBandLevelMinimum = -24;
inline constexpr int32_t kBandLevelMaximum = 24;
inline constexpr int32_t kBandCount = 10;
inline constexpr int32_t kVoiceTypeCount = 4;
inline constexpr int32_t kReverbEnvironmentCount = 26;
inline constexpr int32_t kRoomSizeMaximum = 100;
inline constexpr int32_t kSurroundChannels = 8;

// The property of that name, or null.
const PropertyInfo* FindProperty(std::string_view name);

// True for the properties that can only be read: the ranges and the feature list.
bool IsReadOnly(const PropertyInfo& property);

} // namespace osconf
