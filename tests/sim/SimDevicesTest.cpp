/*
 * Drives the simulated products through the same DeviceChannel and HidDevice types the program
 * uses. SetUp removes simulated latency and the channel's sleeping, so round trips and waits
 * finish at once. Attach opens a product's command interface on the channel's wired or receiver
 * side, and NextNotice reads one notification code. The tests cover memory layout, write bounds,
 * how notices fan out to a linked receiver, faults, and the headset. They also cover bounded
 * traffic records, the keyboard and pad blocks, and choosing the bus from the environment.
 */
#include "channel/DeviceChannel.h"
#include "hid/HidDevice.h"
#include "sim/SimulatedDevices.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class SimDevicesTest : public testing::Test {
protected:
    // The sleep function is replaced with one that does nothing, so any delay the channel asks for
    // returns immediately.
    void SetUp() override
    {
        devices.SetLatencyMs(0);
        channel.SetSleepFunction([](int) {});
    }

    // Opens the channel's wired side on a product's command interface.
    void Attach(SimProduct& product, int mode = 1)
    {
        // Mode 2 opens the channel's receiver device and any other mode its wired device. The mode
        // is set after opening, and the open flag is set before it.
        HidDevice& device = mode == 2 ? channel.ReceiverDevice() : channel.WiredDevice();
        ASSERT_TRUE(device.Open(product.CommandPath(), true, true, true, false));
        channel.SetOpen(true);
        channel.SetMode(mode);
    }

    // The next notice code on an open notification interface, or -1.
    static int NextNotice(HidDevice& notices, int timeoutMs = 1000)
    {
        size_t got = 0;
        // A failed or timed-out read gives -1; a timeout of 0 checks that nothing is already
        // waiting.
        if (!notices.ReadInputReport(notices.InputReportBuffer(), notices.InputReportLength(), got, timeoutMs))
            return -1;
        const uint8_t* report = notices.InputReportBuffer();
        EXPECT_TRUE(notices.ParseInputReport(report, got));
        // The code is little-endian in bytes 1 and 2: bytes 0x03, 0x10 give 0x1003.
        return report[1] | report[2] << 8;
    }

    SimulatedDevices devices;
    DeviceChannel channel{devices.Bus()};
};

TEST_F(SimDevicesTest, MouseMemoryHasTheDocumentedLayout)
{
    devices.Plug("mouse");
    Attach(devices.Mouse().Wired());
    uint8_t info[34];
    ASSERT_EQ(channel.ReadInfoBlock(info), kChannelOk);
    EXPECT_EQ(info[0], 0xAA);
    EXPECT_EQ(info[1], 0x55);
    EXPECT_EQ(info[5], 11) << "key slots";
    EXPECT_EQ(info[7], 15) << "initialised";
    EXPECT_EQ(info[9] | info[10] << 8, 0x3395);

    // The block length is key slots times three: 11 * 3 = 33 bytes, so the fire key's three bytes
    // sit at offsets 30 to 32.
    ASSERT_EQ(channel.SetBlockLength(info[5] * 3), kChannelOk);
    uint8_t keys[33];
    ASSERT_EQ(channel.ReadKeyBlock(keys), kChannelOk);
    EXPECT_EQ(Bytes(keys + 30, keys + 33), (Bytes{0x14, 0x78, 0x02})) << "fire key";

    uint8_t active = 0xFF;
    // Byte 0 of the region holds the selected profile: 0 here, and 3 after SelectProfile(3) in a
    // later test.
    ASSERT_EQ(channel.ReadRegion(0, &active, 1), kChannelOk);
    EXPECT_EQ(active, 0);
    uint8_t record[86];
    // Profile records start 128 bytes apart, so record 3 begins at 384 and its first byte is its
    // own index.
    ASSERT_EQ(channel.ReadRegion(3 * 128, record, sizeof record), kChannelOk);
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(record[11], 3) << "report rate code";

    uint8_t power[2];
    ASSERT_EQ(channel.ReadShortSpan(0, power, 2), kChannelOk);
    EXPECT_EQ(power[0], 80);
}

