/*
 * Runs AudioDriverBridge against FakeOsConfLib, whose playback and capture device lists, string
 * property store, failing names, init result and feature string each test fills in before
 * `InitAudioLibrary`. After init, the fake's record of calls shows which properties were written,
 * with which index form and to which device type. Tests that need a bridge built after the fake is
 * set up install the fake again and make a `fresh` bridge. One test instead points the data folder
 * at an empty temporary folder, so that no library is loaded.
 */
#include "audio/AudioDriverBridge.h"
#include "support/FakeOsConfLib.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::FakeOsConfLib;

namespace {

class AudioBridgeTest : public testing::Test {
protected:
    AudioBridgeTest()
    {
        FakeOsConfLib::Install();
        // The messages the bridge reports are collected here so tests can compare them word for
        // word.
        bridge.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
    }
    // Every test, including the ones that install the fake again, ends with a single uninstall
    // here.
    ~AudioBridgeTest() override { FakeOsConfLib::Uninstall(); }

    // A reference to the fake's single instance, so tests change the same state the bridge reads.
    FakeOsConfLib& fake = FakeOsConfLib::Instance();
    AudioDriverBridge bridge;
    std::vector<std::string> messages;
};

// In each record, the second field is the type the cases name. A fourth field of 0 makes the
// second case skip its type 1 record.
struct SelectionCase {
    const char* what;
    std::vector<OsConfDeviceRecord> playback;
    std::vector<OsConfDeviceRecord> capture;
    // The chosen playback device is recognised by its first field, since several records share a
    // type.
    uint32_t playbackWord0; // word0 tells the devices apart
    // The expected capture type; 0 when no capture record of type 2 exists.
    uint32_t captureType;
};

} // namespace

TEST_F(AudioBridgeTest, DeviceSelectionFollowsTheTypeOrder)
{
    const SelectionCase cases[] = {
        {"type 1 beats two type 12", {{10, 12, 0, 1}, {11, 12, 0, 1}, {12, 1, 0, 1}}, {{20, 2, 0, 0}}, 12, 2},
        {"type 1 in state 0 is skipped", {{10, 1, 0, 0}, {11, 12, 0, 1}}, {{20, 2, 0, 0}}, 11, 2},
        {"type 7 before type 4", {{10, 4, 0, 1}, {11, 7, 0, 1}}, {{20, 2, 0, 0}}, 11, 2},
        {"no capture device of type 2", {{10, 1, 0, 1}}, {{20, 5, 0, 0}}, 10, 0},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case installs the fake anew and builds its own bridge, so every case starts from
        // its own device lists.
        FakeOsConfLib::Install();
        fake.playback = c.playback;
        fake.capture = c.capture;
        AudioDriverBridge fresh;
        // Device selection happens during init, so it runs after the lists are set.
        fresh.InitAudioLibrary();
        EXPECT_TRUE(fresh.IsAvailable());
        EXPECT_EQ(fresh.Playback().words.word0, c.playbackWord0);
        EXPECT_EQ(fresh.Capture().words.type, c.captureType);
    }
}

TEST_F(AudioBridgeTest, WithoutACaptureDeviceItsPropertiesGoToTheZeroRecord)
{
    fake.capture.clear();
    bridge.InitAudioLibrary();
    // Drops the defaults init wrote, so only the `SetInt` below is counted.
    fake.calls.clear();
    EXPECT_TRUE(bridge.SetInt(AudioDriverBridge::Target::Capture, "MuteControl", 1));
    ASSERT_EQ(fake.Writes("MuteControl").size(), 1u);
    // With no capture device, the capture write goes out with device type 0.
    EXPECT_EQ(fake.Writes("MuteControl")[0].deviceType, 0u);
}

