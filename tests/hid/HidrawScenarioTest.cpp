// One list of hidraw scenarios run twice: against the tests' model of the kernel
// (FakeHidrawKernel) and against the real kernel (uhid devices, /dev/hidrawN, sysfs and udev;
// `make test-kernel` runs it in a virtual machine, where /dev/uhid exists). The two must give the
// same results: where they differ, the model is wrong. Without /dev/uhid the kernel half skips.
#include "hid/DeviceScanPass.h"
#include "hid/HidDevice.h"
#include "hid/HidPaths.h"
#include "hid/sim/DescriptorWriter.h"
#include "sim/SimDescriptors.h"
#include "sim/SimulatedDevices.h"
#include "support/HidrawRig.h"
#include "tools/DescriptorReport.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/hidraw.h>
#include <set>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::FakeHidrawRig;
using testsupport::HidrawRig;
using testsupport::KernelHidrawRig;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Report ID of the command collection's 64-byte requests and answers.
constexpr uint8_t kCommandReport = 0x04;
constexpr uint8_t kOtherReport = 0x11; // the mouse command interface's other collection
constexpr int kExchangeTimeoutMs = 1000; // the channel's time-out for one answer

// Whole milliseconds elapsed on the steady clock, used for the timing bounds.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A 64-byte command request with its checksum (bytes 1-2, the sum of bytes 3-63).
Bytes Request(uint8_t code, uint8_t length, uint16_t offset = 0)
{
    Bytes request(64, 0);
    request[0] = kCommandReport;
    request[3] = code;
    request[4] = length;
    // The offset goes little-endian into bytes 5 and 6.
    request[5] = static_cast<uint8_t>(offset & 0xFF);
    request[6] = static_cast<uint8_t>(offset >> 8);
    // Example: Request(0x03, 16) has only byte 3 = 3 and byte 4 = 16 set in the summed range, so
    // the sum is 19, byte 1 becomes 19 and byte 2 becomes 0.
    unsigned sum = 0;
    for (size_t i = 3; i < request.size(); ++i)
        sum += request[i];
    request[1] = static_cast<uint8_t>(sum & 0xFF);
    request[2] = static_cast<uint8_t>(sum >> 8);
    return request;
}

std::string ReadText(const fs::path& path)
{
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An interface of our own on the rig's bus: records what the host sends and answers with a
// scripted function on the device's side.
class ScriptedEndpoint : public SimHidEndpoint {
public:
    // Set by a test before plugging. If it is left empty, output reports are dropped without an
    // answer.
    std::function<void(int, const Bytes&)> onOutput;
    void OnOutputReport(int id, const Bytes& report) override
    {
        if (onOutput)
            onOutput(id, report);
    }
};

// Only the product id is set, and every other field keeps its default.
SimProductSpec MouseSpec()
{
    SimProductSpec spec;
    spec.productId = 0x22A4;
    return spec;
}

class HidrawScenario : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // The parameter picks the rig. The kernel rig skips the test with the reason Available
        // reports, while the fake rig always runs.
        if (GetParam() == "kernel") {
            std::string why;
            if (!KernelHidrawRig::Available(why))
                GTEST_SKIP() << "no real kernel to test against here: " << why << " (make test-kernel runs these)";
            rig = std::make_unique<KernelHidrawRig>();
        } else {
            rig = std::make_unique<FakeHidrawRig>();
        }
    }

    // The slot list of a program that serves the simulated products.
    DeviceSlotList Slots() { return DeviceSlotList(SimulatedDevices::MatchTable()); }

    // Interface paths that enumeration gives for one hidraw node.
    std::vector<std::string> PathsOf(const std::string& hidrawName)
    {
        // Empty when enumeration fails.
        std::vector<std::string> paths;
        HidDevice enumerator(rig->Backend());
        if (!enumerator.EnumeratePaths())
            return paths;
        while (auto path = enumerator.NextPath()) {
            // Matching on "/name@" keeps hidraw1 from matching hidraw10.
            if (path->find("/" + hidrawName + "@") != std::string::npos)
                paths.push_back(*path);
        }
        return paths;
    }

    // The path of collection `collection` (the "&colNN" it ends with; 0: the node's only one).
    std::string PathOf(int interfaceId, int collection)
    {
        for (const std::string& path : PathsOf(rig->HidrawName(interfaceId))) {
            if (ParsePathNumber(path, "&col") == collection)
                return path;
        }
        return {};
    }

    // Plugs the mouse's command interface with our own endpoint in place of its firmware.
    int PlugScriptedMouse(std::shared_ptr<ScriptedEndpoint> endpoint)
    {
        // Vendor 0x320F, product 0x22A4, version 0x0103 and interface number 1, with the mouse's
        // command-interface descriptor. Callers assert that the returned interface id is positive.
        SimInterfaceSpec spec{0x320F, 0x22A4, 0x0103, 1, CommandInterfaceDescriptor(MouseSpec())};
        return rig->Bus()->Plug(spec, endpoint);
    }

    // Reads every report queued on a raw file; the marks are byte 2.
    std::vector<uint8_t> DrainMarks(int fd, size_t& count)
    {
        // Expects a non-blocking file: the loop stops at the first read that returns no report.
        std::vector<uint8_t> marks;
        // 80 bytes is more than any report sent here, so no report is cut short.
        uint8_t buffer[80];
        count = 0;
        while (rig->Files()->Read(fd, buffer, sizeof buffer) > 0) {
            // These raw reads keep the report ID at byte 0, and the senders below put their mark
            // at byte 2.
            marks.push_back(buffer[2]);
            ++count;
        }
        return marks;
    }

    std::unique_ptr<HidrawRig> rig;
};

