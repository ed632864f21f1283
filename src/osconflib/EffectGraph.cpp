/*
 * Turns EffectSettings and EffectFiles into the text of a PipeWire filter-chain module. Build
 * picks one of two graph shapes: the surround graph, or a single series of filters for a chain.
 * Arguments renders that graph together with the two stream definitions. Topology and Controls
 * rebuild the same graph on each call, so their names always match what Arguments wrote. Every
 * function is static and no state is kept between calls.
 */
#include "osconflib/EffectGraph.h"

#include "osconflib/HeadResponses.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace osconf {

namespace {


// The stream is returned by value, so each caller gets its own classic-locale stream. FilterText,
// StreamsText and Arguments all build their text on it.
std::ostringstream ClassicStream()
{
    std::ostringstream text;
    // The module reads numbers with a decimal point, whatever the user's locale.
    text.imbue(std::locale::classic());
    return text;
}

} // namespace

// Makes one filter per band, named prefix plus "eq_1" up to "eq_N", with controls named
// "<filter>:Freq", "<filter>:Q" and "<filter>:Gain". For example, prefix "l_" and band 0 give
// "l_eq_1" at 31 Hz. The filters exist even with the equaliser off, so turning it on or off
// changes only control values and not the Topology string.
std::vector<EffectGraph::Filter> EffectGraph::EqualiserFilters(const EffectSettings& settings,
                                                               const std::string& prefix, const EffectFiles& files)
{
    std::vector<Filter> filters;
    for (int band = 0; band < kBandCount; ++band) {
        const std::string name = prefix + "eq_" + std::to_string(band + 1);
        // "Off" is every band at 0 dB, where a band passes its sound untouched.
        const float gain = settings.equaliser ? static_cast<float>(settings.bands[band]) : 0.0f;
        // The builtin biquad is the default; it is replaced below only when the plugin file was
        // found.
        Filter filter = {name, "builtin", "", "bq_peaking", "In", "Out",
                         {{name + ":Freq", kBandCentres[band]}, {name + ":Q", kBandQ}, {name + ":Gain", gain}}};
        // Ours glides to a new gain without a click; the builtin jumps, where ours is missing.
        if (!files.filters.empty()) {
            filter.type = "ladspa";
            filter.plugin = files.filters;
            filter.label = kBandLabel;
        }
        filters.push_back(filter);
    }
    return filters;
}

// settings.environment indexes kRooms directly, so it must lie in 0..kReverbEnvironmentCount-1.
// Example: "concert hall" with roomSize 100 gives scale 2, size 39.2 m, decay 7.84 s and damping
// 0.3. For "cave", a highRatio of 1.30 clamps damping to 0.
EffectGraph::Filter EffectGraph::ReverbFilter(const EffectSettings& settings, const std::string& prefix)
{
    const Room& room = kRooms[settings.environment];
    const float scale = RoomScale(settings.roomSize);
    // GVerb takes rooms of 1 to 300 m and times of 0.1 to 30 s; less high-frequency decay
    // ratio is more damping.
    const float size = std::clamp(room.size * scale, 1.0f, 300.0f);
    const float decay = std::clamp(room.decay * scale, 0.1f, 30.0f);
    const float damping = std::clamp(1.0f - room.highRatio, 0.0f, 1.0f);
    // The closing true is moreOutputs: GVerb also has a right output that this chain leaves
    // unused, so Build must keep the graph's ends named.
    const std::string name = prefix + "reverb";
    // Each channel's copy gives its own room's left side; the dry sound stays at full level.
    return {name, "ladspa", kReverbPlugin, kReverbLabel, "Input", "Left output",
            {{name + ":Roomsize (m)", size},
             {name + ":Reverb time (s)", decay},
             {name + ":Damping", damping},
             {name + ":Input bandwidth", 0.75f},
             {name + ":Dry signal level (dB)", 0.0f},
             {name + ":Early reflection level (dB)", -12.0f},
             {name + ":Tail level (dB)", -15.0f}},
            true};
}

// Reverb comes after the equaliser, so the equalised sound is what reaches the room.
std::vector<EffectGraph::Filter> EffectGraph::ListeningFilters(const EffectSettings& settings,
                                                               const std::string& prefix, const EffectFiles& files)
{
    std::vector<Filter> filters = EqualiserFilters(settings, prefix, files);
    if (settings.reverb)
        filters.push_back(ReverbFilter(settings, prefix));
    return filters;
}

