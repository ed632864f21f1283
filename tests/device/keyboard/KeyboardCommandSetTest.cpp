/*
 * Tests the keyboard device's command set against a simulated wired keyboard and receiver. It
 * covers finding keys in the keyboard's key block by their factory code and lighting them through
 * its light index block, writing and reading back the host-driven mode and custom colour pages,
 * and sending page settings either to the profile or to the keyboard. It also checks how light
 * frames stream. Each fixture test plugs the simulated products into the current HID backend and
 * prepares a device on a profile file in a fresh folder. It then attaches over cable or receiver,
 * which reads the device data and clears the firmware's request log, so later counts see only the
 * test's own requests. The stream test drives KeyboardLightStream directly with a sender that
 * blocks until released.
 */
#include "channel/DeviceChannel.h"
#include "device/keyboard/COrlithKeyboardDevice.h"
#include "device/keyboard/KeyboardCommandSet.h"
#include "device/keyboard/KeyboardLightStream.h"
#include "device/lighting/LightTables.h"
#include "hid/HidBackend.h"
#include "sim/SimulatedDevices.h"
#include "support/SimRequests.h"
#include "support/TempFolder.h"
#include "toolkit/OptionUI.h"
#include "toolkit/SliderUI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using testsupport::Request;
using testsupport::TempFolder;

namespace {

using Bytes = std::vector<uint8_t>;

// 126 slots of 3 bytes make a 378-byte page or frame; in 56-byte packets that is six full packets
// and a seventh of 42 bytes at offset 336.
constexpr int kSlots = 126;          // key slots of the simulated keyboard
// Painting keys selects this mode, and the keyboard's profile region then holds 20 at byte 1.
constexpr int kCustomColourMode = 20;

std::string DefaultKeyboardProfile()
{
    return std::string(QV742_TEST_SOURCE_DIR) + "/data/DefaultData/keyboard.Json";
}

// The 31 values 0 to 30 in order, which the command set takes as its light mode values.
std::vector<int> ModeValues()
{
    std::vector<int> values;
    for (int i = 0; i <= 30; ++i)
        values.push_back(i);
    return values;
}

// Waits (bounded) until done() holds; the stream runs on its own thread.
template <typename Done>
bool Eventually(Done done)
{
    // Polls every 2 ms for up to ten seconds and returns false on timeout, so a stuck stream fails
    // the assertion instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The simulated keyboard on the channel of a keyboard device without a page, with a profile made
// from the product's default profile in a fresh folder.
class KeyboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before plugging, so every open in Prepare and Attach reaches the simulated products;
        // TearDown clears it again.
        HidBackend::SetCurrent(devices.Bus());
        devices.SetLatencyMs(0);
        devices.PlugList("keyboard,keyboard-receiver");
        Prepare(device);
    }

    // A keyboard device on the test's profile file, as the program makes one at start.
    void Prepare(COrlithKeyboardDevice& keyboard)
    {
        // The channel's waits become no-ops, so exchanges with the zero-latency simulation run at
        // once.
        keyboard.Channel().SetSleepFunction([](int) {});
        keyboard.SetCounts(KeyboardKeyMap::kKeyCount, KeyboardKeyMap::kKeyCount);
        keyboard.SetLightingThreadEnabled(false);
        CKeyboardProfiledata& profile = keyboard.Profile();
        profile.SetDefaultProfilePath(DefaultKeyboardProfile());
        // Every device in a test uses this same file, so what SaveProfile writes is what a
        // restarted device loads.
        profile.SetProfilePath(folder / "profile.json");
        profile.LoadProfile(folder / "profile.json");
        profile.GetLightInfo();
        keyboard.Commands().SetDeviceFolder(folder.Path());
        keyboard.Commands().SetLightModeValues(ModeValues());
    }

    void TearDown() override { HidBackend::SetCurrent(nullptr); }