TEST_P(HidrawScenario, EveryProductIsRecognisedWithEachCollectionInItsRole)
{
    SimulatedDevices devices(rig->Bus());
    // Five of these products have two interfaces and the headset has one, which makes eleven slots
    // in all.
    ASSERT_TRUE(devices.PlugList("mouse,receiver,pad,headset,keyboard,keyboard-receiver"));
    DeviceSlotList slots = Slots();
    std::vector<int> arrived;
    // A single pass must claim every slot, and nothing is removed.
    DeviceScanPass(slots, rig->Backend()).Run([&](int slot) { arrived.push_back(slot); }, [](int) {});
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // Each slot holds the interface of its own product and role.
    struct Expected {
        int slot;
        SimProduct* product;
        bool command;
    };
    const Expected expected[] = {
        {0, &devices.KeyboardProducts().Wired(), true},     {1, &devices.KeyboardProducts().Wired(), false},
        {2, &devices.KeyboardProducts().Receiver(), true},  {3, &devices.KeyboardProducts().Receiver(), false},
        {4, &devices.Mouse().Wired(), true},                {5, &devices.Mouse().Wired(), false},
        {6, &devices.Mouse().Receiver(), true},             {7, &devices.Mouse().Receiver(), false},
        {8, &devices.MousePad(), true},                     {9, &devices.MousePad(), false},
        {10, &devices.Headset(), true},
    };
    for (const Expected& e : expected) {
        // A command slot must hold the command interface, with the spec's interface number in its
        // &mi_ part. A notification slot must hold the notification interface, whose &mi_ reads as
        // 0.
        const int id = e.command ? e.product->CommandInterfaceId() : e.product->NotificationInterfaceId();
        const std::string node = rig->HidrawName(id);
        ASSERT_FALSE(node.empty());
        const std::string& path = slots.Slot(e.slot).path;
        // Matching on "/node@" ties the slot to the right hidraw node, not only to the right
        // product.
        EXPECT_NE(path.find("/" + node + "@"), std::string::npos) << "slot " << e.slot << ": " << path;
        EXPECT_EQ(ParsePathNumber(path, "&mi_"), e.command ? e.product->Spec().commandInterface : 0) << path;
        EXPECT_EQ(slots.Slot(e.slot).role, e.command ? kCommandInterface : kNotificationInterface);
    }
}

