/*
 * Runs the mouse command set against a simulated mouse and receiver over a real device channel,
 * checking the exact requests sent, the bytes the simulated firmware ends up holding, and the host
 * callbacks. Each fixture builds a profile from the product's default file in a temporary folder
 * and opens the wired command path. A parameterised subclass can switch to the receiver, so packet
 * splitting can be compared for both links. The simulated firmware stands in for the device: tests
 * edit its information block, profile region, key block and fault schedule, then clear its request
 * log before the call under test.
 */
#include "channel/DeviceChannel.h"
#include "device/mouse/MouseCommandSet.h"
#include "macro/MacroFile.h"
#include "macro/MacroLibrary.h"
#include "profile/CMouseProfiledata.h"
#include "profile/JsonFile.h"
#include "sim/SimulatedDevices.h"
#include "support/SimRequests.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testsupport::TempFolder;

namespace {

using Bytes = std::vector<uint8_t>;

// Each stage takes 9 bytes, and its slider index is a little-endian word at bytes 2 and 3 of those
// 9. Stage 3 starts at 14 + 27 = 41, so its index is at 43 and 44.
constexpr int kStageBytes = 14;   // stage i starts at 14 + 9i in the settings record
// A wired write splits the 86 bytes as 56 + 30; the receiver splits them as 24 + 24 + 24 + 14.
// Records for different profiles sit 128 bytes apart in the profile region.
constexpr int kRecordLength = 86;

std::string DefaultDataFile(const std::string& name)
{
    // Reads the default files from the source tree, so the fixture starts from the product's own
    // default profile and shooting patterns.
    return std::string(QV742_TEST_SOURCE_DIR) + "/data/DefaultData/" + name;
}

using testsupport::Request;

// The window messages and page steps the command set asks for, in order.
class RecordingHost : public MouseCommandHost {
public:
    // Each callback appends one text line, so a test can compare the whole sequence at once, for
    // example {"init 1", "firmware 8868 259"}.
    void OnInitialisationChecked(bool initialised) override { calls.push_back(initialised ? "init 1" : "init 0"); }
    void OnFirmwareVersion(uint16_t productId, uint16_t version) override
    {
        calls.push_back("firmware " + std::to_string(productId) + " " + std::to_string(version));
    }
    void LoadProfile() override { calls.push_back("LoadProfile"); }
    void RefreshPage() override { calls.push_back("RefreshPage"); }
    void StartLighting() override { calls.push_back("StartLighting"); }

