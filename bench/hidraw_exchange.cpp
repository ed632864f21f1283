// bench-deps: qv742_channel qv742_sim qv742_uhid
// One light exchange (no pause, no flush) through the hidraw backend on the model of the kernel
// driver the tests use, the device answering at once: what the writer thread and the pump add
// to every exchange, beside the 10 ms pause of the full exchange. With and without a stream of
// unrelated reports on the same interface (one per exchange). Where /dev/uhid exists (the
// virtual machine of `make test-kernel`: scripts/kernel/run-tests.sh BUILD bench) the same
// exchange runs on the real kernel too, through a uhid device and its hidraw node.
#include "channel/DeviceChannel.h"
#include "hid/linux/HidrawBackend.h"
#include "hid/sim/DescriptorWriter.h"
#include "sim/SimFirmware.h"
#include "sim/uhid/UhidBus.h"
#include "support/FakeHidrawKernel.h"

#include <benchmark/benchmark.h>

namespace {

constexpr char kNode[] = "hidraw5";

std::vector<uint8_t> CommandDescriptor()
{
    DescriptorWriter writer;
    writer.VendorCollection(0xFF1D, 0x01, 0x11, 8, false);
    writer.VendorCollection(0xFF1C, 0x92, 0x04, 63, true);
    return writer.Bytes();
}

// Light exchanges on the command collection of the node whose name contains `node`.
void RunExchanges(benchmark::State& state, const std::shared_ptr<HidBackend>& backend, const std::string& node)
{
    HidDevice enumerator(backend);
    enumerator.EnumeratePaths();
    std::string command;
    while (auto path = enumerator.NextPath()) {
        if (path->find(node) != std::string::npos && path->find("&col02") != std::string::npos)
            command = *path;
    }
    DeviceChannel channel(backend);
    if (command.empty() || !channel.WiredDevice().Open(command, true, true, true, false)) {
        state.SkipWithError("no command collection");
        return;
    }
    channel.SetOpen(true);
    channel.SetMode(1);
    const std::vector<uint8_t> lights(24, 0x20);
    for (auto _ : state) {
        if (channel.StreamLighting(lights.data(), lights.size()) != kChannelOk)
            state.SkipWithError("exchange failed");
    }
}

void LightExchange(benchmark::State& state, bool unrelated)
{
    auto kernel = std::make_shared<testsupport::FakeHidrawKernel>();
    kernel->Plug(kNode, "0003:0000320F:000022A4", "usb-0000:00:14.0-2/input1", CommandDescriptor());
    SimFirmware firmware(SimFirmware::MouseLayout());
    kernel->OnWrite(kNode, [&](const std::vector<uint8_t>& request) {
        if (unrelated)
            kernel->Report(kNode, std::vector<uint8_t>(9, 0x11));
        if (const auto answer = firmware.Handle(request, true).response)
            kernel->Report(kNode, *answer);
    });
    RunExchanges(state, std::make_shared<HidrawBackend>(kernel->Sys(), kernel->Dev(), kernel), std::string("/") + kNode + "@");
}

// The device's side of the real-kernel exchange: answers on the uhid device at once.
class Answering : public SimHidEndpoint {
public:
    Answering(UhidBus& bus, bool unrelated) : m_bus(bus), m_unrelated(unrelated) {}
    void OnOutputReport(int id, const std::vector<uint8_t>& request) override
    {
        if (m_unrelated)
            m_bus.SendInputReport(id, std::vector<uint8_t>(9, 0x11), 0);
        if (const auto answer = m_firmware.Handle(request, true).response)
            m_bus.SendInputReport(id, *answer, 0);
    }

private:
    UhidBus& m_bus;
    bool m_unrelated;
    SimFirmware m_firmware{SimFirmware::MouseLayout()};
};

void KernelLightExchange(benchmark::State& state, bool unrelated)
{
    UhidBus bus;
    const int id = bus.Plug({0x320F, 0x22A4, 0x0103, 1, CommandDescriptor()}, std::make_shared<Answering>(bus, unrelated));
    if (!id) {
        state.SkipWithError(bus.LastError().c_str());
        return;
    }
    RunExchanges(state, std::make_shared<HidrawBackend>(), "/" + bus.HidrawName(id) + "@");
    bus.Unplug(id);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("HidrawLightExchange/Quiet", LightExchange, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("HidrawLightExchange/UnrelatedReports", LightExchange, true)
        ->Unit(benchmark::kMicrosecond);
    std::string why;
    if (UhidBus::Available(why)) {
        benchmark::RegisterBenchmark("HidrawLightExchange/Kernel/Quiet", KernelLightExchange, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("HidrawLightExchange/Kernel/UnrelatedReports", KernelLightExchange, true)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