TEST_F(SimDevicesTest, MacroAndPatternMemoryAreBoundedBySize)
{
    devices.Plug("mouse");
    Attach(devices.Mouse().Wired());
    // Macro memory takes exactly 16 * 128 = 2048 bytes; one byte more is refused with
    // kChannelStatusFF.
    const Bytes fits(16 * 128, 0x11);
    EXPECT_EQ(channel.WriteMacroData(fits.data(), fits.size()), kChannelOk);
    EXPECT_EQ(devices.Mouse().Firmware().MacroMemory(), fits);
    const Bytes tooLong(16 * 128 + 1, 0x22);
    EXPECT_EQ(channel.WriteMacroData(tooLong.data(), tooLong.size()), kChannelStatusFF);

    const Bytes pattern(100, 0x33);
    ASSERT_EQ(channel.WritePatternData(pattern.data(), pattern.size()), kChannelOk);
    EXPECT_EQ(devices.Mouse().Firmware().PatternMemory()[99], 0x33);
    // 100 bytes go out as 56 and then 44, so the last request's byte 4 is 44.
    EXPECT_EQ(devices.Mouse().Firmware().Requests().back()[4], 100 - 56) << "56-byte packets";
}

TEST_F(SimDevicesTest, ChangeNoticesReachTheCableAndTheLinkedReceiver)
{
    devices.PlugList("mouse,receiver");
    HidDevice wired(devices.Bus()), receiver(devices.Bus());
    ASSERT_TRUE(wired.Open(devices.Mouse().Wired().NotificationPath(), true, true, true, false));
    ASSERT_TRUE(receiver.Open(devices.Mouse().Receiver().NotificationPath(), true, true, true, false));
    EXPECT_EQ(wired.Caps().usagePage, 0x000C);

    // Profile 3 gives notice 0x1003 and stage 2 gives 0x1123. The stage is stored at byte 12 of
    // profile 3's record, offset 3 * 128 + 12 = 396.
    devices.Mouse().SelectProfile(3);
    devices.Mouse().SelectDpiStage(2);
    EXPECT_EQ(NextNotice(wired), 0x1003);
    EXPECT_EQ(NextNotice(wired), 0x1123);
    EXPECT_EQ(wired.UsageTable(HidReportType::Input).at(0).usages.at(0), 0x1123);
    EXPECT_EQ(NextNotice(receiver), 0x1003);
    EXPECT_EQ(NextNotice(receiver), 0x1123);
    const Bytes region = devices.Mouse().Firmware().ProfileRegion();
    EXPECT_EQ(region[0], 3);
    EXPECT_EQ(region[3 * 128 + 12], 2);

    // After Unlink, a notice still reaches the cable but not the receiver; the zero timeout
    // confirms the receiver has nothing queued.
    devices.Unlink();
    devices.Mouse().SendNotice(SimMouse::kNoticeResync);
    EXPECT_EQ(NextNotice(wired), 0x0401);
    EXPECT_EQ(NextNotice(receiver, 0), -1);
}

TEST_F(SimDevicesTest, ReceiverRelaysToTheSameMouseMemory)
{
    devices.Plug("receiver");
    Attach(devices.Mouse().Receiver(), 2);
    const Bytes record(86, 0x07);
    ASSERT_EQ(channel.WriteRegion(0, record.data(), record.size()), kChannelOk);
    // 86 bytes split as 24 + 24 + 24 + 14 make four requests.
    EXPECT_EQ(devices.Mouse().Firmware().Requests().size(), 4u) << "86 bytes in 24-byte packets";
    EXPECT_EQ(devices.Mouse().Firmware().ProfileRegion()[85], 0x07);
}

