#pragma once

#include "osconflib/EffectFiles.h"
#include "osconflib/EffectSettings.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace osconf {

// The two chains the effects run in.
enum class ChainKind {
    Playback, // the applications' sound on its way to the headset: surround, equaliser, room effect
    Capture,  // the headset's microphone on its way to the applications: noise suppressor, voice changer
};

// A chain as PipeWire's filter-chain module builds it: filters in series between a stream that
// takes the sound and one that gives it on. Each channel runs its own copy of the filters; the
// controls are shared. With surround on the playback chain takes eight channels and is one
// graph: each loudspeaker's channel convolved with the head's responses for each ear, the two
// ears mixed, then each ear's own equaliser and room.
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

    // The equaliser's band in the effects' plugin file: a peaking filter that glides to a new gain.
    static constexpr const char* kBandLabel = "qv742_peaking";
    // The noise suppressor's most lowering of steady noise, in dB.
    static constexpr float kNoiseSuppression = -30.0f;
    static constexpr const char* kDenoiserLabel = "qv742_denoiser";

    // The low-delay pitch shifter of the microphone's plugin file.
    static constexpr const char* kPitchShifterLabel = "qv742_pitch";

    // GVerb (swh-plugins): a room of a size in metres with a reverberation time.
    static constexpr const char* kReverbPlugin = "gverb_1216";
    static constexpr const char* kReverbLabel = "gverb";

    // The 26 rooms of "RFX_ENVIRONMENT" by size in metres, reverberation time in seconds and
    // high-frequency decay ratio: the sound page's four rooms (room, studio, hall, arena) first,
    // then the classic environment presets of game audio.
    struct Room {
        const char* name;
        float size;
        float decay;
        float highRatio;
    };
    static constexpr std::array<Room, kReverbEnvironmentCount> kRooms = {{
        {"room", 1.9f, 0.40f, 0.83f},            {"studio", 2.5f, 0.50f, 0.10f},
        {"concert hall", 19.6f, 3.92f, 0.70f},   {"arena", 36.2f, 7.24f, 0.33f},
        {"generic", 7.5f, 1.49f, 0.83f},         {"padded cell", 1.4f, 0.17f, 0.10f},
        {"bathroom", 1.4f, 1.49f, 0.54f},        {"stone room", 11.6f, 2.31f, 0.64f},
        {"auditorium", 21.6f, 4.32f, 0.59f},     {"cave", 14.6f, 2.91f, 1.30f},
        {"hangar", 50.3f, 10.05f, 0.23f},        {"carpeted hallway", 1.9f, 0.30f, 0.10f},
        {"hallway", 1.8f, 1.49f, 0.59f},         {"stone corridor", 13.5f, 2.70f, 0.79f},
        {"alley", 7.5f, 1.49f, 0.86f},           {"forest", 38.0f, 1.49f, 0.54f},
        {"city", 7.5f, 1.49f, 0.67f},            {"mountains", 100.0f, 1.49f, 0.21f},
        {"quarry", 17.5f, 1.49f, 0.83f},         {"plain", 42.5f, 1.49f, 0.50f},
        {"parking lot", 8.3f, 1.65f, 1.50f},     {"sewer pipe", 1.7f, 2.81f, 0.14f},
        {"underwater", 1.8f, 1.49f, 0.10f},      {"drugged", 1.9f, 8.39f, 1.39f},
        {"dizzy", 1.8f, 17.23f, 0.56f},          {"psychotic", 1.0f, 7.56f, 0.91f},
    }};
    // "RFX_ROOMSIZE" scales a room's size and reverberation time: 0 as listed (the program's
    // default), 100 twice that.
    static float RoomScale(int32_t roomSize) { return 1.0f + static_cast<float>(roomSize) / 100.0f; }

    using Control = std::pair<std::string, float>;

    // The filter-chain module's arguments: the chain for settings with its controls at them,
    // fed from or feeding the headset's node named target. The chain's own end takes priority
    // (a session manager's "priority.session") so that it is picked wherever the headset's
    // node itself would be.
    // files: where the noise suppressor and the head responses are.
    static std::string Arguments(ChainKind kind, const EffectSettings& settings, const EffectFiles& files,
                                 const std::string& target, int priority);
    // The filters and plugins of the chain for settings; a chain is loaded anew when it changes.
    static std::string Topology(ChainKind kind, const EffectSettings& settings, const EffectFiles& files);
    // The controls' values for settings, by the names the module knows them by.
    static std::vector<Control> Controls(ChainKind kind, const EffectSettings& settings, const EffectFiles& files);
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
        // The filter has more outputs than the chain uses: the chain's ends are named.
        bool moreOutputs = false;
        std::string config = ""; // a builtin's configuration, as the module reads it
    };
    struct Link {
        std::string output;
        std::string input;
    };
    // The filters, how they are linked, and the graph's ends where they are named.
    struct Graph {
        std::vector<Filter> filters;
        std::vector<Link> links;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
    };

    static bool Surround(ChainKind kind, const EffectSettings& settings, const EffectFiles& files);
    static Graph Build(ChainKind kind, const EffectSettings& settings, const EffectFiles& files);
    static Graph SurroundGraph(const EffectSettings& settings, const EffectFiles& files);
    // The filters of one ear or channel after the sound is in its place, names prefixed.
    static std::vector<Filter> ListeningFilters(const EffectSettings& settings, const std::string& prefix,
                                                const EffectFiles& files);
    static std::vector<Filter> EqualiserFilters(const EffectSettings& settings, const std::string& prefix,
                                                const EffectFiles& files);
    static Filter ReverbFilter(const EffectSettings& settings, const std::string& prefix);
    static std::vector<Filter> MicrophoneFilters(const EffectSettings& settings, const EffectFiles& files);
    // Links filters in series, the first's input and the last's output as the graph's end.
    static void AddSeries(Graph& graph, std::vector<Filter> series, const std::string& from);
    static std::string FilterText(const Filter& filter);
    static std::string StreamsText(ChainKind kind, bool surround, const std::string& target, int priority);
    static std::string Quoted(const std::string& text);
};

} // namespace osconf