TEST_P(HidrawScenario, AProductsIdentitySurvivesAnUnrelatedDeviceTakingItsFreedNumber)
{
    SimulatedDevices devices(rig->Bus());
    ASSERT_TRUE(devices.PlugList("mouse,pad"));
    DeviceSlotList slots = Slots();
    std::vector<int> arrived, removed;
    DeviceScanPass pass(slots, rig->Backend());
    auto scan = [&] { pass.Run([&](int s) { arrived.push_back(s); }, [&](int s) { removed.push_back(s); }); };
    scan();
    // Mouse and pad give two slots each.
    ASSERT_EQ(arrived.size(), 4u);
    // Slot 8 holds the pad's command interface, as the first scenario shows.
    const std::string padCommand = slots.Slot(8).path;
    const std::string padNode = rig->HidrawName(devices.MousePad().CommandInterfaceId());

    devices.Unplug("pad");
    // An unrelated device (another vendor's, one collection) plugged before the next pass.
    DescriptorWriter writer;
    writer.VendorCollection(0xFF00, 0x01, 0x01, 8, false);
    // With no endpoint, the unrelated device never answers and only takes a node number.
    const int unrelated = rig->Bus()->Plug({0x1234, 0x5678, 0x0100, 0, writer.Bytes()}, nullptr);
    ASSERT_GT(unrelated, 0);
    EXPECT_EQ(rig->HidrawName(unrelated), padNode) << "the lowest free number was the pad's";
    // The old path must not resolve to whatever now sits under the pad's old node name.
    EXPECT_FALSE(HidDevice::PathPresent(padCommand, rig->Backend())) << "another device behind " << padNode;
    HidDevice old(rig->Backend());
    EXPECT_FALSE(old.Open(padCommand, true, true, true, false));

    // Only arrivals from the coming pass count, while removals are kept from the start, and there
    // are none before this pass.
    arrived.clear();
    scan();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{8, 9}));
    EXPECT_TRUE(arrived.empty()) << "the unrelated device is served by no slot";

    devices.Plug("pad");
    scan();
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<int>{8, 9}));
    // The slots are the same, but the new plugging's path differs from the one saved before the
    // unplug.
    EXPECT_NE(slots.Slot(8).path, padCommand) << "a new plugging has a new path";
    // Removed at the end so the unrelated device does not outlive the test.
    rig->Bus()->Unplug(unrelated);
}

TEST_P(HidrawScenario, TheUnrelatedDeviceTakesTheLowestFreeNumber)
{
    SimulatedDevices devices(rig->Bus());
    ASSERT_TRUE(devices.PlugList("mouse"));
    const std::string command = rig->HidrawName(devices.Mouse().Wired().CommandInterfaceId());
    const std::string notification = rig->HidrawName(devices.Mouse().Wired().NotificationInterfaceId());
    devices.Unplug("mouse");
    DescriptorWriter writer;
    writer.VendorCollection(0xFF00, 0x01, 0x01, 8, false);
    const int unrelated = rig->Bus()->Plug({0x1234, 0x5678, 0x0100, 0, writer.Bytes()}, nullptr);
    // Orders hidraw names by number: a shorter name comes first, so hidraw9 comes before hidraw10,
    // and names of equal length compare as text.
    const std::string lowest = std::min(command, notification, [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    EXPECT_EQ(rig->HidrawName(unrelated), lowest);
    rig->Bus()->Unplug(unrelated);
}

TEST_P(HidrawScenario, AnUnpluggedProductHeldOpenIsGoneAndItsSlotFreed)
{
    // As the program holds its products: the command collection open for reading and writing.
    SimulatedDevices devices(rig->Bus());
    ASSERT_TRUE(devices.PlugList("mouse"));
    DeviceSlotList slots = Slots();
    std::vector<int> arrived, removed;
    DeviceScanPass pass(slots, rig->Backend());
    auto scan = [&] { pass.Run([&](int s) { arrived.push_back(s); }, [&](int s) { removed.push_back(s); }); };
    scan();
    // Slots 4 and 5 hold the wired mouse's command and notification interfaces, as in the first
    // scenario.
    ASSERT_EQ(arrived, (std::vector<int>{4, 5}));
    HidDevice held(rig->Backend());
    // This file stays open through the unplug and the replug.
    ASSERT_TRUE(held.Open(slots.Slot(4).path, true, true, true, false));
    const std::string heldNode = rig->HidrawName(devices.Mouse().Wired().CommandInterfaceId());

    devices.Unplug("mouse");
    uint8_t buffer[64];
    size_t got = 0;
    const auto start = Clock::now();
    // The read has a 10 s time-out, but the device's disappearance must end it within the 5 s
    // bound below.
    EXPECT_FALSE(held.ReadInputReport(buffer, sizeof buffer, got, 10000));
    EXPECT_LT(MsSince(start), 5000) << "a read on a vanished device fails without waiting for its time-out";
    // Presence follows the device, not the file that is still open.
    EXPECT_FALSE(HidDevice::PathPresent(slots.Slot(4).path, rig->Backend())) << "while the file is still open";
    scan();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{4, 5}));

    // Plugged again while the old file is still open: which number the command interface gets.
    devices.Plug("mouse");
    const std::string again = rig->HidrawName(devices.Mouse().Wired().CommandInterfaceId());
    // The held file keeps the old node's number taken, so the new plugging gets another one.
    EXPECT_NE(again, heldNode) << "the number stays taken while a file of the old device is open";
    arrived.clear();
    scan();
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<int>{4, 5}));
    // Closed only here, so the file stays open across the whole replug.
    held.Close();
}