    // Tests clear this between steps that each check their own sequence.
    std::vector<std::string> calls;
};

// The simulated mouse (no latency, no pauses) on a channel, a profile made from the product's
// default profile in a fresh data folder, and the command set between them.
class MouseCommandSetTest : public testing::Test {
protected:
    // Zero latency and a sleep function that does nothing keep the channel from waiting. The
    // profile is loaded before the command set is wired up, so every command sees the default
    // profile's values. The fixture ends on the wired link.
    void SetUp() override
    {
        devices.SetLatencyMs(0);
        devices.PlugList("mouse,receiver");
        channel.SetSleepFunction([](int) {});
        // The default path is set before the load, so loading in a fresh folder builds the profile
        // from the product's default.
        profile.SetDefaultProfilePath(DefaultDataFile("mouse.Json"));
        profile.SetProfilePath(ProfilePath());
        profile.LoadProfile(ProfilePath());
        commands.SetHost(&host);
        commands.SetDeviceFolder(folder.Path());
        // With values 0..11, light mode value i is found at position i. A test that needs another
        // mapping replaces this list.
        commands.SetLightModeValues({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        // Collects the command set's log lines so tests can compare their exact text.
        commands.SetLogSink([this](const std::string& line) { log.push_back(line); });
        UseWired();
    }

    void UseWired()
    {
        // The wired command path is opened, and mode 1 selects the wired link. ASSERT_TRUE inside
        // a helper returns only from the helper.
        ASSERT_TRUE(channel.WiredDevice().Open(devices.Mouse().Wired().CommandPath(), true, true, true, false));
        channel.SetOpen(true);
        channel.SetMode(1);
    }

    void UseReceiver()
    {
        // The wired handle is closed first, so only the receiver carries commands afterwards.
        // Calling this again reopens the receiver, which one macro step relies on to count as a
        // new connection.
        channel.WiredDevice().Close();
        ASSERT_TRUE(channel.ReceiverDevice().Open(devices.Mouse().Receiver().CommandPath(), true, true, true, false));
        channel.SetOpen(true);
        channel.SetMode(2);
    }

    std::string ProfilePath() const { return folder / "profile.json"; }
    SimFirmware& Firmware() { return devices.Mouse().Firmware(); }

    // Every request since the last ClearRequests, without the receiver's link tests.
    std::vector<Request> Requests() { return testsupport::RequestsWithoutLinkTests(Firmware()); }

    // Scans the filtered request log, so link tests on the receiver never count as a match.
    bool Sent(int code)
    {
        for (const Request& r : Requests()) {
            if (r.code == code)
                return true;
        }
        return false;
    }

    // Rewrites the whole information block with one byte changed. The command set sees the change
    // only on its next ReadDeviceData.
    void SetInfoByte(int index, uint8_t value)
    {
        Bytes info = Firmware().InfoBlock();
        info[index] = value;
        Firmware().SetInfoBlock(info);
    }

    // A macro of count key steps at the next position of "macro.config"; its file is written
    // directly, so it may hold more steps than the editor saves.
    void AddMacro(MacroLibrary& macros, int count, uint8_t firstUsage = 0x04)
    {
        // Each event is a key press when i is even and a release when i is odd, with usages
        // counting up from firstUsage and delays of 10 + i ms. Two steps from 0x14 upload as 10 ms
        // 0x8A 0x14, then 11 ms 0x0A 0x15.
        std::string name;
        ASSERT_EQ(macros.NewMacro(name), kMacroDone);
        std::vector<MacroEvent> events;
        for (int i = 0; i < count; ++i)
            events.push_back({MacroEventType::Key, static_cast<uint8_t>(firstUsage + i), i % 2 == 0, static_cast<uint16_t>(10 + i)});
        // NewMacro has just appended the entry, so the last index names the new macro.
        const int index = static_cast<int>(macros.Entries().size()) - 1;
        const Json::Value document = MacroFile::Document(name, macros.Entries()[index].guid, events);
        ASSERT_EQ(JsonFile().WriteJsonDocument(macros.MacroFilePath(index), document), 0);
    }

    TempFolder folder;
    SimulatedDevices devices;
    // Members are built in declaration order, so devices exist before the channel uses their bus,
    // and the channel and profile exist before the command set takes them.
    DeviceChannel channel{devices.Bus()};
    CMouseProfiledata profile;
    MouseCommandSet commands{channel, profile};
    RecordingHost host;
    std::vector<std::string> log;
};

// The same tests through the cable and through the receiver.
class MouseConnectionTest : public MouseCommandSetTest, public testing::WithParamInterface<bool> {
protected:
    // The base setup always opens the wired link first. The request log is cleared after any
    // switch to the receiver, so opening traffic is never counted.
    void SetUp() override
    {
        MouseCommandSetTest::SetUp();
        if (GetParam())
            UseReceiver();
        Firmware().ClearRequests();
    }
    bool ThroughReceiver() const { return GetParam(); }
};

// Names the two instances Wired and Receiver instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(WiredAndReceiver, MouseConnectionTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Receiver" : "Wired"; });

TEST_P(MouseConnectionTest, StageChangeGoesOutAsOneBracketedRecord)
{
    // The page's "DPI_slider_3" moved to index 100: 5050 DPI on this sensor.
    const int index = 100;
    // Index 100 maps to 5050 DPI on the default sensor.
    EXPECT_EQ(commands.Sensor().IndexToDpi(index), 5050);
    std::vector<DpiStage> stages = profile.GetDpiStages();
    // StoreIndex puts the slider index itself into the stage, as the check on dpiX = 100 below
    // shows.
    commands.Sensor().StoreIndex(stages[3], index);
    profile.SetDpiStages(stages);
    ASSERT_EQ(profile.SaveProfile(), 0);

    // The write is bracketed by 0x01 and 0x02, and its record packets use code 0x06.
    ASSERT_EQ(commands.WriteProfileRecord(0, 0), kChannelOk);

    // Each Request is code, length, offset. Both splits cover offsets 0..85, for example 24 + 24 +
    // 24 + 14 = 86 through the receiver.
    const std::vector<Request> expected =
        ThroughReceiver()
            ? std::vector<Request>{{0x01, 0, 0}, {0x06, 24, 0}, {0x06, 24, 24}, {0x06, 24, 48}, {0x06, 14, 72}, {0x02, 0, 0}}
            : std::vector<Request>{{0x01, 0, 0}, {0x06, 56, 0}, {0x06, 30, 56}, {0x02, 0, 0}};
    EXPECT_EQ(Requests(), expected);
    const Bytes region = Firmware().ProfileRegion();
    const MouseSettingsRecord record = commands.RecordCopy();
    EXPECT_EQ(Bytes(region.begin(), region.begin() + kRecordLength), Bytes(record.Bytes(), record.Bytes() + kRecordLength));
    // 14 + 3 * 9 = 41, so the index word is at bytes 43 and 44.
    const int stage3 = kStageBytes + 3 * 9;
    EXPECT_EQ(region[stage3 + 2] | region[stage3 + 3] << 8, index);
    EXPECT_EQ(region[kStageBytes + 2], 7) << "stage 0 as the default profile has it";

    // A fresh profile object reads the file from disk, showing the write saved the profile before
    // sending.
    CMouseProfiledata stored;
    stored.LoadProfile(ProfilePath());
    EXPECT_EQ(int{stored.GetDpiStages().at(3).dpiX}, index) << "the profile file was stored first";
}

TEST_P(MouseConnectionTest, DeviceDataReadsElevenKeySlotsAndReportsTheDevice)
{
    // The read covers the information block, the key block and the sensor rule together.
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);

    std::vector<Request> keyReads;
    for (const Request& r : Requests()) {
        if (r.code == kCmdReadKeyBlock)
            keyReads.push_back(r);
    }
    // 11 button slots of 3 bytes make 33 bytes. That fits in one wired packet but needs 24 + 9
    // through the receiver.
    const std::vector<Request> expected = ThroughReceiver() ? std::vector<Request>{{0x07, 24, 0}, {0x07, 9, 24}}
                                                            : std::vector<Request>{{0x07, 33, 0}};
    EXPECT_EQ(keyReads, expected) << "33 bytes in one wired or two receiver packets";
    const Bytes region = Firmware().KeyBlock();
    EXPECT_EQ(commands.KeyBlock(), Bytes(region.begin(), region.begin() + 33));
    // SlotOf maps a button to the slot holding its factory code. Here every slot still holds its
    // own code.
    for (int button = 0; button < MouseButtonMap::kButtonCount; ++button)
        EXPECT_EQ(commands.ButtonMap().SlotOf(button), button) << "the simulated mouse keeps factory order";
    EXPECT_EQ(commands.Sensor().SliderRange(), (DpiSliderRange{0, 519}));

    // The firmware version goes to the window only from the wired product (0x22A4 = 8868).
    const std::vector<std::string> wired{"init 1", "firmware 8868 259"};
    EXPECT_EQ(host.calls, ThroughReceiver() ? std::vector<std::string>{"init 1"} : wired);
    EXPECT_EQ(log, std::vector<std::string>{"ReadDeviceData>WM_USB_MAINMESS_DEVICE_IS_INITUI    1"});
}

TEST_F(MouseCommandSetTest, InformationBlockCheckRepairsOnlyABlankMarkedBlock)
{
    struct Case {
        uint8_t markLow;
        uint8_t initMark;
        bool repairFails;
        bool initialised;
    };
    // Byte 0 carries the validity mark and byte 7 the initialisation mark. Only the first case,
    // with 0xAA and a mark of 0, is repaired and counted as initialised. A refused repair leaves
    // both the command's copy and the result at "not initialised".
    const Case cases[] = {
        {0xAA, 0, false, true},  // blank: marked 15, written back, read normally
        {0xAA, 0, true, false},  // blank, but the device refused the mark: the repair button can retry
        {0xAA, 3, false, false}, // something else prepared it
        {0x00, 0, false, false}, // blank but without the validity mark
    };
    // Every case resets the request log, the callbacks and the log, so each case checks only its
    // own traffic.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << int(c.markLow) << ", byte 7 = " << int(c.initMark)
                                        << (c.repairFails ? ", refused" : ""));
        SetInfoByte(0, c.markLow);
        SetInfoByte(7, c.initMark);
        Firmware().ClearRequests();
        if (c.repairFails)
            Firmware().ScheduleFault(SimFault::StatusFF, 4); // 0x01 0x03 0x02 0x01, then 0x04
        host.calls.clear();
        log.clear();

