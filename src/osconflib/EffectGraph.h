#pragma once

#include "osconflib/EffectSettings.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace osconf {

// The playback chain as PipeWire's filter-chain module builds it: a sink of its own ("Headset
// effects") whose sound runs through the effects into the headset's output. Each channel runs
// its own copy of the graph; the controls are shared.
class EffectGraph {
public:
    // The node names the chain's two ends take.
    static constexpr const char* kEffectSink = "qv742-effects-sink";
    static constexpr const char* kEffectOutput = "qv742-effects-output";
    // The equaliser's band centres in Hz, one octave apart.
    static constexpr std::array<float, kBandCount> kBandCentres = {31,   62,   125,  250,  500,
                                                                   1000, 2000, 4000, 8000, 16000};
    // One octave between the -3 dB points of a band.
    static constexpr float kBandQ = 1.414f;

    using Control = std::pair<std::string, float>;

    // The filter-chain module's arguments: the graph with its controls at settings, heard
    // through the sink named target; the chain's sink takes priority (a session manager's
    // "priority.session") so that it is picked wherever the headset itself would be.
    static std::string PlaybackArguments(const EffectSettings& settings, const std::string& target, int priority);
    // The controls' values for settings, by the names the module knows them by.
    static std::vector<Control> PlaybackControls(const EffectSettings& settings);

private:
    static std::string BandName(int band);
    static std::string Quoted(const std::string& text);
};

} // namespace osconf
