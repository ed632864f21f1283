/*
 * Serves three filters through one LADSPA entry point by wrapping each in the Instance template.
 * Instance owns the filter and its port pointers and supplies the static callbacks a descriptor
 * needs. All three share the first three ports (input, output, latency), followed by their
 * controls. Run hands the control pointers to the matching Apply overload, which forwards them to
 * the filter's setter in port order. Describe builds each descriptor from its Instance type, and
 * ladspa_descriptor returns them by index.
 */
#include "osconflib/ladspa/PeakingBand.h"
#include "osconflib/ladspa/PitchShifter.h"
#include "osconflib/ladspa/SpeexDenoiser.h"

#include <ladspa.h>

#include <array>

// The effects' own filters as LADSPA plugins, so PipeWire's filter-chain runs them in the
// chains like any other: the microphone's noise suppressor (index 0) and the voice changer's
// pitch shifter (index 1); and the equaliser's band (index 2), which glides to a new gain.
// Each has one audio input and output, its controls, and the delay it adds on its "latency"
// port.
namespace {

// These port indices are common to all three filters. A filter's controls begin at kFirstControl,
// so its port count is 3 plus its number of controls.
enum CommonPort : unsigned long { kInput, kOutput, kLatency, kFirstControl };

constexpr LADSPA_PortDescriptor kAudioIn = LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO;
constexpr LADSPA_PortDescriptor kAudioOut = LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO;
constexpr LADSPA_PortDescriptor kControlIn = LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL;
constexpr LADSPA_PortDescriptor kControlOut = LADSPA_PORT_OUTPUT | LADSPA_PORT_CONTROL;
constexpr LADSPA_PortRangeHintDescriptor kBounded = LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE;

// Each filter takes its controls, in the order of its ports.
void Apply(osconf::SpeexDenoiser& denoiser, LADSPA_Data* const* controls)
{
    denoiser.SetSuppression(*controls[0]);
}

void Apply(osconf::PitchShifter& shifter, LADSPA_Data* const* controls)
{
    // The toggle arrives as a float, and 0.5 or more counts as on, so a host writing 1 turns
    // formant keeping on.
    shifter.SetVoice(*controls[0], *controls[1] >= 0.5f);
}

void Apply(osconf::PeakingBand& band, LADSPA_Data* const* controls)
{
    // The argument order follows the band's ports: Freq, Q, Gain.
    band.Set(*controls[0], *controls[1], *controls[2]);
}

// A filter's instance with its ports; Filter takes its controls in Apply.
template <typename Filter, unsigned long Controls>
struct Instance {
    // This gives 4 ports for the denoiser, 5 for the pitch shifter and 6 for the band. Each
    // filter's port tables must hold exactly this many entries, because Describe takes the
    // descriptor's count from here.
    static constexpr unsigned long kPortCount = kFirstControl + Controls;
    explicit Instance(unsigned long rate) : filter(rate) {}
    Filter filter;
    std::array<LADSPA_Data*, kPortCount> ports{};

    static LADSPA_Handle Instantiate(const LADSPA_Descriptor*, unsigned long rate) { return new Instance(rate); }
    static void ConnectPort(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data)
    {
        // Indices past the last port are ignored rather than written outside the array.
        if (port < kPortCount)
            static_cast<Instance*>(handle)->ports[port] = data;
    }
    static void Activate(LADSPA_Handle handle) { static_cast<Instance*>(handle)->filter.Reset(); }
    static void Run(LADSPA_Handle handle, unsigned long count)
    {
        auto* self = static_cast<Instance*>(handle);
        // Apply dereferences every control, so a block with any control port still unconnected is
        // skipped whole and its output is left unwritten.
        for (unsigned long port = kFirstControl; port < kPortCount; ++port) {
            if (!self->ports[port])
                return;
        }
        // Controls are applied before processing, so a changed setting acts on this very block.
        Apply(self->filter, self->ports.data() + kFirstControl);
        if (self->ports[kInput] && self->ports[kOutput])
            self->filter.Process(self->ports[kInput], self->ports[kOutput], count);
        // Latency is read after processing, because the pitch shifter raises its figure as grains
        // start inside Process.
        if (self->ports[kLatency])
            *self->ports[kLatency] = static_cast<LADSPA_Data>(self->filter.Latency());
    }
    static void Cleanup(LADSPA_Handle handle) { delete static_cast<Instance*>(handle); }
};

using DenoiserInstance = Instance<osconf::SpeexDenoiser, 1>;
using PitchInstance = Instance<osconf::PitchShifter, 2>;
using BandInstance = Instance<osconf::PeakingBand, 3>;

// Unlike the ports of the denoiser plugin above, latency sits at index 2 here and the suppression
// at index 3, as CommonPort requires.
const LADSPA_PortDescriptor kDenoiserPorts[] = {kAudioIn, kAudioOut, kControlOut, kControlIn};
const char* const kDenoiserPortNames[] = {"Input", "Output", "latency", "Suppression (dB)"};
// Suppression is bounded to -60 to 0 dB and starts at the middle, -30 dB.
const LADSPA_PortRangeHint kDenoiserHints[] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {kBounded | LADSPA_HINT_DEFAULT_MIDDLE, -60.0f, 0.0f}};