        EXPECT_EQ(commands.ReadDeviceData(), c.initialised ? kChannelOk : kChannelFailed);
        EXPECT_EQ(host.calls.at(0), c.initialised ? "init 1" : "init 0");
        EXPECT_EQ(log.at(0), std::string("ReadDeviceData>WM_USB_MAINMESS_DEVICE_IS_INITUI    ") + (c.initialised ? "1" : "0"));
        // A repaired block reads mark 15; any other case keeps the mark it was given.
        EXPECT_EQ(commands.InfoBlock().initMark, c.initialised ? 15 : c.initMark);
        // After a refused repair the firmware's byte is not checked.
        if (!c.repairFails) {
            EXPECT_EQ(Firmware().InfoBlock()[7], c.initialised ? 15 : c.initMark);
        }
        EXPECT_EQ(Sent(kCmdReadKeyBlock), c.initialised) << "the key block of an unprepared device is not read";
        const std::vector<Request> requests = Requests();
        // The repair is two bracketed 34-byte transfers, 0x03 and then 0x04. The reset test shows
        // that 0x04 writes the block back.
        const std::vector<Request> repair{{0x01, 0, 0}, {0x03, 34, 0}, {0x02, 0, 0}, {0x01, 0, 0}, {0x04, 34, 0}, {0x02, 0, 0}};
        if (c.initialised) {
            ASSERT_GE(requests.size(), repair.size());
            EXPECT_EQ(std::vector<Request>(requests.begin(), requests.begin() + 6), repair);
        }
    }
}

TEST_F(MouseCommandSetTest, ResetMarksTheLastReadBlockAndNeverAnUnreadOne)
{
    // Without a previously read block the reset sends nothing, not even link traffic, since the
    // unfiltered log is empty.
    EXPECT_EQ(commands.ResetInformationBlock(), kChannelFailed) << "no block read yet";
    EXPECT_TRUE(Firmware().Requests().empty());

    SetInfoByte(7, 3);
    // Mark 3 makes the read fail as "not initialised", but the block is still kept for a later
    // reset.
    ASSERT_EQ(commands.ReadDeviceData(), kChannelFailed);
    const Bytes before = Firmware().InfoBlock();
    Firmware().ClearRequests();
    // Reset writes the kept copy with mark 15 and does not read the block again, so only the write
    // bracket appears.
    ASSERT_EQ(commands.ResetInformationBlock(), kChannelOk);
    EXPECT_EQ(Requests(), (std::vector<Request>{{0x01, 0, 0}, {0x04, 34, 0}, {0x02, 0, 0}}));
    Bytes after = Firmware().InfoBlock();
    EXPECT_EQ(after[7], 15);
    // Restores byte 7 so the comparison shows every other byte is unchanged.
    after[7] = before[7];
    EXPECT_EQ(after, before) << "only the initialisation mark changed";
}