// Without the plugin file, both microphone effects are dropped and only the pass-through copy
// remains. settings.voiceType indexes kVoiceTypes unchecked.
std::vector<EffectGraph::Filter> EffectGraph::MicrophoneFilters(const EffectSettings& settings,
                                                                const EffectFiles& files)
{
    std::vector<Filter> filters;
    // Noise first: the voice changer would smear it into the voice.
    if (settings.noiseCancelling && !files.filters.empty())
        filters.push_back({"denoise", "ladspa", files.filters, kDenoiserLabel, "Input", "Output",
                           {{"denoise:Suppression (dB)", kNoiseSuppression}}});
    if (settings.voiceChanger && !files.filters.empty()) {
        const VoiceType& voice = kVoiceTypes[settings.voiceType];
        filters.push_back({"voice", "ladspa", files.filters, kPitchShifterLabel, "Input", "Output",
                           {{"voice:Semitones", static_cast<float>(voice.semitones)},
                            {"voice:Formant Preserving", voice.keepFormants ? 1.0f : 0.0f}}});
    }
    // A chain needs one filter; with no effect on it passes the microphone on as it is.
    if (filters.empty())
        filters.push_back({"pass", "builtin", "", "copy", "In", "Out", {}});
    return filters;
}

// series must not be empty, because front() and back() are read. An empty from makes the first
// filter's input one of the graph's inputs; otherwise that input is linked from the port named in
// from. A series of three filters adds two internal links and one output.
void EffectGraph::AddSeries(Graph& graph, std::vector<Filter> series, const std::string& from)
{
    if (from.empty())
        graph.inputs.push_back(series.front().name + ":" + series.front().input);
    else
        graph.links.push_back({from, series.front().name + ":" + series.front().input});
    for (size_t i = 0; i + 1 < series.size(); ++i)
        graph.links.push_back({series[i].name + ":" + series[i].output, series[i + 1].name + ":" + series[i + 1].input});
    graph.outputs.push_back(series.back().name + ":" + series.back().output);
    graph.filters.insert(graph.filters.end(), series.begin(), series.end());
}

// Each speaker gets a copy filter that feeds two convolvers. Each convolver reads the same
// "<position>.wav" file, channel 0 for the left ear and 1 for the right. The graph's inputs follow
// kSpeakers' order, and its two outputs are the left ear's chain and then the right's.
EffectGraph::Graph EffectGraph::SurroundGraph(const EffectSettings& settings, const EffectFiles& files)
{
    Graph graph;
    const std::array<std::string, 2> ears = {"l", "r"};
    for (size_t speaker = 0; speaker < HeadResponses::kSpeakers.size(); ++speaker) {
        const std::string position = HeadResponses::kSpeakers[speaker].position;
        // A channel of the graph's input reaches one port: a copy hands it to both ears.
        const std::string split = "sp_" + position;
        graph.filters.push_back({split, "builtin", "", "copy", "In", "Out", {}});
        graph.inputs.push_back(split + ":In");
        for (size_t ear = 0; ear < ears.size(); ++ear) {
            const std::string response = "hrir_" + position + "_" + ears[ear];
            const std::string file = files.headResponses + "/" + position + ".wav";
            graph.filters.push_back({response, "builtin", "", "convolver", "In", "Out", {}, false,
                                     "filename = " + Quoted(file) + " channel = " + std::to_string(ear)});
            graph.links.push_back({split + ":Out", response + ":In"});
            // The mixer's inputs are numbered from 1, so speaker k feeds "In k+1" of that ear's
            // mixer.
            graph.links.push_back({response + ":Out", "ear_" + ears[ear] + ":In " + std::to_string(speaker + 1)});
        }
    }
    for (const std::string& ear : ears) {
        // The mixer's own "In 1" is reached only through the links above, so AddSeries is given
        // its output as from and adds no graph input for it.
        graph.filters.push_back({"ear_" + ear, "builtin", "", "mixer", "In 1", "Out", {}});
        AddSeries(graph, ListeningFilters(settings, ear + "_", files), "ear_" + ear + ":Out");
    }
    return graph;
}

bool EffectGraph::Surround(ChainKind kind, const EffectSettings& settings, const EffectFiles& files)
{
    // Surround also needs the head responses to have been written; without them the playback chain
    // falls back to plain listening filters.
    return kind == ChainKind::Playback && settings.surround && !files.headResponses.empty();
}

EffectGraph::Graph EffectGraph::Build(ChainKind kind, const EffectSettings& settings, const EffectFiles& files)
{
    // The surround graph keeps its named inputs and outputs, because its eight inputs and two
    // outputs have to be stated explicitly.
    if (Surround(kind, settings, files))
        return SurroundGraph(settings, files);
    Graph graph;
    AddSeries(graph,
              kind == ChainKind::Capture ? MicrophoneFilters(settings, files) : ListeningFilters(settings, "", files), "");
    // Unnamed, the ends are every unlinked port; the builtin copy passes nothing with them named.
    if (!graph.filters.back().moreOutputs) {
        graph.inputs.clear();
        graph.outputs.clear();
    }
    return graph;
}

// Control values are left out, so changing gains, room size or voice pitch leaves this string
// unchanged. Adding or removing the reverb, the denoiser, the voice filter or surround, or finding
// the plugin file, does change it.
std::string EffectGraph::Topology(ChainKind kind, const EffectSettings& settings, const EffectFiles& files)
{
    std::string topology;
    for (const Filter& filter : Build(kind, settings, files).filters)
        topology += filter.name + "=" + filter.plugin + ":" + filter.label + ":" + filter.config + " ";
    return topology;
}

