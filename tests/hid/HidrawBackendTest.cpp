/*
 * Exercises HidrawBackend against FakeHidrawKernel, which models the sysfs and /dev trees and each
 * open hidraw file's report queue. The fixture plugs one two-collection interface as hidraw3 and
 * learns its collection paths through HidDevice enumeration. The tests then open those paths and
 * drive reports, writes, stalls and unplugs through the fake kernel. Paths change from one
 * plugging to the next, so presence checks and scan passes can tell a new plugging from the old
 * one under a reused hidraw name. The last two tests check the fake's per-file queue limit and the
 * backend's interruptible change wait.
 */
#include "CloseDuringRead.h"
#include "hid/DeviceScanPass.h"
#include "hid/HidDevice.h"
#include "hid/linux/HidrawBackend.h"
#include "hid/sim/DescriptorWriter.h"
#include "support/FakeHidrawKernel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::FakeHidrawKernel;
using Bytes = std::vector<uint8_t>;

// The mouse's vendor interface: collection 1 sends 8-byte reports 0x11, collection 2 is the
// command collection with 64-byte reports 0x04 both ways.
std::vector<uint8_t> TwoCollections()
{
    // The length argument leaves out the report ID byte: 8 gives the 9-byte 0x11 reports and 63
    // gives the 64-byte 0x04 reports used below.
    DescriptorWriter writer;
    writer.VendorCollection(0xFF1D, 0x01, 0x11, 8, false);
    writer.VendorCollection(0xFF1C, 0x92, 0x04, 63, true);
    return writer.Bytes();
}

// Byte 3 holds a mark so the tests can tell reports apart, which means length must be at least 4.
Bytes Report(uint8_t id, size_t length, uint8_t mark)
{
    Bytes report(length, 0);
    report[0] = id;
    report[3] = mark;
    return report;
}

class HidrawBackendTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The uevent id names bus 0003, vendor 320F and product 22A4, and the phys string ends in
        // input1, which the tests below read as interface 1.
        kernel->Plug("hidraw3", "0003:0000320F:000022A4", "usb-0000:00:14.0-2/input1", TwoCollections());
        backend = std::make_shared<HidrawBackend>(kernel->Sys(), kernel->Dev(), kernel);
        // The setup fails unless both collection paths were found.
        ASSERT_TRUE(FindPaths());
    }

    // The interface's two collection paths, as enumeration gives them now.
    bool FindPaths()
    {
        // Skips paths of other nodes. The path with &col01 becomes otherPath and any other hidraw3
        // path becomes commandPath. The method runs again after a replug to pick up the new paths.
        HidDevice enumerator(backend);
        if (!enumerator.EnumeratePaths())
            return false;
        while (auto path = enumerator.NextPath()) {
            if (path->find("/hidraw3@") == std::string::npos)
                continue;
            (path->find("&col01") != std::string::npos ? otherPath : commandPath) = *path;
        }
        return !commandPath.empty() && !otherPath.empty();
    }

    std::shared_ptr<FakeHidrawKernel> kernel = std::make_shared<FakeHidrawKernel>();
    std::shared_ptr<HidrawBackend> backend;
    std::string commandPath;
    std::string otherPath;
};

TEST_F(HidrawBackendTest, EnumeratesCollectionsOfEveryReadableNodeWithTheDeviceIdentity)
{
    DescriptorWriter single;
    single.VendorCollection(0xFF00, 0x01, 0x01, 8, false);
    // These add a phys string with no /input part and a node whose uevent id is not in the
    // expected form.
    kernel->Plug("hidraw7", "0005:0000046D:0000B01A", "aa:bb:cc:dd:ee:ff", single.Bytes());
    kernel->Plug("hidraw9", "garbage", "usb-x/input0", single.Bytes());

    HidDevice enumerator(backend);
    ASSERT_TRUE(enumerator.EnumeratePaths());
    // Each path is "hidraw:", the dev root, node@HID id with a sequence number, then the vid, pid,
    // mi and col parts. Each collection of hidraw3 gets its own path, and the sequence numbers
    // .0001 and .0002 follow the plug order here.
    const std::string node = "hidraw:" + kernel->Dev();
    EXPECT_EQ(enumerator.NextPath(), node + "/hidraw3@0003:320F:22A4.0001#vid_320f&pid_22a4&mi_01&col01");
    EXPECT_EQ(enumerator.NextPath(), node + "/hidraw3@0003:320F:22A4.0001#vid_320f&pid_22a4&mi_01&col02");
    EXPECT_EQ(enumerator.NextPath(), node + "/hidraw7@0005:046D:B01A.0002#vid_046d&pid_b01a")
        << "Bluetooth: no interface number";
    EXPECT_EQ(enumerator.NextPath(), std::nullopt) << "a node without a readable uevent offers nothing";
}