TEST_F(MouseCommandSetTest, NonsenseAnswersKeepTheLastGoodImages)
{
    // The images read here are the last good ones that the failed reads below must leave
    // untouched.
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);
    ASSERT_EQ(commands.ReadProfileRecord(), 0);
    const Bytes keys = commands.KeyBlock();
    const MouseSettingsRecord record = commands.RecordCopy();
    const LightInfo light = profile.GetLightInfo();

    // 200 key slots (600 bytes) and a sensor whose step of 0 makes no rule.
    SetInfoByte(5, 200);
    // Bytes 9 and 10 hold the sensor id little-endian (0x34, 0x12 gives 0x1234) and byte 11 its
    // step.
    SetInfoByte(9, 0x34);
    SetInfoByte(10, 0x12);
    SetInfoByte(11, 0);
    Firmware().ClearRequests();
    EXPECT_EQ(commands.ReadDeviceData(), kChannelFailed);
    // The whole read stops before the key block is requested.
    EXPECT_FALSE(Sent(kCmdReadKeyBlock));
    EXPECT_EQ(commands.KeyBlock(), keys);
    EXPECT_EQ(commands.ButtonMap().SlotOf(10), 10);
    // The id stays the simulated mouse's sensor, 0x3395.
    EXPECT_EQ(commands.Sensor().Id(), 0x3395);

    // An active profile past the device's eight records, one past the notice range, a failing record read.
    Firmware().WriteProfileRegion(0, {9});
    EXPECT_EQ(commands.ReadProfileRecord(), kChannelFailed);
    Firmware().WriteProfileRegion(0, {0x20});
    Firmware().ClearRequests();
    EXPECT_EQ(commands.ReadProfileRecord(), kChannelFailed);
    // Only the active profile's byte was read, so an out-of-range number stops the read before the
    // record is requested.
    EXPECT_EQ(Requests().size(), 1u) << "only the active profile was read";
    Firmware().WriteProfileRegion(0, {2});
    // Profile 2 is in range, so the record read itself is made to fail.
    Firmware().ScheduleFault(SimFault::StatusFE, 1);
    EXPECT_EQ(commands.ReadProfileRecord(), kChannelFailed);

    const MouseSettingsRecord kept = commands.RecordCopy();
    // All three failures leave the record copy and the light selection as they were after the
    // first good read.
    EXPECT_EQ(Bytes(kept.Bytes(), kept.Bytes() + kRecordLength), Bytes(record.Bytes(), record.Bytes() + kRecordLength));
    EXPECT_EQ(profile.GetLightInfo().selectItem, light.selectItem);
}

TEST_F(MouseCommandSetTest, AnUnusableSensorKeepsTheLastValuesButLaysOutStagesAsItsOwn)
{
    // Sensor 0x8925 gives the usable rule that stays in force afterwards.
    SetInfoByte(9, 0x25);
    SetInfoByte(10, 0x89);
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);
    // Another mouse whose sensor 0x1234 has a step of 0: no rule of its own.
    SetInfoByte(9, 0x34);
    SetInfoByte(10, 0x12);
    SetInfoByte(11, 0);
    // With sane slot counts, an unusable sensor does not fail the read, unlike the case above.
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);
    // Index 120 gives 7100 under 0x8925's rule.
    EXPECT_EQ(commands.Sensor().IndexToDpi(120), 7100) << "values by the last usable rule";
    DpiStage stage;
    commands.Sensor().StoreIndex(stage, 300);
    // The stage's raw bytes show the layout. With sensor 0x1234, 300 is stored as low byte 0x2C at
    // 2 and high byte 0x01 at 3.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&stage);
    EXPECT_EQ(bytes[2], 300 & 0xFF) << "only sensor 0x8925 repeats one byte";
    EXPECT_EQ(bytes[3], 300 >> 8);
}

TEST_F(MouseCommandSetTest, RefusedRecordWriteEndsWithTheChannelCodeAndKeepsTheCopy)
{
    ASSERT_EQ(commands.ReadProfileRecord(), 0);
    const MouseSettingsRecord before = commands.RecordCopy();
    profile.SetActiveStage(6);
    // Wired, the second record packet is the 30 bytes at offset 56.
    Firmware().ScheduleFault(SimFault::StatusFE, 2); // the second record packet
    EXPECT_EQ(commands.WriteProfileRecord(0, 0), kChannelStatusFE);
    // The last logged request is the refused packet, so nothing is sent after it.
    EXPECT_EQ(Requests().back(), (Request{0x06, 30, 56})) << "stops at the refused packet";
    // The copy keeps its old current stage even though the profile now says stage 6.
    EXPECT_EQ(commands.RecordCopy().currentStage, before.currentStage);
}

TEST_F(MouseCommandSetTest, ButtonWithoutItsFactoryCodeHasNoSlotAndIsNeverWritten)
{
    // Slot 3 holds key 'A' where the forward button's code 10 10 00 was.
    const Bytes region = Firmware().KeyBlock();
    // Slot k occupies bytes 3k..3k+2, so slot 3 is bytes 9..11.
    Bytes block(region.begin(), region.begin() + 33);
    block[9] = 0x20;
    block[10] = 0x00;
    block[11] = 0x04;
    // The block length is set before writing straight through the channel, around the command set.
    ASSERT_EQ(channel.SetBlockLength(33), kChannelOk);
    ASSERT_EQ(channel.WriteKeyBlock(0, block.data()), kChannelOk);
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);
    // Slot 3 no longer holds the forward button's factory code, so that button has no slot.
    EXPECT_EQ(commands.ButtonMap().SlotOf(3), MouseButtonMap::kNoSlot);

    std::vector<KeyAssignment> keys = profile.GetKeyList();
    // A packed function goes out high byte first: 0x100200 becomes 10 02 00 in slot 0.
    keys[0].current.function = KeyFunction::FromPacked(0x100200); // left button acts as right
    keys[3].current.function = KeyFunction::FromPacked(0x100100);
    ASSERT_EQ(commands.WriteKeyAssignments(0, keys), kChannelOk);
    const Bytes written = Firmware().KeyBlock();
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 3), (Bytes{0x10, 0x02, 0x00}));
    // Button 3's new function is not written, so slot 3 keeps the bytes placed there above.
    EXPECT_EQ(Bytes(written.begin() + 9, written.begin() + 12), (Bytes{0x20, 0x00, 0x04}));
    // The command set accepts only page 0 here and refuses page 1.
    EXPECT_EQ(commands.WriteKeyAssignments(1, keys), kChannelBadPage);
}