    void Attach(bool receiver) { Attach(device, receiver); }
    void Attach(COrlithKeyboardDevice& keyboard, bool receiver)
    {
        DeviceChannel& channel = keyboard.Channel();
        // Both interfaces close first, so moving between cable and receiver leaves only the chosen
        // one open.
        channel.WiredDevice().Close();
        channel.ReceiverDevice().Close();
        SimProduct& product = receiver ? devices.KeyboardProducts().Receiver() : devices.KeyboardProducts().Wired();
        HidDevice& hid = receiver ? channel.ReceiverDevice() : channel.WiredDevice();
        ASSERT_TRUE(hid.Open(product.CommandPath(), true, true, true, false));
        channel.SetOpen(true);
        // Mode 2 is used for the receiver and mode 1 for the cable.
        channel.SetMode(receiver ? 2 : 1);
        ASSERT_EQ(keyboard.Commands().ReadDeviceData(), kChannelOk);
        // The reads made by ReadDeviceData are dropped, so Requests and Count see only what
        // follows.
        Firmware().ClearRequests();
    }

    KeyboardCommandSet& Commands() { return device.Commands(); }
    SimFirmware& Firmware() { return devices.KeyboardProducts().Firmware(); }
    std::vector<Request> Requests() { return testsupport::RequestsWithoutLinkTests(Firmware()); }
    // Counts logged requests with this code; link tests are already filtered out by Requests.
    int Count(int code)
    {
        int count = 0;
        for (const Request& r : Requests())
            count += r.code == code;
        return count;
    }

    void SetMode(int mode)
    {
        // Copies the current light settings and changes only the selected mode before handing them
        // back.
        LightInfo light = device.Profile().GetLightInfo();
        light.selectItem = static_cast<uint8_t>(mode);
        device.SetLightSettings(light);
    }

    TempFolder folder;
    SimulatedDevices devices;
    COrlithKeyboardDevice device;
};

TEST_F(KeyboardTest, KeysAreFoundByFactoryCodeAndLitThroughTheLightIndexBlock)
{
    // Esc's code 20 00 29 moves from slot 0 to slot 5 (whose light is 12); F1's code leaves.
    Bytes keys = Firmware().Region(SimRegion::KeyBlock);
    Bytes lights = Firmware().Region(SimRegion::LightIndexBlock);
    const Bytes esc(keys.begin(), keys.begin() + 3);
    // Each slot takes 3 bytes, so slot 5 starts at byte 15 and slot 1 at byte 3.
    std::copy(keys.begin() + 15, keys.begin() + 18, keys.begin()); // slot 0 takes slot 5's code
    std::copy(esc.begin(), esc.end(), keys.begin() + 15);          // slot 5 takes Esc
    keys[3] = 0x20, keys[4] = 0x00, keys[5] = 0x77;                 // F1 (key 1, slot 1) is gone
    // The light index block holds one byte per slot; slot 5's light becomes 12, which Esc then
    // inherits.
    lights[5] = 12;
    ASSERT_TRUE(Firmware().RestoreRegion(SimRegion::KeyBlock, keys));
    ASSERT_TRUE(Firmware().RestoreRegion(SimRegion::LightIndexBlock, lights));
    Attach(false);

    const KeyboardKeyMap& map = Commands().KeyMap();
    EXPECT_EQ(map.SlotOf(0), 5);
    EXPECT_EQ(map.LightOf(0), 12);
    EXPECT_EQ(map.SlotOf(1), KeyboardKeyMap::kNone);
    EXPECT_EQ(map.LightOf(1), KeyboardKeyMap::kNone);
    EXPECT_EQ(map.SlotOf(18), map.SlotOf(104)) << "every empty position maps to the first empty slot";
    EXPECT_EQ(map.LightOf(18), KeyboardKeyMap::kNone);

    // The absent key is never written: its new function reaches no slot.
    std::vector<KeyAssignment> assignments = device.Profile().GetKeyList();
    // Key 1 has no slot any more, so its new function must not land anywhere, while Esc's goes to
    // slot 5.
    assignments[1].current.function = {0x20, 0x00, 0x3B};
    assignments[0].current.function = {0x20, 0x00, 0x04};
    ASSERT_EQ(Commands().WriteKeyAssignments(0, assignments), kChannelOk);
    const Bytes written = Firmware().KeyBlock();
    EXPECT_EQ(Bytes(written.begin() + 15, written.begin() + 18), (Bytes{0x20, 0x00, 0x04}));
    // Slot 1 still holds the code 20 00 77 that the test planted, so nothing was written to it.
    EXPECT_EQ(Bytes(written.begin() + 3, written.begin() + 6), (Bytes{0x20, 0x00, 0x77}));

    // ... and never lit: a frame with every key white lights light 12 for Esc, nothing for F1.
    std::vector<KeyboardKeyMap::Rgb> colours(KeyboardKeyMap::kKeyCount, {255, 255, 255, 255});
    const Bytes frame = map.LightFrame(colours, kSlots);
    // Light 12's red byte sits at offset 36 of the frame, three bytes per light.
    EXPECT_EQ(frame[12 * 3], 254);
    EXPECT_EQ(frame[1 * 3], 0) << "slot 1's light belongs to no key any more";
}