TEST_F(AudioBridgeTest, DefaultsAreWrittenOnlyWhereTheReadFails)
{
    // Only `MuteControl` reads back successfully, so it is the only property not given a default.
    fake.store["MuteControl"] = u"1";
    bridge.InitAudioLibrary();
    EXPECT_TRUE(fake.Writes("MuteControl").empty());
    EXPECT_EQ(fake.store["MuteControl"], u"1");
    // Each default with its index form: a record, -1, 0, or none.
    const auto surround = fake.Writes("VirtualSurroundEffectControl");
    ASSERT_EQ(surround.size(), 1u);
    EXPECT_TRUE(surround[0].hasIndex);
    EXPECT_EQ(surround[0].index[0], 4);
    EXPECT_EQ(surround[0].index[1], -1);
    EXPECT_EQ(surround[0].index[2], 0);
    ASSERT_EQ(fake.Writes("VolumeScalarControl").size(), 1u);
    EXPECT_EQ(fake.Writes("VolumeScalarControl")[0].index[0], -1);
    ASSERT_EQ(fake.Writes("AAVolumeScalarControl").size(), 1u);
    EXPECT_TRUE(fake.Writes("AAVolumeScalarControl")[0].hasIndex);
    EXPECT_EQ(fake.Writes("AAVolumeScalarControl")[0].index[0], 0);
    ASSERT_EQ(fake.Writes("Enable_ENC_LFX").size(), 1u);
    EXPECT_FALSE(fake.Writes("Enable_ENC_LFX")[0].hasIndex);
    // Besides index forms, defaults also differ in device type: 1 for the equaliser band and 2 for
    // the voice selection.
    EXPECT_EQ(fake.Writes("EQ_Slider10").size(), 1u);
    EXPECT_EQ(fake.Writes("EQ_Slider10")[0].deviceType, 1u);
    EXPECT_EQ(fake.Writes("MagicVoice_Selection")[0].deviceType, 2u);
}

TEST_F(AudioBridgeTest, ValuesTravelAsFloatForTheScalarVolumesAndIntegerOtherwise)
{
    bridge.InitAudioLibrary();
    fake.calls.clear();
    ASSERT_TRUE(bridge.SetFloat(AudioDriverBridge::Target::Capture, "VolumeScalarControl", 0.42f, PropertyIndex::Value(-1)));
    ASSERT_TRUE(bridge.SetInt(AudioDriverBridge::Target::Playback, "EQ_Slider3", -11));
    // A float written as 0.42 is read back within 1e-6. The integer band keeps its sign and has no
    // index.
    EXPECT_FLOAT_EQ(fake.FloatOf(fake.Writes("VolumeScalarControl")[0]), 0.42f);
    EXPECT_EQ(fake.IntOf(fake.Writes("EQ_Slider3")[0]), -11);
    EXPECT_FALSE(fake.Writes("EQ_Slider3")[0].hasIndex);

    double level = 0;
    ASSERT_TRUE(bridge.GetFloat(AudioDriverBridge::Target::Capture, "VolumeScalarControl", PropertyIndex::Value(-1), level));
    EXPECT_NEAR(level, 0.42, 1e-6);
    int band = 0;
    ASSERT_TRUE(bridge.GetInt(AudioDriverBridge::Target::Playback, "EQ_Slider3", PropertyIndex::None(), band));
    EXPECT_EQ(band, -11);
    // Once the fake fails this name, the setter reports false.
    fake.failing.insert("EQ_Slider3");
    EXPECT_FALSE(bridge.SetInt(AudioDriverBridge::Target::Playback, "EQ_Slider3", 1));
}