TEST_F(MouseCommandSetTest, RecordReadTakesTheDeviceFieldsAndKeepsTheHostStages)
{
    const Bytes region = Firmware().ProfileRegion();
    // Profile 2's record starts at 2 * 128 = 256 in the region.
    Bytes record(region.begin() + 2 * 128, region.begin() + 2 * 128 + kRecordLength);
    record[1] = 5;        // lighting mode, found at position 1 of the mode values below
    record[3] = 1;        // speed 3
    record[4] = 1;        // direction: not taken
    record[11] = 2;       // report rate
    record[12] = 4;       // current stage
    record[kStageBytes + 2] = 99; // stage 0 index: not taken
    record[77] = 3;
    record[80] = 30;
    record[81] = 4;       // debounce
    record[82] = 1;       // lift-off: not taken
    record[84] = 1;       // ripple
    Firmware().WriteProfileRegion(2 * 128, record);
    Firmware().WriteProfileRegion(0, {2});
    // Mode value 5 is at position 1 of {6, 5, 4}, so the light selection read back is 1.
    commands.SetLightModeValues({6, 5, 4});
    const std::vector<DpiStage> stages = profile.GetDpiStages();

    // On success the read returns the profile number, 2 here, and saves the results to the profile
    // file.
    ASSERT_EQ(commands.ReadProfileRecord(), 2);

    CMouseProfiledata stored;
    stored.LoadProfile(ProfilePath());
    const LightInfo light = stored.GetLightInfo();
    EXPECT_EQ(light.selectItem, 1);
    EXPECT_EQ(light.speed, 3);
    EXPECT_EQ(light.direction, 1) << "the default profile's direction";
    const MouseSystemSettings system = stored.GetMouseSystem();
    EXPECT_EQ(system.words[MouseSystemSettings::ReportRate], 2);
    EXPECT_EQ(system.words[MouseSystemSettings::BleSleep1], 3);
    EXPECT_EQ(system.words[MouseSystemSettings::DeviceSleep2], 30);
    EXPECT_EQ(system.words[MouseSystemSettings::KeyDebounceTime], 4);
    EXPECT_EQ(system.words[MouseSystemSettings::Ripple], 1);
    EXPECT_EQ(system.words[MouseSystemSettings::SilentAltitude], 0);
    // The stage list is unchanged because the record's stage bytes are not taken.
    EXPECT_EQ(stored.GetDpiStages(), stages);
    // The current stage is taken, from record byte 12.
    EXPECT_EQ(stored.GetActiveStage(), 4);
    EXPECT_EQ(commands.RecordCopy().profile, 2);
}

TEST_F(MouseCommandSetTest, RecordWriteCarriesEveryHostSettingInItsByte)
{
    LightInfo light = profile.GetLightInfo();
    // Position 12 is not among the light mode values.
    light.selectItem = 12; // a custom effect: the device gets mode 0
    light.speed = 1;
    light.direction = 1;
    profile.SetLightInfo(light);
    MouseSystemSettings system;
    // Word w gets 100 + w, so each record byte shows which word it came from. For example, byte 82
    // = 106 comes from word 6.
    for (int word = 0; word < MouseSystemSettings::Count; ++word)
        system.words[word] = static_cast<uint16_t>(100 + word);
    system.words[MouseSystemSettings::ReportRate] = 3;
    profile.SetMouseSystem(system);
    // The active stage goes to record byte 12.
    profile.SetActiveStage(5);

    ASSERT_EQ(commands.WriteProfileRecord(0, 0), kChannelOk);
    const Bytes region = Firmware().ProfileRegion();
    // Byte 11 carries the report rate and bytes 77..84 carry system words 10..14 then 6..8. Speed
    // 1 becomes 3 at byte 3, matching the read test, where byte 3 = 1 came back as speed 3.
    const std::pair<int, int> bytes[] = {
        {0, 0}, {1, 0}, {2, 4}, {3, 3}, {4, 1}, {5, 1}, {6, 0}, {7, 200}, {8, 255}, {11, 3}, {12, 5},
        {77, 110}, {78, 111}, {79, 112}, {80, 113}, {81, 114}, {82, 106}, {83, 107}, {84, 108}, {85, 0},
    };
    for (const auto& [index, value] : bytes)
        EXPECT_EQ(region[index], value) << "record byte " << index;
}

TEST_F(MouseCommandSetTest, StagesBeyondTheProfileListGoAsZero)
{
    const std::vector<DpiStage> stages = profile.GetDpiStages();
    // A profile object that never held more than three stages.
    CMouseProfiledata three;
    // A profile object given only three stages, with no file loaded.
    three.SetDpiStages({stages[0], stages[1], stages[2]});
    // This second command set shares the channel, so it writes to the same simulated device.
    MouseCommandSet shortCommands(channel, three);
    ASSERT_EQ(shortCommands.WriteProfileRecord(0, 0), kChannelOk);
    const Bytes region = Firmware().ProfileRegion();
    EXPECT_EQ(region[kStageBytes + 2 * 9 + 2], 31) << "stage 2 index";
    // Stage slots run from 14 to 77, that is seven of 9 bytes. The four missing stages fill 36
    // bytes with zeros.
    EXPECT_EQ(Bytes(region.begin() + kStageBytes + 3 * 9, region.begin() + 77), Bytes(4 * 9, 0));
}