// The controls of all filters, in graph order, each named "<filter>:<control>".
std::vector<EffectGraph::Control> EffectGraph::Controls(ChainKind kind, const EffectSettings& settings,
                                                        const EffectFiles& files)
{
    std::vector<Control> controls;
    for (const Filter& filter : Build(kind, settings, files).filters)
        controls.insert(controls.end(), filter.controls.begin(), filter.controls.end());
    return controls;
}

const char* EffectGraph::ControlNode(ChainKind kind)
{
    // This matches StreamsText: the playback sink and the microphone-input stream are the streams
    // that feed the filters.
    return kind == ChainKind::Playback ? kEffectSink : kMicrophoneInput;
}

// Escapes only double quotes and backslashes, so a"b becomes "a\"b".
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

// Each control is stored under "<filter>:<control>"; the substr drops the filter's name and the
// colon. For example, "l_eq_1:Gain" is written as "Gain".
std::string EffectGraph::FilterText(const Filter& filter)
{
    std::ostringstream text = ClassicStream();
    text << "{ type = " << filter.type << " name = " << filter.name << " label = " << filter.label;
    if (!filter.plugin.empty())
        text << " plugin = " << Quoted(filter.plugin);
    if (!filter.config.empty())
        text << " config = { " << filter.config << " }";
    text << " control = {";
    for (const auto& [name, value] : filter.controls)
        text << " " << Quoted(name.substr(filter.name.size() + 1)) << " = " << value;
    text << " } }";
    return text.str();
}

// target names the headset's node; priority is written only on the end that applications see.
std::string EffectGraph::StreamsText(ChainKind kind, bool surround, const std::string& target, int priority)
{
    std::ostringstream text = ClassicStream();
    // The end at the headset follows it only, and is passive: an idle chain keeps nothing running.
    const std::string headsetEnd = " target.object = " + Quoted(target) + " node.target = " + Quoted(target) +
                                   " node.passive = true node.dont-reconnect = true";
    if (kind == ChainKind::Playback) {
        // With surround the sink takes a 7.1 set-up's channels; the headset always hears two.
        std::string speakers;
        for (const HeadResponses::Speaker& speaker : HeadResponses::kSpeakers)
            speakers += std::string(speaker.position) + " ";
        // The surround positions come from kSpeakers, so the sink's channel order matches the
        // graph's inputs.
        const std::string taken = surround ? "audio.channels = 8 audio.position = [ " + speakers + "]"
                                           : "audio.channels = 2 audio.position = [ FL FR ]";
        text << "  node.description = \"Headset effects\" media.name = \"Headset effects\"\n"
             << "  capture.props = { node.name = " << kEffectSink << " media.class = Audio/Sink priority.session = "
             << priority << " " << taken << " }\n"
             << "  playback.props = { node.name = " << kEffectOutput << headsetEnd
             << " audio.channels = 2 audio.position = [ FL FR ] }\n";
    } else {
        text << "  node.description = \"Headset microphone effects\" media.name = \"Headset microphone effects\"\n"
             << "  audio.channels = 1 audio.position = [ MONO ]\n"
             << "  capture.props = { node.name = " << kMicrophoneInput << headsetEnd << " }\n"
             << "  playback.props = { node.name = " << kEffectMicrophone
             << " media.class = Audio/Source priority.session = " << priority << " }\n";
    }
    return text.str();
}

std::string EffectGraph::Arguments(ChainKind kind, const EffectSettings& settings, const EffectFiles& files,
                                   const std::string& target, int priority)
{
    // The graph is built again here, the same way Topology and Controls build it, so all three
    // agree for the same settings and files.
    const Graph graph = Build(kind, settings, files);
    auto names = [](const std::vector<std::string>& ports) {
        std::string list;
        for (const std::string& port : ports)
            list += " " + Quoted(port);
        return list;
    };
    std::ostringstream text = ClassicStream();
    text << "{\n  filter.graph = { nodes = [\n";
    for (const Filter& filter : graph.filters)
        text << "    " << FilterText(filter) << "\n";
    text << "  ] links = [\n";
    for (const Link& link : graph.links)
        text << "    { output = " << Quoted(link.output) << " input = " << Quoted(link.input) << " }\n";
    text << "  ]\n";
    // With the ends cleared by Build, both lists are left out and the module links every unlinked
    // port instead.
    if (!graph.inputs.empty())
        text << "  inputs = [" << names(graph.inputs) << " ] outputs = [" << names(graph.outputs) << " ]\n";
    // Surround is checked again so that the sink's channel count agrees with the graph that was
    // just built.
    text << "  }\n" << StreamsText(kind, Surround(kind, settings, files), target, priority) << "}\n";
    return text.str();
}

} // namespace osconf