const LADSPA_PortDescriptor kPitchPorts[] = {kAudioIn, kAudioOut, kControlOut, kControlIn, kControlIn};
const char* const kPitchPortNames[] = {"Input", "Output", "latency", "Semitones", "Formant Preserving"};
// Semitones are whole steps from -12 to 12, starting at 0, and the formant toggle starts off.
const LADSPA_PortRangeHint kPitchHints[] = {{0, 0, 0},
                                            {0, 0, 0},
                                            {0, 0, 0},
                                            {kBounded | LADSPA_HINT_DEFAULT_0 | LADSPA_HINT_INTEGER, -12.0f, 12.0f},
                                            {LADSPA_HINT_TOGGLED | LADSPA_HINT_DEFAULT_0, 0.0f, 1.0f}};

const LADSPA_PortDescriptor kBandPorts[] = {kAudioIn, kAudioOut, kControlOut, kControlIn, kControlIn, kControlIn};
const char* const kBandPortNames[] = {"In", "Out", "latency", "Freq", "Q", "Gain"};
// Freq runs from 1 to 24000 Hz and starts halfway between its bounds. Q runs from 0.01 to 10 and
// starts at 1, and gain runs from -24 to 24 dB and starts at 0.
const LADSPA_PortRangeHint kBandHints[] = {{0, 0, 0},
                                           {0, 0, 0},
                                           {0, 0, 0},
                                           {kBounded | LADSPA_HINT_DEFAULT_MIDDLE, 1.0f, 24000.0f},
                                           {kBounded | LADSPA_HINT_DEFAULT_1, 0.01f, 10.0f},
                                           {kBounded | LADSPA_HINT_DEFAULT_0, -24.0f, 24.0f}};

// Kind supplies the port count and the callbacks, so a descriptor's count and functions always
// come from the same Instance type. The port tables and properties come from the caller.
template <typename Kind>
constexpr LADSPA_Descriptor Describe(const char* label, const char* name, const LADSPA_PortDescriptor* ports,
                                     const char* const* names, const LADSPA_PortRangeHint* hints,
                                     LADSPA_Properties properties)
{
    return {.UniqueID = 0,
            .Label = label,
            .Properties = properties,
            .Name = name,
            .Maker = "QV742-CORE",
            .Copyright = "None",
            .PortCount = Kind::kPortCount,
            .PortDescriptors = ports,
            .PortNames = names,
            .PortRangeHints = hints,
            .ImplementationData = nullptr,
            .instantiate = Kind::Instantiate,
            .connect_port = Kind::ConnectPort,
            .activate = Kind::Activate,
            .run = Kind::Run,
            .run_adding = nullptr,
            .set_run_adding_gain = nullptr,
            .deactivate = nullptr,
            .cleanup = Kind::Cleanup};
}

// The array position is the index ladspa_descriptor serves: the denoiser at 0, the pitch shifter
// at 1 and the band at 2.
const std::array<LADSPA_Descriptor, 3> kDescriptors = {
    Describe<DenoiserInstance>("qv742_denoiser", "QV742 microphone noise suppressor (speexdsp)", kDenoiserPorts,
                               kDenoiserPortNames, kDenoiserHints, LADSPA_PROPERTY_HARD_RT_CAPABLE),
    Describe<PitchInstance>("qv742_pitch", "QV742 low-delay voice pitch shifter (overlapping grains)", kPitchPorts,
                            kPitchPortNames, kPitchHints, LADSPA_PROPERTY_HARD_RT_CAPABLE),
    Describe<BandInstance>("qv742_peaking", "QV742 equaliser band (gliding peaking filter)", kBandPorts,
                           kBandPortNames, kBandHints, LADSPA_PROPERTY_HARD_RT_CAPABLE),
};

} // namespace

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(unsigned long index)
{
    // Index 3 and above give null, which ends a host's enumeration.
    return index < kDescriptors.size() ? &kDescriptors[index] : nullptr;
}