TEST_F(MouseCommandSetTest, NoticeMakesProfileThreeActiveAndStageTwoCurrent)
{
    HidDevice notices(devices.Bus());
    // Notices come from a separate notification path, read here directly and handed to the command
    // set.
    ASSERT_TRUE(notices.Open(devices.Mouse().Wired().NotificationPath(), true, true, true, false));
    devices.Mouse().SelectProfile(3);
    devices.Mouse().SelectDpiStage(2);
    std::vector<MouseNoticeEffect> effects;
    for (int i = 0; i < 2; ++i) {
        size_t got = 0;
        ASSERT_TRUE(notices.ReadInputReport(notices.InputReportBuffer(), notices.InputReportLength(), got, 1000));
        const uint8_t* report = notices.InputReportBuffer();
        // The notice code is the little-endian word at report bytes 1 and 2.
        effects.push_back(commands.OnDeviceNotice(static_cast<uint16_t>(report[1] | report[2] << 8)));
    }
    // The expectations show code 0x10P0 setting profile P with no stage, and code 0x11SP setting
    // stage S and profile P. For example, 0x1123 gives stage 2 and profile 3.
    EXPECT_EQ(effects[0], (MouseNoticeEffect{true, -1})) << "0x1003";
    EXPECT_EQ(effects[1], (MouseNoticeEffect{true, 2})) << "0x1123";
    EXPECT_EQ(commands.RecordCopy().profile, 3);
    EXPECT_EQ(commands.RecordCopy().currentStage, 2);

    // Only applying the effect writes the stage into the profile file.
    commands.ApplyNoticeEffect(effects[1]);
    CMouseProfiledata stored;
    stored.LoadProfile(ProfilePath());
    stored.GetDpiStages();
    EXPECT_EQ(stored.GetActiveStage(), 2) << "what the page shows after the UI thread runs";

    // Codes 0x0F01, 0x0401 and 0x0403 change nothing. 0x1170 still sets profile 0 but gives no
    // stage, because stage 7 is out of range.
    for (uint16_t ignored : {0x0F01, 0x0401, 0x0403, 0x1170}) // 0x1170: stage 7 does not exist
        EXPECT_EQ(commands.OnDeviceNotice(ignored), (MouseNoticeEffect{ignored == 0x1170, -1})) << std::hex << ignored;
    EXPECT_EQ(commands.RecordCopy().profile, 0) << "0x1170 names profile 0";
    EXPECT_EQ(commands.RecordCopy().currentStage, 2);
    channel.SetOpen(false);
    // With the channel closed, every notice gives the default effect.
    EXPECT_EQ(commands.OnDeviceNotice(0x1125), MouseNoticeEffect{}) << "not connected";
}

TEST_F(MouseCommandSetTest, MacrosUploadInFirstUseOrderUnderCompactNumbers)
{
    MacroLibrary macros;
    macros.SetFolder(folder.Path());
    macros.LoadMacroList();
    for (int i = 0; i < 6; ++i)
        AddMacro(macros, i == 5 ? 1 : 2, static_cast<uint8_t>(0x04 + 8 * i));
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);

    std::vector<KeyAssignment> keys = profile.GetKeyList();
    // A packed macro function is type, macro number, then mode or count.
    keys[1].current.function = KeyFunction::FromPacked(0x700501);  // macro 5, repeat mode 1
    keys[3].current.function = KeyFunction::FromPacked(0x710203);  // macro 2, 3 times
    keys[4].current.function = KeyFunction::FromPacked(0x700500);  // macro 5 again
    keys[5].current.function = KeyFunction::FromPacked(0x700900);  // no macro 9: default function
    // The order follows first use: button 1 gives 5 and button 3 gives 2. The repeat of 5 and the
    // missing macro 9 are dropped.
    const std::vector<int> used = commands.GetUsedMacros(keys);
    EXPECT_EQ(used, (std::vector<int>{5, 2}));

    ASSERT_EQ(commands.WriteMacros(used), 0);
    // Entry 0 is macro 5 (one step, usage 0x2C), entry 1 macro 2 (two steps from usage 0x14).
    const Bytes container{0xAA, 0x55, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header
                          20, 0, 28, 0,                                           // entry offsets
                          1, 0, 0, 0, 10, 0, 0x8A, 0x2C,                          // macro 5
                          2, 0, 0, 0, 10, 0, 0x8A, 0x14, 11, 0, 0x0A, 0x15};      // macro 2
    const Bytes memory = Firmware().MacroMemory();
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 40), container);

    ASSERT_EQ(commands.WriteKeyAssignments(0, keys), kChannelOk);
    const Bytes block = Firmware().KeyBlock();
    auto slot = [&](int k) { return Bytes(block.begin() + 3 * k, block.begin() + 3 * k + 3); };
    // Key slots carry the compact number, not the library number: macro 5 is sent as 0 and macro 2
    // as 1.
    EXPECT_EQ(slot(1), (Bytes{0x70, 0, 1}));
    EXPECT_EQ(slot(3), (Bytes{0x71, 1, 3}));
    EXPECT_EQ(slot(4), (Bytes{0x70, 0, 0}));
    EXPECT_EQ(slot(5), (Bytes{0x13, 0x01, 0x00})) << "the DPI+ button's default";
    // After writing, the command set's key block copy matches the device.
    EXPECT_EQ(commands.KeyBlock(), Bytes(block.begin(), block.begin() + 33));
}

