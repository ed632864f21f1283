#include "osconflib/EffectGraph.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace osconf {

namespace {


std::ostringstream ClassicStream()
{
    std::ostringstream text;
    // The module reads numbers with a decimal point, whatever the user's locale.
    text.imbue(std::locale::classic());
    return text;
}

} // namespace

std::vector<EffectGraph::Filter> EffectGraph::EqualiserFilters(const EffectSettings& settings)
{
    std::vector<Filter> filters;
    for (int band = 0; band < kBandCount; ++band) {
        const std::string name = "eq_" + std::to_string(band + 1);
        // A band at 0 dB passes its sound unchanged, so "off" is every band at 0.
        const float gain = settings.equaliser ? static_cast<float>(settings.bands[band]) : 0.0f;
        filters.push_back({name, "builtin", "", "bq_peaking", "In", "Out",
                           {{name + ":Freq", kBandCentres[band]}, {name + ":Q", kBandQ}, {name + ":Gain", gain}}});
    }
    return filters;
}

EffectGraph::Filter EffectGraph::ReverbFilter(const EffectSettings& settings)
{
    const Room& room = kRooms[settings.environment];
    const float scale = RoomScale(settings.roomSize);
    // GVerb takes rooms of 1 to 300 m and times of 0.1 to 30 s; less high-frequency decay
    // ratio is more damping.
    const float size = std::clamp(room.size * scale, 1.0f, 300.0f);
    const float decay = std::clamp(room.decay * scale, 0.1f, 30.0f);
    const float damping = std::clamp(1.0f - room.highRatio, 0.0f, 1.0f);
    // Each channel's copy gives its own room's left side; the dry sound stays at full level.
    return {"reverb", "ladspa", kReverbPlugin, kReverbLabel, "Input", "Left output",
            {{"reverb:Roomsize (m)", size},
             {"reverb:Reverb time (s)", decay},
             {"reverb:Damping", damping},
             {"reverb:Input bandwidth", 0.75f},
             {"reverb:Dry signal level (dB)", 0.0f},
             {"reverb:Early reflection level (dB)", -12.0f},
             {"reverb:Tail level (dB)", -15.0f}},
            true};
}

std::vector<EffectGraph::Filter> EffectGraph::MicrophoneFilters(const EffectSettings& settings)
{
    std::vector<Filter> filters;
    if (settings.voiceChanger) {
        const VoiceType& voice = kVoiceTypes[settings.voiceType];
        filters.push_back({"voice", "ladspa", kPitchShifterPlugin, kPitchShifterLabel, "Input", "Output",
                           {{"voice:Semitones", static_cast<float>(voice.semitones)},
                            {"voice:Formant Preserving", voice.keepFormants ? 1.0f : 0.0f}}});
    }
    // A chain needs one filter; with no effect on it passes the microphone on as it is.
    if (filters.empty())
        filters.push_back({"pass", "builtin", "", "copy", "In", "Out", {}});
    return filters;
}

std::vector<EffectGraph::Filter> EffectGraph::Filters(ChainKind kind, const EffectSettings& settings)
{
    if (kind == ChainKind::Capture)
        return MicrophoneFilters(settings);
    std::vector<Filter> filters = EqualiserFilters(settings);
    if (settings.reverb)
        filters.push_back(ReverbFilter(settings));
    return filters;
}

std::string EffectGraph::Topology(ChainKind kind, const EffectSettings& settings)
{
    std::string topology;
    for (const Filter& filter : Filters(kind, settings))
        topology += filter.name + "=" + filter.plugin + ":" + filter.label + " ";
    return topology;
}

std::vector<EffectGraph::Control> EffectGraph::Controls(ChainKind kind, const EffectSettings& settings)
{
    std::vector<Control> controls;
    for (const Filter& filter : Filters(kind, settings))
        controls.insert(controls.end(), filter.controls.begin(), filter.controls.end());
    return controls;
}

const char* EffectGraph::ControlNode(ChainKind kind)
{
    return kind == ChainKind::Playback ? kEffectSink : kMicrophoneInput;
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

std::string EffectGraph::FilterText(const Filter& filter)
{
    std::ostringstream text = ClassicStream();
    text << "{ type = " << filter.type << " name = " << filter.name << " label = " << filter.label;
    if (!filter.plugin.empty())
        text << " plugin = " << filter.plugin;
    text << " control = {";
    for (const auto& [name, value] : filter.controls)
        text << " " << Quoted(name.substr(filter.name.size() + 1)) << " = " << value;
    text << " } }";
    return text.str();
}

std::string EffectGraph::StreamsText(ChainKind kind, const std::string& target, int priority)
{
    std::ostringstream text = ClassicStream();
    // The end at the headset follows it only, and is passive: an idle chain keeps nothing running.
    const std::string headsetEnd = " target.object = " + Quoted(target) + " node.target = " + Quoted(target) +
                                   " node.passive = true node.dont-reconnect = true";
    if (kind == ChainKind::Playback) {
        text << "  node.description = \"Headset effects\" media.name = \"Headset effects\"\n"
             << "  audio.channels = 2 audio.position = [ FL FR ]\n"
             << "  capture.props = { node.name = " << kEffectSink << " media.class = Audio/Sink priority.session = "
             << priority << " }\n"
             << "  playback.props = { node.name = " << kEffectOutput << headsetEnd << " }\n";
    } else {
        text << "  node.description = \"Headset microphone effects\" media.name = \"Headset microphone effects\"\n"
             << "  audio.channels = 1 audio.position = [ MONO ]\n"
             << "  capture.props = { node.name = " << kMicrophoneInput << headsetEnd << " }\n"
             << "  playback.props = { node.name = " << kEffectMicrophone
             << " media.class = Audio/Source priority.session = " << priority << " }\n";
    }
    return text.str();
}

std::string EffectGraph::Arguments(ChainKind kind, const EffectSettings& settings, const std::string& target,
                                   int priority)
{
    const std::vector<Filter> filters = Filters(kind, settings);
    std::ostringstream text = ClassicStream();
    text << "{\n  filter.graph = { nodes = [\n";
    for (const Filter& filter : filters)
        text << "    " << FilterText(filter) << "\n";
    text << "  ] links = [\n";
    for (size_t i = 0; i + 1 < filters.size(); ++i)
        text << "    { output = \"" << filters[i].name << ":" << filters[i].output << "\" input = \""
             << filters[i + 1].name << ":" << filters[i + 1].input << "\" }\n";
    text << "  ]\n";
    // Unnamed, the ends are every unlinked port; the builtin copy passes nothing with them named.
    if (filters.back().moreOutputs)
        text << "  inputs = [ \"" << filters.front().name << ":" << filters.front().input << "\" ]"
             << " outputs = [ \"" << filters.back().name << ":" << filters.back().output << "\" ]\n";
    text << "  }\n" << StreamsText(kind, target, priority) << "}\n";
    return text.str();
}

} // namespace osconf