TEST_F(HidrawBackendTest, OpenTakesAttributesFromSysfs)
{
    HidDevice device(backend);
    // Vendor and product match the uevent id, the caps are those of the command collection (usage
    // page 0xFF1C, 64-byte input reports), and the interface number comes from phys input1.
    ASSERT_TRUE(device.Open(commandPath, true, true, true, false));
    EXPECT_EQ(device.Attributes().vendorId, 0x320F);
    EXPECT_EQ(device.Attributes().productId, 0x22A4);
    EXPECT_EQ(device.Attributes().versionNumber, 0x0103);
    EXPECT_EQ(device.Caps().usagePage, 0xFF1C);
    EXPECT_EQ(device.Caps().inputReportByteLength, 64);
    EXPECT_EQ(device.InterfaceNumber(), 1);
}

TEST_F(HidrawBackendTest, TheInterfaceNumberComesFromTheUsbInterfaceAboveElseFromPhys)
{
    // A device with no USB interface above it (uhid) has only its phys string; where sysfs has
    // the USB interface, its bInterfaceNumber counts, whatever phys says.
    DescriptorWriter single;
    single.VendorCollection(0xFF00, 0x01, 0x01, 8, false);
    kernel->Plug("hidraw5", "0003:0000320F:00001004", "usb-0000:00:14.0-4/input0", single.Bytes());
    kernel->Plug("hidraw6", "0003:0000320F:00002A10", "usb-0000:00:14.0-5", single.Bytes());
    // Writes bInterfaceNumber in the directory above the node's resolved device link, which is
    // where the backend looks for the USB interface.
    std::ofstream(fs::canonical(fs::path(kernel->Sys()) / "class/hidraw/hidraw5/device").parent_path() /
                  "bInterfaceNumber")
        << "02\n";
    std::ofstream(fs::canonical(fs::path(kernel->Sys()) / "class/hidraw/hidraw6/device").parent_path() /
                  "bInterfaceNumber")
        << "01\n";
    // One HidNodeInfo is reused for all three reads, so the last check only passes if each
    // ReadNodeInfo sets interfaceNumber again instead of keeping hidraw5's 2.
    HidNodeInfo info;
    ASSERT_TRUE(backend->ReadNodeInfo(backend->NodeName("hidraw3"), info));
    EXPECT_EQ(info.interfaceNumber, 1) << "from phys: no bInterfaceNumber above";
    ASSERT_TRUE(backend->ReadNodeInfo(backend->NodeName("hidraw5"), info));
    EXPECT_EQ(info.interfaceNumber, 2);
    ASSERT_TRUE(backend->ReadNodeInfo(backend->NodeName("hidraw6"), info));
    EXPECT_EQ(info.interfaceNumber, 1) << "phys without /input";
}

TEST_F(HidrawBackendTest, EveryOpenFileGetsEveryReportOfItsCollectionAndTimesOutOnOthers)
{
    HidDevice command(backend), secondCommand(backend), other(backend);
    ASSERT_TRUE(command.Open(commandPath, true, true, true, false));
    ASSERT_TRUE(secondCommand.Open(commandPath, true, true, true, false));
    ASSERT_TRUE(other.Open(otherPath, true, false, true, false));
    // Each Open is its own file on the node: two on the command collection and one on collection
    // 1.
    EXPECT_EQ(kernel->OpenFileCount("hidraw3"), 3);

    // Sends one report of each collection, and each file is given only its own collection's report
    // IDs.
    kernel->Report("hidraw3", Report(0x11, 9, 0xA1));
    kernel->Report("hidraw3", Report(0x04, 64, 0x01));
    uint8_t buffer[64];
    size_t got = 0;
    // Both command files get their own copy of the 0x04 report. A 20 ms read after that times out,
    // because no 0x11 report was queued for them.
    for (HidDevice* device : {&command, &secondCommand}) {
        ASSERT_TRUE(device->ReadInputReport(buffer, sizeof buffer, got, 1000));
        EXPECT_EQ(got, 64u);
        EXPECT_EQ(buffer[3], 0x01) << "report 0x11 is collection 1's and never reaches collection 2";
        EXPECT_FALSE(device->ReadInputReport(buffer, sizeof buffer, got, 20));
    }
    ASSERT_TRUE(other.ReadInputReport(buffer, sizeof buffer, got, 1000));
    EXPECT_EQ(got, 9u);
    EXPECT_EQ(buffer[3], 0xA1);
    EXPECT_FALSE(other.ReadInputReport(buffer, sizeof buffer, got, 20));
}