TEST_F(MouseCommandSetTest, UploadSeesTheMacrosOfARepairedIndex)
{
    MacroLibrary macros;
    macros.SetFolder(folder.Path());
    macros.LoadMacroList();
    AddMacro(macros, 1, 0x2C);
    // The index breaks; the macro panel rebuilds it from the macro files, so must the upload.
    testsupport::WriteFileBytes(folder / "macro.config", R"({"MacroInfo": [)");
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);
    std::vector<KeyAssignment> keys = profile.GetKeyList();
    keys[1].current.function = KeyFunction::FromPacked(0x700001); // macro 0
    const std::vector<int> used = commands.GetUsedMacros(keys);
    ASSERT_EQ(used, (std::vector<int>{0}));
    ASSERT_EQ(commands.WriteMacros(used), 0);
    const Bytes memory = Firmware().MacroMemory();
    // With a single entry, the 16-byte header plus one 2-byte offset put the entry at 18.
    EXPECT_EQ(Bytes(memory.begin() + 18, memory.begin() + 26), (Bytes{1, 0, 0, 0, 10, 0, 0x8A, 0x2C}));
}

// A profile switch uploads the macros its buttons use; the same macros in the same order go out
// once per connection, and again after anything that may have changed the device behind it.
TEST_F(MouseCommandSetTest, TheSameMacrosGoOutOncePerConnection)
{
    MacroLibrary macros;
    macros.SetFolder(folder.Path());
    macros.LoadMacroList();
    AddMacro(macros, 1, 0x2C);
    AddMacro(macros, 2, 0x14);
    ASSERT_EQ(commands.ReadDeviceData(), kChannelOk);
    // Switching to the receiver after the read starts the connection the steps below count within.
    UseReceiver();
    struct Step {
        const char* what;
        std::function<void()> before;
        std::vector<int> order;
        bool sent;
    };
    // Each step runs its action and then uploads the given order. The sent flag says whether macro
    // data packets went out. Only a change in the container or in the connection sends again.
    const Step steps[] = {
        {"first upload", [] {}, {0, 1}, true},
        {"the same container", [] {}, {0, 1}, false},
        {"another order", [] {}, {1, 0}, true},
        {"back to the first order", [] {}, {0, 1}, true},
        {"the channel reopened", [&] { UseReceiver(); }, {0, 1}, true},
        {"a macro added that no button uses", [&] { AddMacro(macros, 3); }, {0, 1}, false},
        {"a used macro edited", [&] {
             const Json::Value edited = MacroFile::Document("edited", macros.Entries()[0].guid,
                                                            {{MacroEventType::Key, 0x05, true, 20}});
             ASSERT_EQ(JsonFile().WriteJsonDocument(macros.MacroFilePath(0), edited), 0);
         }, {0, 1}, true},
        {"the mouse out of range and back", [&] {
             devices.Unlink();
             // The link is queried while it is down, so the channel can see the drop before the
             // link returns.
             channel.IsLinked();
             devices.Link();
         }, {0, 1}, true},
        {"the same after the link came back", [] {}, {0, 1}, false},
    };
    for (const Step& step : steps) {
        step.before();
        Firmware().ClearRequests();
        EXPECT_EQ(commands.WriteMacros(step.order), 0) << step.what;
        EXPECT_EQ(Sent(kCmdWriteMacroData), step.sent) << step.what;
    }
}

TEST_F(MouseCommandSetTest, OverlongMacroAndFullMemoryAreRefusedBeforeSending)
{
    struct Case {
        int events;
        uint8_t macroUnits;
        int result;
    };
    // The byte arithmetic counts a 16-byte header, 6 bytes of offset and entry header, and 4 bytes
    // per step. One unit holds 128 bytes, so 26 steps make 22 + 104 = 126 and fit.
    const Case cases[] = {
        {61, 16, 61}, // more than 60 steps: the step count
        {30, 1, 4},   // 16 + 6 + 120 = 142 bytes in 128: (142 - 128) / 4 + 1 steps to remove
        {26, 1, 0},   // 126 bytes fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.events << " events, " << int(c.macroUnits) << " units");
        // A fresh folder per case keeps the new macro at index 0.
        TempFolder macroFolder;
        MacroLibrary macros;
        macros.SetFolder(macroFolder.Path());
        AddMacro(macros, c.events);
        commands.SetDeviceFolder(macroFolder.Path());
        // Info byte 6 gives the device's macro memory in units.
        SetInfoByte(6, c.macroUnits);
        Firmware().ClearRequests();

        EXPECT_EQ(commands.WriteMacros({0}), c.result);
        EXPECT_EQ(Sent(kCmdWriteMacroData), c.result == 0);
        // A refused upload does not even enter configuration mode.
        EXPECT_EQ(Sent(kCmdEnterConfigMode), c.result == 0);
    }
}