TEST_P(HidrawScenario, HotPlugFreesAndClaimsSlotsAsTheMonitorReports)
{
    // The fake rig may have no monitor, and then changes show only when scanning.
    const bool monitor = rig->HasMonitor();
    if (GetParam() == "kernel") {
        ASSERT_TRUE(monitor) << "the real kernel with udevd gives the backend a udev monitor";
    }
    // Drops changes queued before this test, so that the first wait below ends on the receiver's
    // plug.
    rig->Backend()->DrainChanges();
    SimulatedDevices devices(rig->Bus());
    DeviceSlotList slots = Slots();
    std::vector<int> arrived, removed;
    DeviceScanPass pass(slots, rig->Backend());
    auto scan = [&] { pass.Run([&](int s) { arrived.push_back(s); }, [&](int s) { removed.push_back(s); }); };
    // Waits for the monitor (where there is one) as the scan thread does, then scans.
    auto changeThenScan = [&] {
        if (monitor) {
            // Allows udev up to 20 s to report the event.
            EXPECT_TRUE(rig->Backend()->WaitForChange(20000)) << "udev reported the change";
        }
        // Pauses 50 ms after the event before scanning, and only where there is a monitor; the
        // fake rig scans at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(monitor ? 50 : 0));
        scan();
    };

    ASSERT_TRUE(devices.Plug("receiver"));
    changeThenScan();
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<int>{6, 7}));
    devices.Unplug("receiver");
    changeThenScan();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{6, 7}));
    // After the removal, slot 6 is free to be claimed again.
    EXPECT_TRUE(slots.Slot(6).IsFree());
    arrived.clear();
    ASSERT_TRUE(devices.Plug("receiver"));
    changeThenScan();
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<int>{6, 7})) << "the same product plugged again claims its slots again";
}