TEST_F(SimDevicesTest, SilenceBadChecksumAndLatencyShapeTheAnswer)
{
    devices.Plug("mouse");
    SimFirmware& firmware = devices.Mouse().Firmware();
    HidDevice command(devices.Bus());
    ASSERT_TRUE(command.Open(devices.Mouse().Wired().CommandPath(), true, true, true, false));
    uint8_t request[64] = {0x04, 0x01, 0x00, 0x01};
    uint8_t response[64];
    size_t got = 0;

    // With Silence scheduled, the write still succeeds but no answer arrives within 20 ms.
    firmware.ScheduleFault(SimFault::Silence);
    ASSERT_TRUE(command.WriteOutputReport(request, 64, got, 100));
    EXPECT_FALSE(command.ReadInputReport(response, 64, got, 20));

    request[1] = 0x02; // a wrong checksum is refused
    ASSERT_TRUE(command.WriteOutputReport(request, 64, got, 100));
    ASSERT_TRUE(command.ReadInputReport(response, 64, got, 100));
    // Byte 7 of the answer is 0xFF for the refused request.
    EXPECT_EQ(response[7], 0xFF);
    request[1] = 0x01;

    // At 200 ms latency an immediate read finds nothing, while a read allowed 2 s gets the answer.
    firmware.SetLatencyMs(200);
    ASSERT_TRUE(command.WriteOutputReport(request, 64, got, 100));
    EXPECT_FALSE(command.ReadInputReport(response, 64, got, 0));
    ASSERT_TRUE(command.ReadInputReport(response, 64, got, 2000));
    EXPECT_EQ(response[3], 0x01);
}

TEST_F(SimDevicesTest, HeadsetTakesLightReportsAndCommandsOnOneCollection)
{
    devices.Plug("headset");
    SimProduct& headset = devices.Headset();
    // The command path has no "&col" part: light reports and commands share a single collection.
    EXPECT_EQ(headset.CommandPath().find("&col"), std::string::npos);
    Attach(headset);
    EXPECT_EQ(channel.WiredDevice().Caps().usagePage, 0x000C);
    EXPECT_EQ(channel.WiredDevice().Caps().outputReportByteLength, 64);

    uint8_t light[17] = {0xFF, 0x22, 0xAA, 0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(channel.WiredDevice().SetOutputReport(light, sizeof light));
    ASSERT_EQ(headset.LightReports().size(), 1u);
    EXPECT_EQ(headset.LightReports()[0], Bytes(light, light + 17));
    uint8_t info[34];
    EXPECT_EQ(channel.ReadInfoBlock(info), kChannelOk);

    HidDevice notices(devices.Bus());
    ASSERT_TRUE(notices.Open(headset.CommandPath(), true, true, true, false));
    // Notices are read on the headset's command path itself, not on a separate notification path.
    headset.SendNotice(SimMouse::kNoticeResync);
    EXPECT_EQ(NextNotice(notices), 0x0401);
}

// The program simulates products for hours (qv742-core with QV742_SIM): what a product keeps of
// its traffic for the tests stays bounded, however many light frames and requests arrive, and
// counts every one.
TEST_F(SimDevicesTest, AProductKeepsOnlyItsNewestReportsAndCountsThemAll)
{
    devices.Plug("headset");
    SimProduct& headset = devices.Headset();
    Attach(headset);
    // kKept + 1000 frames overflow the record by 1000, so the oldest kept frame is number 1000.
    // The frame number is stored low byte then high byte in bytes 3 and 4, and the newest is
    // compared modulo 16 bits.
    constexpr int kFrames = static_cast<int>(RecentReports::kKept) + 1000;
    for (int frame = 0; frame < kFrames; ++frame) {
        uint8_t light[17] = {0xFF, 0x22, 0xAA, static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8)};
        ASSERT_TRUE(channel.WiredDevice().SetOutputReport(light, sizeof light));
    }
    const auto kept = headset.LightReports();
    ASSERT_EQ(kept.size(), RecentReports::kKept);
    EXPECT_EQ(headset.LightReportCount(), static_cast<uint64_t>(kFrames));
    EXPECT_EQ(kept.front()[3] | kept.front()[4] << 8, 1000) << "the oldest went first";
    EXPECT_EQ(headset.NewestLightReport()[3] | headset.NewestLightReport()[4] << 8, (kFrames - 1) & 0xFFFF);

    uint8_t info[34];
    headset.Firmware().SetLatencyMs(0);
    for (size_t i = 0; i < RecentReports::kKept + 10; ++i)
        ASSERT_EQ(channel.ReadInfoBlock(info), kChannelOk);
    EXPECT_EQ(headset.Firmware().Requests().size(), RecentReports::kKept);
    // The count is at least kKept + 10 rather than equal, since it also covers requests sent
    // before this loop.
    EXPECT_GE(headset.Firmware().RequestCount(), RecentReports::kKept + 10);

    // Clearing empties the kept reports and requests and resets the light count to zero.
    devices.ClearRecords();
    EXPECT_TRUE(headset.LightReports().empty());
    EXPECT_EQ(headset.LightReportCount(), 0u);
    EXPECT_TRUE(headset.Firmware().Requests().empty());
}