TEST_F(HidrawBackendTest, FlushDropsEveryReportReceivedSoFar)
{
    HidDevice device(backend);
    ASSERT_TRUE(device.Open(commandPath, true, true, true, false));
    // Ten reports are queued before the flush, so any that survived it would be read before 0x55.
    for (uint8_t i = 0; i < 10; ++i)
        kernel->Report("hidraw3", Report(0x04, 64, i));
    device.FlushQueue();
    kernel->Report("hidraw3", Report(0x04, 64, 0x55));
    uint8_t buffer[64];
    size_t got = 0;
    ASSERT_TRUE(device.ReadInputReport(buffer, sizeof buffer, got, 1000));
    EXPECT_EQ(buffer[3], 0x55) << "only the report sent after the flush";
}

TEST_F(HidrawBackendTest, WriteReturnsWhenTheTransferHasEnded)
{
    Bytes sent;
    // Records the last report the fake kernel receives as a write.
    kernel->OnWrite("hidraw3", [&](const Bytes& report) { sent = report; });
    HidDevice device(backend);
    ASSERT_TRUE(device.Open(commandPath, true, true, true, false));
    const uint8_t request[64] = {0x04, 0x01, 0x00, 0x01};
    size_t written = 0;
    ASSERT_TRUE(device.WriteOutputReport(request, sizeof request, written, 1000));
    // Write gives the full 64 bytes as written only after the fake kernel has taken the transfer.
    EXPECT_EQ(written, 64u);
    EXPECT_EQ(sent, Bytes(request, request + 64));
}

TEST_F(HidrawBackendTest, SetOutputReportUsesTheOutputRequestWhereTheKernelHasItElseAWrite)
{
    Bytes written, requested;
    kernel->OnWrite("hidraw3", [&](const Bytes& report) { written = report; });
    HidDevice device(backend);
    ASSERT_TRUE(device.Open(commandPath, true, true, true, false));
    const uint8_t light[17] = {0xFF, 0x22, 0xAA};
    ASSERT_TRUE(device.SetOutputReport(light, sizeof light));
    // With no output-request handler registered, the fake acts as a kernel without that request,
    // and SetOutputReport falls back to a plain write.
    EXPECT_EQ(written, Bytes(light, light + 17)) << "an older kernel: the report goes out as a write";

    written.clear();
    // Once the request exists it is used alone, and the write handler sees nothing.
    kernel->OnOutputRequest("hidraw3", [&](const Bytes& report) { requested = report; });
    ASSERT_TRUE(device.SetOutputReport(light, sizeof light));
    EXPECT_EQ(requested, Bytes(light, light + 17));
    EXPECT_TRUE(written.empty());
}