TEST_F(AudioBridgeTest, AudioStateComesFromTheLibraryAndSkipsTheMonitorWithoutItsRange)
{
    // Values are stored as UTF-16 strings, as the library returns them.
    fake.store = {{"MuteControl", u"1"}, {"VolumeScalarControl", u"0.66"}, {"GetAAMaxVol", u"100"},
                  {"AAMuteControl", u"0"}, {"AAVolumeScalarControl", u"0.25"}, {"Enable_MAGICVOICE", u"1"},
                  {"MagicVoice_Selection", u"2"}};
    bridge.InitAudioLibrary();
    AudioStateReadout state = bridge.ReadAudioState();
    EXPECT_EQ(state.micMute, 1);
    // "0.66" reads as 66. With `GetAAMaxVol` at 100, "0.25" reads as 25.
    EXPECT_EQ(state.micLevel, 66);
    EXPECT_TRUE(state.monitorLevelRead);
    EXPECT_EQ(state.monitorLevel, 25);
    EXPECT_EQ(state.magicEnable, 1);
    // A stored selection of 2 comes back as type 3.
    EXPECT_EQ(state.magicType, 3);

    // Without the monitor's maximum, neither monitor mute nor monitor level counts as read.
    fake.failing.insert("GetAAMaxVol");
    state = bridge.ReadAudioState();
    EXPECT_FALSE(state.monitorMuteRead);
    EXPECT_FALSE(state.monitorLevelRead);
    // Out of range voice types change nothing.
    fake.store["MagicVoice_Selection"] = u"7";
    EXPECT_FALSE(bridge.ReadAudioState().magicTypeRead);
}

TEST_F(AudioBridgeTest, FailedInitAndShortFeatureListsAreReportedAndTheRestRuns)
{
    // A failed init result is reported but does not stop the rest of init.
    fake.initResult = 3;
    // A three-entry list is too short: two failures are reported and `feature0` stays 0.
    fake.features = u"131072,1,2";
    bridge.InitAudioLibrary();
    EXPECT_EQ(messages, (std::vector<std::string> {"ConfLibInit called failed!", "UpdateAPOAvailable failed!",
                                                   "UpdateAPOAvailable failed!"}));
    EXPECT_TRUE(bridge.IsAvailable());
    EXPECT_EQ(bridge.Capture().feature0, 0);

    FakeOsConfLib::Install();
    // With eight entries, the features are taken by position: 131072 becomes `feature0` (0x20000),
    // 44 becomes `feature4`, 66 becomes `feature6`.
    fake.features = u"131072,1,2,3,44,5,66,7";
    AudioDriverBridge fresh;
    fresh.InitAudioLibrary();
    EXPECT_EQ(fresh.Capture().feature0, 0x20000);
    EXPECT_EQ(fresh.Playback().feature4, 44);
    EXPECT_EQ(fresh.Playback().feature6, 66);
}

TEST_F(AudioBridgeTest, TheEffectsTheLibraryCannotMakeHeardAreReadOnceAndALibraryThatDoesNotSayHasNone)
{
    bridge.InitAudioLibrary();
    EXPECT_EQ(bridge.UnavailableEffects(), 0);

    FakeOsConfLib::Install();
    // 131086 is the decimal form of the expected 0x2000E.
    fake.store["GetUnavailableFeature"] = u"131086";
    AudioDriverBridge fresh;
    fresh.InitAudioLibrary();
    EXPECT_EQ(fresh.UnavailableEffects(), 0x2000E);
}

TEST(AudioBridgeLoad, AMissingLibraryMakesNoCall)
{
    testsupport::TempFolder program;
    // The data folder is an empty temporary folder, so no library can be found there.
    testsupport::ScopedEnv data("QV742_DATA_DIR", program.Path());
    AudioDriverBridge bridge;
    // Loading returns 0 here. Init, availability and setters then all stay false, and the load
    // error text is filled.
    EXPECT_EQ(bridge.LoadAudioLibrary(), 0);
    bridge.InitAudioLibrary();
    EXPECT_FALSE(bridge.IsLoaded());
    EXPECT_FALSE(bridge.IsAvailable());
    EXPECT_FALSE(bridge.SetInt(AudioDriverBridge::Target::Capture, "MuteControl", 1));
    EXPECT_FALSE(bridge.LoadError().empty());
}