TEST_F(KeyboardTest, AKeyGivenAnotherKeysCodeStaysInItsOwnSlotAfterARestart)
{
    // Positions in the profile's key list: Esc is 0 and A is 64.
    constexpr int kEsc = 0, kA = 64;
    Attach(false);
    const uint8_t escSlot = Commands().KeyMap().SlotOf(kEsc);
    const uint8_t aSlot = Commands().KeyMap().SlotOf(kA);
    const uint8_t escLight = Commands().KeyMap().LightOf(kEsc);
    std::vector<KeyAssignment> keys = device.Profile().GetKeyList();
    keys[kEsc].current.function = {0x20, 0x00, 0x04}; // Esc types "a"
    device.SetKeyAssignments(keys);
    ASSERT_EQ(Commands().WriteKeyAssignments(0, keys), kChannelOk);
    // Saving keeps the slots found in this run, which lets the restarted device tell the two
    // copies of A's code apart.
    device.SaveProfile();

    // The program starts again: the keyboard's block now holds A's code twice.
    COrlithKeyboardDevice restarted;
    Prepare(restarted);
    // Attaching reads the keyboard's key block again, now holding 20 00 04 in both Esc's and A's
    // slots.
    Attach(restarted, false);
    const KeyboardKeyMap& map = restarted.Commands().KeyMap();
    EXPECT_EQ(map.SlotOf(kEsc), escSlot);
    EXPECT_EQ(map.SlotOf(kA), aSlot);
    EXPECT_EQ(map.LightOf(kEsc), escLight);

    keys[kEsc].current.function = {0x20, 0x00, 0x29}; // Esc back to Esc
    ASSERT_EQ(restarted.Commands().WriteKeyAssignments(0, keys), kChannelOk);
    const Bytes written = Firmware().KeyBlock();
    EXPECT_EQ(Bytes(written.begin() + escSlot * 3, written.begin() + escSlot * 3 + 3), (Bytes{0x20, 0x00, 0x29}));
    EXPECT_EQ(Bytes(written.begin() + aSlot * 3, written.begin() + aSlot * 3 + 3), (Bytes{0x20, 0x00, 0x04}));

    // Slots kept for a keyboard with another slot count are not taken.
    EXPECT_TRUE(restarted.Profile().GetKeySlots(kSlots + 1).empty());
    EXPECT_EQ(restarted.Profile().GetKeySlots(kSlots).size(), 170u);
}

TEST_F(KeyboardTest, HostDrivenModeIsWrittenAs254AndReadingItBackKeepsTheHostMode)
{
    Attach(false);
    SetMode(29);
    // Mode 29 goes to the keyboard as byte 254 at offset 1 of its profile region.
    ASSERT_EQ(device.WriteProfileRecord(0, 0), kChannelOk);
    EXPECT_EQ(Firmware().ProfileRegion()[1], 254);

    SetMode(30);
    // A negative result means the read failed.
    ASSERT_GT(Commands().ReadProfileRecord(), -1);
    EXPECT_EQ(device.Profile().GetLightInfo().selectItem, 30) << "254 names no mode of its own";

    // A real mode number read from the keyboard replaces the selected mode, unlike 254 above.
    Firmware().WriteProfileRegion(1, {7});
    Commands().ReadProfileRecord();
    EXPECT_EQ(device.Profile().GetLightInfo().selectItem, 7);
}

