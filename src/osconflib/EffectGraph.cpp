#include "osconflib/EffectGraph.h"

#include <locale>
#include <sstream>

namespace osconf {

std::string EffectGraph::BandName(int band)
{
    return "eq_" + std::to_string(band + 1);
}

std::string EffectGraph::Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

std::vector<EffectGraph::Control> EffectGraph::PlaybackControls(const EffectSettings& settings)
{
    std::vector<Control> controls;
    for (int band = 0; band < kBandCount; ++band) {
        // A band at 0 dB passes its sound unchanged, so "off" is every band at 0.
        float gain = settings.equaliser ? static_cast<float>(settings.bands[band]) : 0.0f;
        controls.emplace_back(BandName(band) + ":Gain", gain);
    }
    return controls;
}

std::string EffectGraph::PlaybackArguments(const EffectSettings& settings, const std::string& target, int priority)
{
    const std::vector<Control> controls = PlaybackControls(settings);
    std::ostringstream text;
    // The module reads numbers with a decimal point, whatever the user's locale.
    text.imbue(std::locale::classic());
    text << "{ node.description = \"Headset effects\" media.name = \"Headset effects\"\n"
         << "  filter.graph = { nodes = [\n";
    for (int band = 0; band < kBandCount; ++band)
        text << "    { type = builtin name = " << BandName(band) << " label = bq_peaking control = { \"Freq\" = "
             << kBandCentres[band] << " \"Q\" = " << kBandQ << " \"Gain\" = " << controls[band].second << " } }\n";
    text << "  ] links = [\n";
    for (int band = 0; band + 1 < kBandCount; ++band)
        text << "    { output = \"" << BandName(band) << ":Out\" input = \"" << BandName(band + 1) << ":In\" }\n";
    text << "  ] }\n"
         << "  audio.channels = 2 audio.position = [ FL FR ]\n"
         << "  capture.props = { node.name = " << kEffectSink << " media.class = Audio/Sink"
         << " priority.session = " << priority << " }\n"
         << "  playback.props = { node.name = " << kEffectOutput << " target.object = " << Quoted(target)
         << " node.target = " << Quoted(target) << " node.passive = true node.dont-reconnect = true }\n"
         << "}\n";
    return text.str();
}

} // namespace osconf