TEST_F(SimDevicesTest, AKeyboardPressReachesItsCableAndItsLinkedReceiver)
{
    devices.PlugList("keyboard,keyboard-receiver");
    HidDevice wired(devices.Bus()), receiver(devices.Bus());
    ASSERT_TRUE(wired.Open(devices.Keyboard().NotificationPath(), true, true, true, false));
    ASSERT_TRUE(receiver.Open(devices.KeyboardProducts().Receiver().NotificationPath(), true, true, true, false));
    EXPECT_TRUE(devices.Press("keyboard"));
    EXPECT_EQ(NextNotice(wired), 0x0403);
    EXPECT_EQ(NextNotice(receiver), 0x0403);
    devices.KeyboardProducts().Unlink();
    // With the keyboard pair unlinked, a press on the receiver still notifies the cable but no
    // longer the receiver.
    EXPECT_TRUE(devices.Press("keyboard-receiver"));
    EXPECT_EQ(NextNotice(wired), 0x0403);
    EXPECT_EQ(NextNotice(receiver, 0), -1);
}

TEST_F(SimDevicesTest, KeyboardAndPadAnswerTheirOwnBlocks)
{
    devices.PlugList("keyboard,pad");
    Attach(devices.Keyboard());
    uint8_t info[34];
    ASSERT_EQ(channel.ReadInfoBlock(info), kChannelOk);
    const int keys = info[5];
    EXPECT_EQ(keys, 126);
    // 126 keys * 3 = 378 bytes per key block; the light index block has one byte per key.
    ASSERT_EQ(channel.SetBlockLength(keys * 3), kChannelOk);
    Bytes block(keys * 3), lights(keys);
    ASSERT_EQ(channel.ReadKeyBlock(block.data()), kChannelOk);
    ASSERT_EQ(channel.ReadLightIndexBlock(lights.data()), kChannelOk);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 3), (Bytes{0x20, 0x00, 0x29}));
    EXPECT_EQ(lights[0], 0);
    EXPECT_EQ(lights[18], 0xFF) << "an empty position has no light";
    ASSERT_EQ(channel.HandLightingToHost(), kChannelOk);
    EXPECT_TRUE(devices.Keyboard().Firmware().HostLighting());

    // Attach reopens the same wired HidDevice, so it is closed first.
    channel.WiredDevice().Close();
    Attach(devices.MousePad());
    uint8_t record[45];
    ASSERT_EQ(channel.ReadRegion(0, record, sizeof record), kChannelOk);
    EXPECT_EQ(record[1], 3) << "static lighting";
}

TEST_F(SimDevicesTest, EnvironmentChoosesTheSimulatedBus)
{
    testsupport::TempFolder state;
    // Points the state home at a temporary folder for this test only.
    testsupport::ScopedEnv stateHome("XDG_STATE_HOME", state.Path());
    {
        testsupport::ScopedEnv unset("QV742_SIM", "");
        // An empty QV742_SIM installs nothing.
        EXPECT_EQ(SimulatedDevices::InstallFromEnvironment(), nullptr);
    }
    // The unknown name "bogus" does not stop the listed products from being plugged, and products
    // not listed stay unplugged.
    testsupport::ScopedEnv sim("QV742_SIM", "mouse,pad,bogus");
    auto installed = SimulatedDevices::InstallFromEnvironment();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(HidBackend::Current(), installed->Bus());
    EXPECT_TRUE(installed->IsPlugged("mouse"));
    EXPECT_FALSE(installed->IsPlugged("receiver"));
    // A default-constructed HidDevice enumerates through the current backend, which is now the
    // installed simulation.
    HidDevice enumerator;
    ASSERT_TRUE(enumerator.EnumeratePaths());
    EXPECT_EQ(enumerator.PathCount(), 2u + 3u + 4u + 3u);
    // Clears the global backend so later tests do not inherit the simulation.
    HidBackend::SetCurrent(nullptr);
}

} // namespace