TEST_F(KeyboardTest, PaintedKeysReachTheKeyboardAsItsCustomColourPage)
{
    Attach(false);
    device.SetPaintColour(0x10E0F0);
    device.PaintKeys({0, 64}); // Esc and A

    EXPECT_EQ(device.Profile().GetLightInfo().selectItem, kCustomColourMode);
    // The record (mode 20) and page 0 of 126 x 3 bytes in 56-byte packets at offset 0, under
    // configuration mode.
    const std::vector<Request> pages = [&] {
        // Keeps only the 0x0B page writes, in the order they were sent.
        std::vector<Request> found;
        for (const Request& r : Requests())
            if (r.code == 0x0B)
                found.push_back(r);
        return found;
    }();
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_EQ(pages.front(), (Request{0x0B, 56, 0}));
    // The last packet carries the remaining 378 - 336 = 42 bytes at offset 336.
    EXPECT_EQ(pages.back(), (Request{0x0B, kSlots * 3 - 6 * 56, 6 * 56}));
    EXPECT_EQ(Firmware().ProfileRegion()[1], kCustomColourMode);
    const Bytes region = Firmware().IndexedRegion();
    const int escLight = Commands().KeyMap().LightOf(0);
    const int aLight = Commands().KeyMap().LightOf(64);
    EXPECT_EQ(Bytes(region.begin() + escLight * 3, region.begin() + escLight * 3 + 3), (Bytes{0x10, 0xE0, 0xF0}));
    EXPECT_EQ(Bytes(region.begin() + aLight * 3, region.begin() + aLight * 3 + 3), (Bytes{0x10, 0xE0, 0xF0}));

    // Reading the page back takes the keyboard's colours of the keys with a light.
    Bytes changed = region;
    // Esc's red byte is changed only on the keyboard, so the read must take it from there into
    // custom colour 0.
    changed[escLight * 3] = 0x44;
    ASSERT_TRUE(Firmware().RestoreRegion(SimRegion::IndexedRegion, changed));
    ASSERT_EQ(Commands().ReadCustomColours(0), kChannelOk);
    EXPECT_EQ(device.Profile().GetCustomLightColors(0, 170)[0].red, 0x44);
    // Pages 0 to 4 exist; page 5 is refused.
    EXPECT_EQ(Commands().ReadCustomColours(5), kChannelFailed) << "five pages only";

    // The profile file keeps them for the next run.
    CKeyboardProfiledata stored;
    // A separate profile object on the same file shows that the colours were saved, with the
    // device's brightness as the fourth field.
    stored.SetDefaultProfilePath(DefaultKeyboardProfile());
    stored.LoadProfile(folder / "profile.json");
    EXPECT_EQ(stored.GetCustomLightColors(0, 170)[64], (LightColor{0x10, 0xE0, 0xF0, device.Profile().GetLightInfo().brightness}));
}

TEST_F(KeyboardTest, RepeatSettingsStayInTheProfileWhileFlagsGoToTheKeyboard)
{
    Attach(false);
    CSliderUI slider;
    slider.SetName("repeat_rate_slider");
    slider.SetMaxValue(31);
    slider.SetValue(9);
    TNotifyUI moved;
    moved.pSender = &slider;
    moved.sType = "valuechanged";
    // The slider's value is kept in the profile's keyboard system settings without a request to
    // the keyboard.
    device.OnPageNotify(moved);
    EXPECT_EQ(device.Profile().GetKeyboardSystem().values[KeyboardSystemSettings::RepeatRate], 9);
    EXPECT_TRUE(Requests().empty()) << "the repeat rate is no device setting";

    COptionUI lock;
    lock.SetName("winlockflag_option");
    lock.Selected(true, false);
    TNotifyUI locked;
    locked.pSender = &lock;
    locked.sType = "selectchanged";
    device.OnPageNotify(locked);
    // The Windows-lock option is written straight into byte 21 of the keyboard's profile region.
    EXPECT_EQ(Firmware().ProfileRegion()[21], 1);
}