TEST_F(HidrawBackendTest, AStalledWriteFailsWithinItsTimeOutAndCloseDoesNotWaitForIt)
{
    // Writes to hidraw3 stay inside the fake kernel until the stall is lifted.
    kernel->Stall("hidraw3", true);
    HidDevice device(backend);
    ASSERT_TRUE(device.Open(commandPath, true, true, true, false));
    const uint8_t request[64] = {0x04, 0x01, 0x00, 0x01};
    size_t written = 0;
    EXPECT_FALSE(device.WriteOutputReport(request, sizeof request, written, 1000));
    EXPECT_EQ(kernel->WritesInProgress(), 1) << "the caller got its answer while the kernel still holds the transfer";
    // The second write waits behind the first in the same file, gives up after 50 ms and is never
    // sent.
    EXPECT_FALSE(device.WriteOutputReport(request, sizeof request, written, 50)) << "queued behind the stalled one";

    device.Close();
    EXPECT_EQ(kernel->WritesInProgress(), 1) << "closing did not wait for the transfer";
    EXPECT_EQ(kernel->OpenFileCount("hidraw3"), 1) << "the file stays open until its transfer ends";
    kernel->Stall("hidraw3", false);
    // Polls for up to 1000 x 5 ms = 5 s for the held file to close once the transfer ends.
    for (int i = 0; i < 1000 && kernel->OpenFileCount("hidraw3") > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(kernel->OpenFileCount("hidraw3"), 0);
    EXPECT_EQ(kernel->WritesReceived(), 1) << "the abandoned second write was never sent";
}

TEST_F(HidrawBackendTest, CloseEndsAnInfiniteReadAtOnce)
{
    HidDevice device(backend);
    ASSERT_TRUE(device.Open(commandPath, true, true, true, false));
    // The shared helper checks that Close ends a read that waits with no time-out.
    ExpectCloseEndsInfiniteRead(device);
}

TEST_F(HidrawBackendTest, AReadFailsOnceTheDeviceIsGone)
{
    HidDevice device(backend);
    ASSERT_TRUE(device.Open(commandPath, true, true, true, false));
    kernel->Report("hidraw3", Report(0x04, 64, 0x07));
    kernel->Unplug("hidraw3");
    uint8_t buffer[64];
    size_t got = 0;
    EXPECT_TRUE(device.ReadInputReport(buffer, sizeof buffer, got, 1000)) << "a report queued before the unplug";
    // A read with kHidInfinite must fail rather than wait once the queue is empty and the device
    // is gone.
    EXPECT_FALSE(device.ReadInputReport(buffer, sizeof buffer, got, kHidInfinite));
}

TEST_F(HidrawBackendTest, PresenceFollowsTheDeviceNotTheReusedHidrawName)
{
    const std::string oldPath = commandPath;
    EXPECT_TRUE(HidDevice::PathPresent(oldPath, backend));
    kernel->Unplug("hidraw3");
    EXPECT_FALSE(HidDevice::PathPresent(oldPath, backend));

    // The same product plugged again before the next scan pass gets the same hidraw name.
    kernel->Plug("hidraw3", "0003:0000320F:000022A4", "usb-0000:00:14.0-2/input1", TwoCollections());
    // The node name is the same, but the old path's identity part belongs to the earlier plugging,
    // so it no longer matches.
    EXPECT_FALSE(HidDevice::PathPresent(oldPath, backend)) << "another device behind the same name";
    HidDevice device(backend);
    EXPECT_FALSE(device.Open(oldPath, true, true, true, false));
    ASSERT_TRUE(FindPaths());
    EXPECT_NE(commandPath, oldPath);
    EXPECT_TRUE(HidDevice::PathPresent(commandPath, backend));
    EXPECT_TRUE(device.Open(commandPath, true, true, true, false));

    // A path under another dev root never matches, even though it names hidraw3.
    EXPECT_FALSE(HidDevice::PathPresent("hidraw:/elsewhere/hidraw3#vid_320f", backend));
    EXPECT_EQ(backend->MonitorFd(), -1) << "a fake tree has no udev monitor";
}

TEST_F(HidrawBackendTest, AScanSeesTheProductPluggedAgainUnderTheSameNameLeaveAndArrive)
{
    // With a default slot list, the fixture's interface gives one arrival, in slot 4.
    DeviceSlotList slots;
    std::vector<int> arrived, removed;
    DeviceScanPass pass(slots, backend);
    auto scan = [&] {
        pass.Run([&](int slot) { arrived.push_back(slot); }, [&](int slot) { removed.push_back(slot); });
    };
    scan();
    ASSERT_EQ(arrived, std::vector<int>{4});

    // Out and in again between two passes: the kernel hands out hidraw3 once more.
    kernel->Unplug("hidraw3");
    kernel->Plug("hidraw3", "0003:0000320F:000022A4", "usb-0000:00:14.0-2/input1", TwoCollections());
    // The old plugging is reported removed, and by the second pass the new plugging has arrived in
    // the same slot.
    scan();
    EXPECT_EQ(removed, std::vector<int>{4}) << "the old plugging is gone, whatever its name";
    scan();
    EXPECT_EQ(arrived, (std::vector<int>{4, 4}));
    ASSERT_TRUE(FindPaths());
    EXPECT_EQ(slots.Slot(4).path, commandPath);
}

TEST(FakeHidrawKernel, EachOpenFileQueuesSixtyThreeReportsAndDropsNewerOnes)
{
    FakeHidrawKernel kernel;
    kernel.Plug("hidraw0", "0003:0000320F:000022A4", "usb-1/input0", TwoCollections());
    // Two files on one node, each with a queue of its own.
    const int first = kernel.Open(kernel.Dev() + "/hidraw0", O_RDWR);
    const int second = kernel.Open(kernel.Dev() + "/hidraw0", O_RDWR);
    // Seventy reports are more than one file's queue holds.
    for (int i = 0; i < 70; ++i)
        kernel.Report("hidraw0", Report(0x11, 9, static_cast<uint8_t>(i)));
    for (int fd : {first, second}) {
        uint8_t buffer[64];
        int count = 0;
        uint8_t last = 0;
        // Reads until the fake gives no more data, where each 9-byte result is one 0x11 report.
        while (kernel.Read(fd, buffer, sizeof buffer) == 9) {
            last = buffer[3];
            ++count;
        }
        // The empty queue ends the loop with EAGAIN, not with an error or end of file.
        EXPECT_EQ(errno, EAGAIN);
        EXPECT_EQ(count, 63) << "a ring of 64 slots keeps one free";
        EXPECT_EQ(last, 62) << "the 64th report and those after it were dropped";
    }
    kernel.Close(first);
    kernel.Close(second);
}

TEST(HidrawBackendWait, AnEndlessWaitForChangeEndsWhenInterrupted)
{
    testsupport::TempFolder dir;
    // Empty temporary roots are enough, because the wait needs no devices.
    HidrawBackend backend(dir / "sys", dir / "dev");
    // InterruptWait, called from another thread, must end the endless wait with false.
    std::thread stopper([&backend] { backend.InterruptWait(); });
    EXPECT_FALSE(backend.WaitForChange(-1));
    stopper.join();
}

} // namespace
