#pragma once

#include "osconflib/EffectSettings.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace osconf {

// The two chains the effects run in.
enum class ChainKind {
    Playback, // the applications' sound on its way to the headset: equaliser
    Capture,  // the headset's microphone on its way to the applications: voice changer
};

// A chain as PipeWire's filter-chain module builds it: filters in series between a stream that
// takes the sound and one that gives it on. Each channel runs its own copy of the filters; the
// controls are shared.
//
// Playback: the sink "qv742-effects-sink" (what applications play into) -> filters -> the
// headset's output. Capture: the headset's microphone -> filters -> the source
// "qv742-effects-microphone" (what applications record from).
class EffectGraph {
public:
    static constexpr const char* kEffectSink = "qv742-effects-sink";
    static constexpr const char* kEffectOutput = "qv742-effects-output";
    static constexpr const char* kMicrophoneInput = "qv742-effects-microphone-input";
    static constexpr const char* kEffectMicrophone = "qv742-effects-microphone";
    // The equaliser's band centres in Hz, one octave apart.
    static constexpr std::array<float, kBandCount> kBandCentres = {31,   62,   125,  250,  500,
                                                                   1000, 2000, 4000, 8000, 16000};
    // One octave between the -3 dB points of a band.
    static constexpr float kBandQ = 1.414f;

    // What each "MagicVoice_Selection" does to the voice: semitones, and whether the formants
    // (the voice's timbre) stay where they were or move with the pitch.
    struct VoiceType {
        int semitones;
        bool keepFormants;
    };
    static constexpr std::array<VoiceType, kVoiceTypeCount> kVoiceTypes = {{
        {-4, true},   // 0 deeper: a lower voice of the same person
        {4, true},    // 1 higher: a higher voice of the same person
        {-12, false}, // 2 giant: an octave down, the timbre of a larger body
        {12, false},  // 3 cartoon: an octave up, the timbre of a small one
    }};

    // Rubber Band's real-time pitch shifter (rubberband-ladspa), one channel.
    static constexpr const char* kPitchShifterPlugin = "ladspa-rubberband";
    static constexpr const char* kPitchShifterLabel = "rubberband-pitchshifter-mono";

    using Control = std::pair<std::string, float>;

    // The filter-chain module's arguments: the chain for settings with its controls at them,
    // fed from or feeding the headset's node named target. The chain's own end takes priority
    // (a session manager's "priority.session") so that it is picked wherever the headset's
    // node itself would be.
    static std::string Arguments(ChainKind kind, const EffectSettings& settings, const std::string& target,
                                 int priority);
    // The filters and plugins of the chain for settings; a chain is loaded anew when it changes.
    static std::string Topology(ChainKind kind, const EffectSettings& settings);
    // The controls' values for settings, by the names the module knows them by.
    static std::vector<Control> Controls(ChainKind kind, const EffectSettings& settings);
    // The chain's node that takes the controls: the module shows and takes them on the stream that
    // feeds the filters.
    static const char* ControlNode(ChainKind kind);

private:
    struct Filter {
        std::string name;
        std::string type;   // "builtin" or "ladspa"
        std::string plugin; // the LADSPA plugin's file
        std::string label;
        std::string input;
        std::string output;
        std::vector<Control> controls;
    };

    static std::vector<Filter> Filters(ChainKind kind, const EffectSettings& settings);
    static std::vector<Filter> EqualiserFilters(const EffectSettings& settings);
    static std::vector<Filter> MicrophoneFilters(const EffectSettings& settings);
    static std::string FilterText(const Filter& filter);
    static std::string StreamsText(ChainKind kind, const std::string& target, int priority);
    static std::string Quoted(const std::string& text);
};

} // namespace osconf