TEST(KeyboardLightStream, OneFrameIsInFlightAndANewerFrameReplacesAWaitingOne)
{
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    int started = 0;
    std::vector<Bytes> sent;
    // The sender counts its start, then blocks until released, so frame 1 stays in flight while
    // later frames arrive.
    KeyboardLightStream stream([&](const Bytes& frame) {
        std::unique_lock guard(lock);
        ++started;
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
        sent.push_back(frame);
        return 1;
    });
    stream.Submit({1});
    {
        std::unique_lock guard(lock);
        // Waits until frame 1 is inside the sender, so frames 2 to 5 all find one in flight.
        changed.wait(guard, [&] { return started == 1; });
    }
    // Each new frame replaces the waiting one: 3 replaces 2, 4 replaces 3, and 5 replaces 4, which
    // gives three replacements and leaves only 5 to send.
    for (uint8_t f = 2; f <= 5; ++f)
        stream.Submit({f});
    {
        std::lock_guard guard(lock);
        release = true;
        changed.notify_all();
    }
    // Stopping before both frames are sent could end the stream with frame 5 unsent.
    ASSERT_TRUE(Eventually([&] { return stream.FramesSent() == 2; }));
    stream.Stop();
    EXPECT_EQ(sent, (std::vector<Bytes>{{1}, {5}}));
    EXPECT_EQ(stream.FramesReplaced(), 3u);
    EXPECT_EQ(stream.MostInFlight(), 1);
}

TEST_F(KeyboardTest, HostDrivenLightsStreamOverTheCableOnlyAndStopWithTheDevice)
{
    Attach(false);
    SetMode(29);
    // A brightness of 128 gives about half of each channel on the keyboard: 200, 100, 50 become
    // 100, 50, 25.
    device.SetLightColour(0, lighting::PackLight({200, 100, 50}, 128));
    ASSERT_TRUE(device.PaintLightPreview());
    ASSERT_TRUE(Eventually([&] { return Count(0x12) == 7; })) << "one frame of 126 x 3 bytes";
    const Bytes stream = Firmware().LightStream();
    const int light = Commands().KeyMap().LightOf(0);
    EXPECT_EQ(Bytes(stream.begin() + light * 3, stream.begin() + light * 3 + 3), (Bytes{100, 50, 25}));
    EXPECT_EQ(device.Stream().MostInFlight(), 1);

    // An unchanged picture sends nothing more.
    device.PaintLightPreview();
    // Leaves the stream thread time to send, if it were going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count(0x12), 7);

    // Through the receiver nothing streams.
    Attach(true);
    device.SetLightColour(0, lighting::PackLight({1, 2, 3}, 255));
    device.PaintLightPreview();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count(0x12), 0);

    // Gone: nothing more either.
    Attach(false);
    // Attach cleared the log first, so any 0x12 request counted here would come after the detach.
    device.DetachCommandInterface();
    device.SetLightColour(0, lighting::PackLight({9, 9, 9}, 255));
    device.PaintLightPreview();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count(0x12), 0);
}

TEST_F(KeyboardTest, AnotherProgramHoldingTheLightsStopsTheStreamAndGivingThemBackHandsThemToTheHost)
{
    Attach(false);
    SetMode(30);
    // With the lights handed away, painting in mode 30 sends no frames.
    device.SetHostLightingControl(false);
    device.SetLightColour(0, lighting::PackLight({200, 100, 50}, 255));
    device.PaintLightPreview();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count(0x12), 0) << "the other program drives the keys";

    device.SetHostLightingControl(true);
    // Taking the lights back is announced once with request 0x1C, and frames stream again.
    EXPECT_EQ(Count(0x1C), 1);
    ASSERT_TRUE(device.PaintLightPreview());
    EXPECT_TRUE(Eventually([&] { return Count(0x12) == 7; }));
    device.SetHostLightingControl(true);
    EXPECT_EQ(Count(0x1C), 1) << "only a change of hands is announced";
}

} // namespace