TEST_P(HidrawScenario, AReplySurvivesAHundredUnrelatedReportsOnTheSameInterface)
{
    // A firmware model with the mouse's layout, which answers the request once the traffic is
    // over.
    SimFirmware firmware(SimFirmware::MouseLayout());
    auto endpoint = std::make_shared<ScriptedEndpoint>();
    auto bus = rig->Bus();
    // Runs for each output report on the interface. bus is captured by value, while firmware is
    // captured by reference and lives only as long as this test.
    endpoint->onOutput = [&, bus](int id, const Bytes& request) {
        // Traffic of the interface's other collection, a report every few USB frames (slow
        // enough that a busy virtual machine's reader keeps up with the kernel's 63-report
        // queue), then the answer.
        for (int i = 0; i < 100; ++i) {
            Bytes other(9, 0);
            other[0] = kOtherReport;
            other[2] = static_cast<uint8_t>(i);
            // Sent on the same interface id as the answer, but with the other collection's report
            // ID.
            bus->SendInputReport(id, other, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Handle's response is optional, and no answer is sent when it has none.
        if (auto answer = firmware.Handle(request, true).response)
            bus->SendInputReport(id, *answer, 0);
    };
    const int id = PlugScriptedMouse(endpoint);
    ASSERT_GT(id, 0);
    HidDevice command(rig->Backend()), other(rig->Backend());
    // Collection 2 is the command collection and collection 1 the other one.
    ASSERT_TRUE(command.Open(PathOf(id, 2), true, true, true, false));
    ASSERT_TRUE(other.Open(PathOf(id, 1), true, false, true, false));

    const Bytes request = Request(0x03, 16);
    size_t written = 0;
    ASSERT_TRUE(command.WriteOutputReport(request.data(), request.size(), written, kExchangeTimeoutMs));
    uint8_t answer[64] = {};
    size_t got = 0;
    // 5 s leaves room for the 100 reports at 3 ms each, over 300 ms in all, that come before the
    // answer.
    ASSERT_TRUE(command.ReadInputReport(answer, sizeof answer, got, 5000));
    EXPECT_EQ(got, 64u);
    EXPECT_EQ(answer[0], kCommandReport);
    EXPECT_EQ(answer[3], 0x03) << "the answer to our request";
    int others = 0;
    // Counts the other collection's reports until a 200 ms read times out.
    while (other.ReadInputReport(answer, sizeof answer, got, 200))
        ++others;
    EXPECT_EQ(others, 100) << "the other collection got every unrelated report";
    rig->Bus()->Unplug(id);
}

TEST_P(HidrawScenario, AReaderThatStopsReadingLosesReportsPastTheQueue)
{
    const int id = PlugScriptedMouse(std::make_shared<ScriptedEndpoint>());
    ASSERT_GT(id, 0);
    // A raw, non-blocking file under HidDevice, so the queue is seen exactly as the rig keeps it.
    const int fd = rig->Files()->Open(rig->DevRoot() + "/" + rig->HidrawName(id), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Seventy reports with marks 0 to 69, more than the queue holds.
    for (int i = 0; i < 70; ++i) {
        Bytes other(9, 0);
        other[0] = kOtherReport;
        other[2] = static_cast<uint8_t>(i);
        rig->Bus()->SendInputReport(id, other, 0);
    }
    size_t count = 0;
    const std::vector<uint8_t> marks = DrainMarks(fd, count);
    EXPECT_EQ(count, 63u) << "a ring of 64 slots keeps one free";
    ASSERT_FALSE(marks.empty());
    // The oldest reports are kept and the newest dropped, so the first mark is 0.
    EXPECT_EQ(marks.front(), 0);
    EXPECT_EQ(marks.back(), 62) << "the 64th report and those after it were dropped";
    rig->Files()->Close(fd);
    rig->Bus()->Unplug(id);
}

TEST_P(HidrawScenario, InputReportsWithAnIdTheDescriptorLacksNeverReachTheFile)
{
    const int id = PlugScriptedMouse(std::make_shared<ScriptedEndpoint>());
    ASSERT_GT(id, 0);
    const int fd = rig->Files()->Open(rig->DevRoot() + "/" + rig->HidrawName(id), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Bytes unknown(9, 0);
    // 0x77 is not among the descriptor's input report IDs, but 0x11 is.
    unknown[0] = 0x77;
    unknown[2] = 1;
    Bytes known(9, 0);
    known[0] = kOtherReport;
    known[2] = 2;
    rig->Bus()->SendInputReport(id, unknown, 0);
    rig->Bus()->SendInputReport(id, known, 0);
    size_t count = 0;
    const std::vector<uint8_t> marks = DrainMarks(fd, count);
    EXPECT_EQ(marks, std::vector<uint8_t>{2}) << "report 0x77 is no input report of this interface";
    rig->Files()->Close(fd);
    rig->Bus()->Unplug(id);
}

TEST_P(HidrawScenario, ADeviceThatDoesNotAnswerFailsTheExchangeWithinItsTimeOut)
{
    SimulatedDevices devices(rig->Bus());
    ASSERT_TRUE(devices.Plug("mouse"));
    const int id = devices.Mouse().Wired().CommandInterfaceId();
    HidDevice command(rig->Backend());
    ASSERT_TRUE(command.Open(PathOf(id, 2), true, true, true, false));
    // From here on the interface does not answer, and its transfers are held.
    rig->SetStalled(id, true);

    const Bytes request = Request(0x03, 16);
    const auto start = Clock::now();
    size_t written = 0;
    const bool sent = command.WriteOutputReport(request.data(), request.size(), written, kExchangeTimeoutMs);
    const long long writeMs = MsSince(start);
    uint8_t answer[64];
    size_t got = 0;
    // The read is tried only if the write got through, and a failure of either fails the exchange.
    const bool answered = sent && command.ReadInputReport(answer, sizeof answer, got, kExchangeTimeoutMs);
    const long long totalMs = MsSince(start);
    EXPECT_FALSE(answered);
    // Bounds far from the time-outs' sum that a stalled kernel transfer (5 s) would pass.
    EXPECT_LT(writeMs, kExchangeTimeoutMs + 1500) << "the writer never waits past its own time-out";
    EXPECT_LT(totalMs, 2 * kExchangeTimeoutMs + 2000);
    // Prints how the write ended on this rig, so the fake's and the kernel's results can be
    // compared.
    std::printf("[ %s ] stalled device: write %s after %lld ms, exchange failed after %lld ms\n", rig->Name().c_str(),
                sent ? "accepted" : "failed", writeMs, totalMs);

    // The stall is lifted before Close, and Close must still return within 2.5 s.
    rig->SetStalled(id, false);
    // Closing does not wait for a transfer the kernel may still hold.
    const auto closing = Clock::now();
    command.Close();
    EXPECT_LT(MsSince(closing), 2500);
}

TEST_P(HidrawScenario, TheHeadsetsLightReportsReachTheDeviceByteForByte)
{
    SimulatedDevices devices(rig->Bus());
    ASSERT_TRUE(devices.Plug("headset"));
    const int id = devices.Headset().CommandInterfaceId();
    HidDevice headset(rig->Backend());
    ASSERT_TRUE(headset.Open(PathOf(id, 0), true, true, true, false));
    // The bytes follow the pattern 0x30, 0x37, 0x3E and so on, so any lost or reordered byte
    // shows.
    Bytes light(17);
    for (size_t i = 0; i < light.size(); ++i)
        light[i] = static_cast<uint8_t>(0x30 + i * 7);
    // Byte 0 becomes the light report's ID.
    light[0] = SimProduct::kLightReportId;
    ASSERT_TRUE(headset.SetOutputReport(light.data(), light.size()));
    // Polls for up to 200 x 5 ms = 1 s for the headset to record the report.
    for (int i = 0; i < 200 && devices.Headset().LightReports().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(devices.Headset().LightReports().size(), 1u);
    EXPECT_EQ(devices.Headset().LightReports().back(), light);
    // Only the kernel rig records how the uhid device received the report: as a set-report request
    // or as a plain output.
    if (auto* kernel = dynamic_cast<KernelHidrawRig*>(rig.get())) {
        const auto outputs = kernel->Uhid().Outputs(id);
        ASSERT_FALSE(outputs.empty());
        std::printf("[ kernel ] HIDIOCSOUTPUT reached the uhid device as %s\n",
                    outputs.back().setReport ? "UHID_SET_REPORT" : "UHID_OUTPUT");
    }
}

TEST_P(HidrawScenario, SysfsHoldsTheDescriptorThatWasRegistered)
{
    SimulatedDevices devices(rig->Bus());
    ASSERT_TRUE(devices.PlugList("mouse,headset"));
    struct Interface {
        int id;
        const SimProductSpec& spec;
        int interfaceNumber;
        Bytes descriptor;
    };
    const SimProductSpec& mouse = devices.Mouse().Wired().Spec();
    const SimProductSpec& headset = devices.Headset().Spec();
    // Interface numbers are 1 for the mouse's command interface, 0 for its notification interface
    // and 3 for the headset. Each descriptor is the one the rig registered.
    const Interface interfaces[] = {
        {devices.Mouse().Wired().CommandInterfaceId(), mouse, 1, CommandInterfaceDescriptor(mouse)},
        {devices.Mouse().Wired().NotificationInterfaceId(), mouse, 0, NotificationInterfaceDescriptor()},
        {devices.Headset().CommandInterfaceId(), headset, 3, CommandInterfaceDescriptor(headset)},
    };
    for (const Interface& i : interfaces) {
        const std::string node = rig->HidrawName(i.id);
        // Reads the descriptor straight from sysfs, apart from the backend, then checks the
        // backend's reading of the same node.
        const std::string sysfs = ReadText(fs::path(rig->SysRoot()) / "class/hidraw" / node / "device/report_descriptor");
        EXPECT_EQ(Bytes(sysfs.begin(), sysfs.end()), i.descriptor) << node;
        HidNodeInfo info;
        ASSERT_TRUE(rig->Backend()->ReadNodeInfo(rig->Backend()->NodeName(node), info));
        EXPECT_EQ(info.reportDescriptor, i.descriptor);
        EXPECT_EQ(info.vendorId, i.spec.vendorId);
        EXPECT_EQ(info.productId, i.spec.productId);
        EXPECT_EQ(info.interfaceNumber, i.interfaceNumber);
    }
}

// Each scenario runs once per rig, and the parameter becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Backends, HidrawScenario, testing::Values("fake", "kernel"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Only the real kernel has device files to ask: HIDIOCGRDESC, and qv742-ctl descriptor on them.
class KernelOnly : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!KernelHidrawRig::Available(why))
            GTEST_SKIP() << "no real kernel to test against here: " << why;
        rig = std::make_unique<KernelHidrawRig>();
    }
    std::unique_ptr<KernelHidrawRig> rig;
};

// Runs the command through the shell and returns its standard output. status is -1 if the pipe
// cannot be opened; otherwise it is pclose's wait status, which is 0 only for a zero exit.
std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

TEST_F(KernelOnly, CtlDescriptorPrintsWhatTheKernelHoldsForTheNode)
{
    SimulatedDevices devices(rig->Bus());
    ASSERT_TRUE(devices.PlugList("mouse,pad,headset"));
    for (SimProduct* product : {&devices.Mouse().Wired(), &devices.MousePad(), &devices.Headset()}) {
        const int id = product->CommandInterfaceId();
        const std::string node = "/dev/" + rig->HidrawName(id);
        const Bytes registered = CommandInterfaceDescriptor(product->Spec());

        // Raw ioctls on the device file give the kernel's own view to compare against.
        const int fd = open(node.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << node;
        int size = 0;
        // Asks for the size first, because HIDIOCGRDESC copies as many bytes as descriptor.size
        // asks for.
        ASSERT_EQ(ioctl(fd, HIDIOCGRDESCSIZE, &size), 0);
        hidraw_report_descriptor descriptor{};
        descriptor.size = static_cast<uint32_t>(size);
        ASSERT_EQ(ioctl(fd, HIDIOCGRDESC, &descriptor), 0);
        hidraw_devinfo info{};
        ASSERT_EQ(ioctl(fd, HIDIOCGRAWINFO, &info), 0);
        char phys[64] = {};
        // HIDIOCGRAWPHYS returns the length of the phys string, and a result of 0 or less fails
        // the check.
        ASSERT_GT(ioctl(fd, HIDIOCGRAWPHYS(sizeof phys), phys), 0);
        close(fd);
        EXPECT_EQ(Bytes(descriptor.value, descriptor.value + size), registered) << node;
        EXPECT_EQ(static_cast<uint16_t>(info.vendor), product->Spec().vendorId);
        EXPECT_EQ(static_cast<uint16_t>(info.product), product->Spec().productId);
        EXPECT_EQ(std::string(phys), rig->Uhid().Phys(id));

        std::string error;
        // The in-process parser's report on the registered descriptor is the reference for both of
        // the ctl tool's outputs.
        const Json::Value expected = DescriptorReport::Describe(registered, error);
        int status = 0;
        // The ctl binary from the build directory is run on the node's device path.
        const std::string json =
            RunCommand(std::string(QV742_TEST_BINARY_DIR) + "/qv742-ctl --json descriptor " + node, status);
        EXPECT_EQ(status, 0) << json;
        Json::Value printed;
        // The parse result is not checked; on a mismatch, the field comparisons below print the
        // raw output.
        Json::Reader().parse(json, printed);
        EXPECT_EQ(printed["size"], expected["size"]) << json;
        EXPECT_EQ(printed["collections"], expected["collections"]) << json;
        const std::string text = RunCommand(std::string(QV742_TEST_BINARY_DIR) + "/qv742-ctl descriptor " + node, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text, DescriptorReport::Text(expected)) << "people see the same as the parser reads";
    }
}

} // namespace
