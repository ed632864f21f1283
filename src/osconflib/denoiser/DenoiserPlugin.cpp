/*
 * Wraps one SpeexDenoiser per host instance behind the LADSPA callbacks. The host calls
 * instantiate with its sample rate, connects each port to a buffer or control value, and calls
 * activate to reset the denoiser. It then calls run once per block, and cleanup to free the
 * instance. The port pointers are kept in the instance between connect_port and run, so every
 * block reads the current suppression and reports the latency.
 */
#include "osconflib/denoiser/SpeexDenoiser.h"

#include <ladspa.h>

#include <array>

// The microphone's noise suppressor as a LADSPA plugin, so PipeWire's filter-chain runs it in
// the microphone's chain like any other filter: one audio input and output, the suppression in
// dB, and the delay it adds.
namespace {

// The enum order is the port index the host uses. It must match kPortKinds, kPortNames and
// kPortHints entry for entry.
enum Port : unsigned long { kInput, kOutput, kSuppression, kLatency, kPortCount };

struct Instance {
    explicit Instance(unsigned long rate) : denoiser(rate) {}
    osconf::SpeexDenoiser denoiser;
    std::array<LADSPA_Data*, kPortCount> ports{};
};

LADSPA_Handle Instantiate(const LADSPA_Descriptor*, unsigned long rate)
{
    return new Instance(rate);
}

void ConnectPort(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data)
{
    // Indices past the last port are ignored rather than written outside the array.
    if (port < kPortCount)
        static_cast<Instance*>(handle)->ports[port] = data;
}

void Activate(LADSPA_Handle handle)
{
    static_cast<Instance*>(handle)->denoiser.Reset();
}

void Run(LADSPA_Handle handle, unsigned long count)
{
    auto* instance = static_cast<Instance*>(handle);
    // Unconnected ports are null. The suppression then stays as it was, and without both audio
    // buffers no sound is processed.
    if (instance->ports[kSuppression])
        instance->denoiser.SetSuppression(*instance->ports[kSuppression]);
    // Latency is written before processing, so the figure reported is the one the denoiser gave
    // before this block.
    if (instance->ports[kLatency])
        *instance->ports[kLatency] = static_cast<LADSPA_Data>(instance->denoiser.Latency());
    if (instance->ports[kInput] && instance->ports[kOutput])
        instance->denoiser.Process(instance->ports[kInput], instance->ports[kOutput], count);
}

void Cleanup(LADSPA_Handle handle)
{
    delete static_cast<Instance*>(handle);
}

const LADSPA_PortDescriptor kPortKinds[kPortCount] = {
    LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO, LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
    LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL, LADSPA_PORT_OUTPUT | LADSPA_PORT_CONTROL};
const char* const kPortNames[kPortCount] = {"Input", "Output", "Suppression (dB)", "latency"};
// Suppression is bounded to -60 to 0 dB, and DEFAULT_MIDDLE makes the host start it at -30 dB.
const LADSPA_PortRangeHint kPortHints[kPortCount] = {
    {0, 0, 0},
    {0, 0, 0},
    {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_DEFAULT_MIDDLE, -60.0f, 0.0f},
    {0, 0, 0}};

const LADSPA_Descriptor kDescriptor = {
    .UniqueID = 0,
    .Label = "qv742_denoiser",
    .Properties = LADSPA_PROPERTY_HARD_RT_CAPABLE,
    .Name = "QV742 microphone noise suppressor (speexdsp)",
    .Maker = "QV742-CORE",
    .Copyright = "None",
    .PortCount = kPortCount,
    .PortDescriptors = kPortKinds,
    .PortNames = kPortNames,
    .PortRangeHints = kPortHints,
    .ImplementationData = nullptr,
    .instantiate = Instantiate,
    .connect_port = ConnectPort,
    .activate = Activate,
    .run = Run,
    .run_adding = nullptr,
    .set_run_adding_gain = nullptr,
    .deactivate = nullptr,
    .cleanup = Cleanup,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(unsigned long index)
{
    // Hosts ask for index 0, 1 and onwards until they get null, so this library offers a single
    // plugin.
    return index == 0 ? &kDescriptor : nullptr;
}