TEST_F(MouseCommandSetTest, ShootingPatternsGoOutAsFourEntriesIn56BytePackets)
{
    for (int i = 0; i < 4; ++i) {
        const std::string name = "ShootData_" + std::to_string(i) + ".Shoot";
        std::filesystem::copy_file(DefaultDataFile(name), folder / name);
    }
    UseReceiver();
    Firmware().ClearRequests();
    ASSERT_EQ(commands.WriteShootingData(), kChannelOk);

    // Each entry has 180 events of 4 bytes: 16 + 24 + 2880 = 2920 bytes.
    const int total = 16 + 6 * 4 + 4 * 4 * 180;
    const Bytes memory = Firmware().PatternMemory();
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 6), (Bytes{0xAA, 0x55, total & 0xFF, total >> 8, 4, 0}));
    // Four 2-byte offsets follow the 16-byte header, so entry 0 begins at 24.
    EXPECT_EQ(memory[16] | memory[17] << 8, 24) << "entry 0 follows the offset table";
    EXPECT_EQ(Bytes(memory.begin() + 24, memory.begin() + 32), (Bytes{180, 0, 0, 0, 10, 0, 0x81, 1}))
        << "180 events; the first is a left-button press with 10 ms";
    int packets = 0;
    for (const Request& r : Requests()) {
        if (r.code == kCmdWritePatternData) {
            ++packets;
            // Pattern packets stay 56 bytes even through the receiver. The last one carries 2920 -
            // 52 * 56 = 8 bytes.
            EXPECT_EQ(r.length, std::min(56, total - r.offset));
        }
    }
    // (2920 + 55) / 56 = 53 packets.
    EXPECT_EQ(packets, (total + 55) / 56);
}

TEST_P(MouseConnectionTest, PowerStatusFeedsTheTileRecord)
{
    Firmware().SetPowerStatus({130, 2});
    const std::optional<PowerTileRecord> record = commands.ReadPowerStatus();
    ASSERT_TRUE(record);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&*record);
    // A level of 130 comes out as 100, the 2 passes through, and byte 3 is 1 only through the
    // receiver.
    EXPECT_EQ(Bytes(bytes, bytes + 6), (Bytes{100, 2, 0, uint8_t(ThroughReceiver() ? 1 : 0), 0, 0}));
}

TEST_F(MouseCommandSetTest, UnreachableDeviceIsLeftAlone)
{
    // Each operation must fail before sending any request.
    auto everyOperation = [this] {
        EXPECT_EQ(commands.ReadDeviceData(), kChannelFailed);
        EXPECT_EQ(commands.ReadProfileRecord(), kChannelFailed) << "and no record was ever read to fall back on";
        EXPECT_EQ(commands.WriteProfileRecord(0, 0), kChannelFailed);
        EXPECT_EQ(commands.WriteKeyAssignments(0, profile.GetKeyList()), kChannelFailed);
        EXPECT_EQ(commands.WriteShootingData(), kChannelFailed);
        EXPECT_FALSE(commands.ReadPowerStatus());
        EXPECT_TRUE(Requests().empty());
    };
    const LightInfo light = profile.GetLightInfo();
    channel.SetOpen(false);
    everyOperation();

    UseReceiver();
    // The receiver stays open but the mouse is unlinked, so only link tests reach the firmware.
    devices.Unlink();
    Firmware().ClearRequests();
    everyOperation();
    EXPECT_FALSE(Firmware().Requests().empty()) << "only link tests";
    // The failed reads leave the profile's light selection alone.
    EXPECT_EQ(profile.GetLightInfo().selectItem, light.selectItem);

    // While the firmware updater owns the device the channel would answer zeros for every read.
    devices.Link();
    // While suspended, the record and power reads fail instead of taking zeros.
    channel.SetSuspended(true);
    EXPECT_EQ(commands.ReadProfileRecord(), kChannelFailed);
    EXPECT_FALSE(commands.ReadPowerStatus());
    // A full device read succeeds and clears the suspension.
    EXPECT_EQ(commands.ReadDeviceData(), kChannelOk) << "a full read takes the device back";
    EXPECT_FALSE(channel.IsSuspended());
}

TEST_F(MouseCommandSetTest, KeepAliveIsTheShorterDeviceSleepAndAtLeastOneMinute)
{
    // The result is the smaller of the two sleeps, raised to 1: {1, 10} gives 1, {7, 5} gives 5,
    // and {0, 0} gives 1.
    const std::pair<uint16_t, uint16_t> sleeps[] = {{1, 10}, {7, 5}, {0, 0}};
    const int expected[] = {1, 5, 1};
    for (int i = 0; i < 3; ++i) {
        MouseSystemSettings system = profile.GetMouseSystem();
        system.words[MouseSystemSettings::DeviceSleep1] = sleeps[i].first;
        system.words[MouseSystemSettings::DeviceSleep2] = sleeps[i].second;
        profile.SetMouseSystem(system);
        EXPECT_EQ(commands.KeepAliveMinutes(), expected[i]);
    }
}

TEST_F(MouseCommandSetTest, ConnectSequenceRunsEveryStepEvenAfterAFailure)
{
    // A connect runs the device read, then loads the profile, refreshes the page and starts
    // lighting, in that order.
    commands.ReadAllFromDevice();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"init 1", "firmware 8868 259", "LoadProfile", "RefreshPage", "StartLighting"}));
    EXPECT_EQ(profile.GetActiveStage(), 1) << "the simulated record's current stage";

    host.calls.clear();
    // With the information block read failing, the init and firmware callbacks are absent, but the
    // profile, page and lighting steps still run.
    Firmware().ScheduleFault(SimFault::StatusFF, 1); // the information block read fails
    commands.ReadAllFromDevice();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"LoadProfile", "RefreshPage", "StartLighting"}));

    host.calls.clear();
    // A reload only refreshes the page.
    commands.ReloadFromDevice();
    EXPECT_EQ(host.calls, std::vector<std::string>{"RefreshPage"});
}

} // namespace
