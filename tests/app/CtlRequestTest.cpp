// qv742-ctl's requests as the program answers them: a change travels the page's own controls to
// the page, the profile file and the simulated mouse; a value the page or the sensor does not
// offer is refused before anything changes.

#include "AppFixture.h"

#include "device/DeviceKind.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "profile/JsonFile.h"
#include "support/SimRequests.h"
#include "toolkit/SliderUI.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Bytes of the settings record at offset 0 of the mouse's profile region.
constexpr int kRecordMode = 1;
// Green follows red at the next byte; the light-colour case reads it there.
constexpr int kRecordRed = 6;
constexpr int kRecordRate = 11;
constexpr int kRecordStage = 12;
constexpr int kRecordStages = 14; // stage 0's nine bytes; the index in bytes 2-3
constexpr int kRecordBleSleep2 = 78;
constexpr int kRecordDeviceSleep1 = 79;
constexpr int kRecordDebounce = 81;
constexpr int kRecordLiftOff = 82;

class CtlRequest : public AppTest {
protected:
    // Open leaves the window's threads off. The scan then delivers the mouse's arrival. The no-op
    // sleep function keeps the channel's waits from stalling the test, and 600 ms of host time
    // lets the arrival's timers run.
    void SetUp() override
    {
        Open();
        sim->Plug("mouse");
        ScanOnce();
        Device().Channel().SetSleepFunction([](int) {});
        host.Advance(600);
        // The DPI range the refusal cases check, 50 to 26000, belongs to this sensor.
        ASSERT_EQ(Device().Commands().Sensor().Id(), MouseSensor::kSensor3395);
    }

    COrlithMouseDevice& Device() { return *static_cast<COrlithMouseDevice*>(Mouse()->GetInterface("OrlithMouseDevice")); }
    SimFirmware& Firmware() { return sim->Mouse().Firmware(); }
    // at() throws for an offset past the end of the region.
    int RecordByte(int at) { return Firmware().ProfileRegion().at(static_cast<size_t>(at)); }
    std::string ProfileFile() { return testsupport::ReadFileBytes(Device().Profile().GetProfilePath()); }

    // The reply's status; its JSON body in body.
    int Ask(const Words& words, Json::Value& body)
    {
        // Every reply is expected to have a JSON object body. The tests expect status 0 on
        // success, 1 when a value is refused, and 64 for requests that do not fit a command's
        // form.
        platform::CtlReply reply = window->Ctl().Handle(words);
        body = JsonFile::ParseJson(reply.body);
        EXPECT_TRUE(body.isObject()) << reply.body;
        return reply.status;
    }
};

TEST_F(CtlRequest, SetDpiOfStageOneChangesThePageTheProfileFileAndTheMouse)
{
    Json::Value body;
    // Stage 1 is the first stage; the page, the file and the record all count from 0.
    ASSERT_EQ(Ask({"set", "dpi", "1", "1600"}, body), 0) << JsonFile::StyledText(body);

    EXPECT_EQ(body["dpi"][0]["stage"].asInt(), 1);
    EXPECT_EQ(body["dpi"][0]["value"].asInt(), 1600);
    EXPECT_EQ(static_cast<CSliderUI*>(Find("DPI_slider_0")->GetInterface("Slider"))->GetValue(), 31) << "(1600 - 50) / 50";
    EXPECT_EQ(std::string(Find("DPI_edit_0")->GetText()), "1600");
    const Json::Value stored = JsonFile::ParseJson(ProfileFile());
    // The file and the record hold the slider's index, 31, not 1600.
    EXPECT_EQ(stored["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 31);
    // Shift binds tighter than |, so the high byte is shifted before the two are combined.
    EXPECT_EQ(RecordByte(kRecordStages + 2) | RecordByte(kRecordStages + 3) << 8, 31);

    ASSERT_EQ(Ask({"get", "dpi"}, body), 0);
    EXPECT_EQ(body["dpi"][0]["value"].asInt(), 1600);
    EXPECT_EQ(body.getMemberNames(), std::vector<std::string>{"dpi"});

    // One stage is read as it is set.
    ASSERT_EQ(Ask({"get", "dpi", "1"}, body), 0) << JsonFile::StyledText(body);
    ASSERT_EQ(body["dpi"].size(), 1u);
    EXPECT_EQ(body["dpi"][0]["stage"].asInt(), 1);
    EXPECT_EQ(body["dpi"][0]["value"].asInt(), 1600);
    ASSERT_EQ(Ask({"get", "dpi", "2"}, body), 0);
    EXPECT_EQ(body["dpi"][0]["stage"].asInt(), 2);
    // Stage 8 does not exist and the rate takes no stage, so both readings are rejected as
    // malformed.
    EXPECT_EQ(Ask({"get", "dpi", "8"}, body), 64);
    EXPECT_EQ(Ask({"get", "rate", "1"}, body), 64);
}

TEST_F(CtlRequest, EverySettingReachesTheMouseAndReadsBackAsTheUserGaveIt)
{
    const struct {
        Words set;
        const char* key;
        Json::Value shown;
        int recordByte;
        int recordValue;
    } kCases[] = {
        {{"set", "rate", "500"}, "rate", 500, kRecordRate, 2},
        {{"set", "liftoff", "high"}, "liftoff", "high", kRecordLiftOff, 1},
        {{"set", "debounce", "8"}, "debounce", 8, kRecordDebounce, 3},
        {{"set", "sleep", "10"}, "sleep", 10, kRecordDeviceSleep1, 10},
        {{"set", "wireless-deep-sleep", "30"}, "wireless-deep-sleep", 30, kRecordBleSleep2, 30},
        {{"set", "stage", "3"}, "stage", 3, kRecordStage, 2},
        {{"set", "light-mode", "breathing"}, "light-mode", "breathing", kRecordMode, 1},
        {{"set", "light-colour", "#00ff80"}, "light-colour", "00ff80", kRecordRed + 1, 0xFF},
    };
    // The cases share one mouse and run in order, so the colour is set while breathing, which
    // takes one.
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.key);
        Json::Value body;
        ASSERT_EQ(Ask(entry.set, body), 0) << JsonFile::StyledText(body);
        EXPECT_EQ(body[entry.key], entry.shown);
        ASSERT_EQ(Ask({"get", entry.key}, body), 0);
        EXPECT_EQ(body[entry.key], entry.shown);
        EXPECT_EQ(RecordByte(entry.recordByte), entry.recordValue);
    }
    // Blue, the last of the three channels, is checked through the device's light settings.
    EXPECT_EQ(Device().GetLightSettings().blue, 0x80);

    // As on the page: a mode that shows no colour takes none.
    Json::Value refused;
    ASSERT_EQ(Ask({"set", "light-mode", "spectrum"}, refused), 0);
    EXPECT_EQ(Ask({"set", "light-colour", "ff0000"}, refused), 1);
    EXPECT_EQ(refused["error"].asString(), "light-colour: the light mode spectrum takes no colour");
    // Red is still 0 from 00ff80, so the refused colour was never applied.
    EXPECT_EQ(Device().GetLightSettings().red, 0);

    Json::Value all;
    ASSERT_EQ(Ask({"get"}, all), 0);
    for (const char* key : {"dpi", "stage", "rate", "liftoff", "debounce", "sleep", "deep-sleep", "wireless-sleep",
                            "wireless-deep-sleep", "light-mode", "light-colour"})
        EXPECT_TRUE(all.isMember(key)) << key;
    EXPECT_FALSE(all.isMember("dpi-enabled")) << "its reading is dpi's";
}

TEST_F(CtlRequest, ValuesThePageOrTheSensorDoesNotOfferAreRefusedAndChangeNothing)
{
    // The active stage, counted from 1 for the request; the user may not switch it off.
    const std::string current = std::to_string(Device().Profile().GetActiveStage() + 1);
    const struct {
        Words words;
        int status;
        const char* says;
    } kCases[] = {
        {{"set", "dpi", "1", "1625"}, 1, "the nearest are 1600 and 1650"},
        {{"set", "dpi", "1", "30"}, 1, "outside 50 to 26000"},
        {{"set", "dpi", "1", "26050"}, 1, "outside 50 to 26000"},
        {{"set", "dpi", "1", "16OO"}, 1, "outside"},
        {{"set", "dpi", "8", "800"}, 1, "from 1 to 7"},
        {{"set", "dpi", "0", "800"}, 1, "from 1 to 7"},
        {{"set", "dpi-enabled", current, "off"}, 1, "stays on"},
        {{"set", "dpi-enabled", "1", "maybe"}, 1, "neither on nor off"},
        {{"set", "rate", "300"}, 1, "300 is not offered; choose 125, 250, 500, 1000 or 2000 Hz"},
        {{"set", "liftoff", "medium"}, 1, "neither low nor high"},
        {{"set", "debounce", "3"}, 1, "choose 2, 4, 6, 8, 10 or 12"},
        {{"set", "sleep", "4"}, 1, "choose 0, 1, 2, 3, 5, 10, 15 or 30"}, // 0: off
        {{"set", "light-mode", "disco"}, 1, "not a light mode"},
        {{"set", "light-colour", "12345"}, 1, "RRGGBB"},
        {{"set", "light-colour", "12345g"}, 1, "RRGGBB"},
        {{"set", "dpi", "1"}, 64, "takes 2 values"},
        {{"set", "speed", "3"}, 64, "unknown setting"},
        {{"get", "speed"}, 64, "unknown setting"},
        {{"profile", "rename", "x"}, 64, "profile takes"},
        {{"frobnicate"}, 64, "unknown command"},
        {{}, 64, "unknown command"},
    };
    // The snapshot and the cleared request log show that none of the refusals reached the file or
    // the firmware.
    const std::string before = ProfileFile();
    Firmware().ClearRequests();
    for (const auto& entry : kCases) {
        // A request with no words is labelled "(nothing)".
        SCOPED_TRACE(entry.words.empty() ? "(nothing)" : entry.words.back());
        Json::Value body;
        EXPECT_EQ(Ask(entry.words, body), entry.status);
        EXPECT_NE(body["error"].asString().find(entry.says), std::string::npos) << body["error"].asString();
    }
    EXPECT_EQ(ProfileFile(), before);
    EXPECT_TRUE(testsupport::RequestsWithoutLinkTests(Firmware()).empty());
}

TEST_F(CtlRequest, ListNamesTheMouseItsConnectionAndFirmware)
{
    Json::Value body;
    ASSERT_EQ(Ask({"list"}, body), 0);
    ASSERT_EQ(body["products"].size(), 1u) << JsonFile::StyledText(body);
    const Json::Value& mouse = body["products"][0];
    EXPECT_EQ(mouse["family"].asString(), "mouse");
    EXPECT_EQ(mouse["connection"].asString(), "wired");
    EXPECT_TRUE(mouse["firmware"].isString());
    // The single mouse is the selected product.
    EXPECT_TRUE(mouse["selected"].asBool());

    sim->Unplug("mouse");
    ScanOnce();
    ASSERT_EQ(Ask({"list"}, body), 0);
    EXPECT_EQ(body["products"].size(), 0u);
    // With no mouse present, a change is refused as a value error with status 1, not as a
    // malformed request.
    ASSERT_EQ(Ask({"set", "dpi", "1", "1600"}, body), 1);
    EXPECT_EQ(body["error"].asString(), "no mouse is connected");
}

TEST_F(CtlRequest, AChangeSelectsTheMouseFirstAReadingLeavesTheSelectionAlone)
{
    sim->Plug("pad");
    ScanOnce();
    host.Advance(600);
    CDeviceOptionUI* pad = nullptr;
    // Finds the tile holding a present mouse pad; the last one found is kept.
    for (int i = 0; i < window->Devices().TileCount(); ++i) {
        CDeviceOptionUI* tile = window->Devices().TileAt(i);
        if (tile->IsPresent() && tile->Device() && tile->Device()->Kind() == kDeviceMousePad)
            pad = tile;
    }
    ASSERT_TRUE(pad);
    pad->SetDeviceSelected(true);
    ASSERT_EQ(window->SelectedDevice(), pad->Device());

    Json::Value body;
    ASSERT_EQ(Ask({"get", "dpi"}, body), 0);
    // A reading leaves the pad selected.
    EXPECT_EQ(window->SelectedDevice(), pad->Device());
    ASSERT_EQ(Ask({"set", "dpi", "1", "1600"}, body), 0);
    EXPECT_EQ(window->SelectedDevice(), Mouse()) << "the page's controls report to the selected product";
    // The DPI index 31 reached the mouse even though the pad was selected before the change.
    EXPECT_EQ(RecordByte(kRecordStages + 2), 31);
}

// Another family's profile list, the settings store: an export never lands there, and a file
// the user has is replaced only with --force.
TEST_F(CtlRequest, ExportReplacesOnlyWithForceAndNeverWritesAmongTheProgramsFiles)
{
    const std::string exported = dir / "Game.json";
    testsupport::WriteFileBytes(exported, "the user's own");
    Json::Value body;
    // Without --force an existing file is refused and left as it was.
    ASSERT_EQ(Ask({"profile", "export", exported}, body), 1);
    EXPECT_NE(body["error"].asString().find("--force"), std::string::npos) << JsonFile::StyledText(body);
    EXPECT_EQ(testsupport::ReadFileBytes(exported), "the user's own");
    ASSERT_EQ(Ask({"profile", "export", exported, "--force"}, body), 0) << JsonFile::StyledText(body);
    // The JSON is compared after parsing, so formatting may differ from the profile file.
    EXPECT_EQ(JsonFile::ParseJson(testsupport::ReadFileBytes(exported)), JsonFile::ParseJson(ProfileFile()));

    // The fixture's XDG variables point the program's data and config folders at these paths.
    std::filesystem::create_directories(dir / "data/QV742-CORE/keyboard");
    std::filesystem::create_directories(dir / "config/QV742-CORE");
    const std::string keyboardList = dir / "data/QV742-CORE/keyboard/ProfileList.ini";
    const std::string settings = dir / "config/QV742-CORE/settings.reg";
    testsupport::WriteFileBytes(keyboardList, R"({"profilelist": [], "profileselect": 0})");
    testsupport::WriteFileBytes(settings, "[SOFTWARE\\QV742-CORE]\nLANGUAGE=dword:2\n");
    for (const std::string& target : {keyboardList, settings}) {
        SCOPED_TRACE(target);
        const std::string before = testsupport::ReadFileBytes(target);
        // These files are refused even with --force.
        EXPECT_EQ(Ask({"profile", "export", target, "--force"}, body), 1);
        EXPECT_EQ(testsupport::ReadFileBytes(target), before);
    }
}

TEST_F(CtlRequest, ProfilesExportImportAndSelectAsThePanelDoes)
{
    const std::string exported = dir / "Game.json";
    Json::Value body;
    ASSERT_EQ(Ask({"set", "dpi", "1", "1600"}, body), 0);
    ASSERT_EQ(Ask({"profile", "export", exported}, body), 0) << JsonFile::StyledText(body);
    EXPECT_EQ(JsonFile::ParseJson(testsupport::ReadFileBytes(exported)), JsonFile::ParseJson(ProfileFile()));

    ASSERT_EQ(Ask({"set", "dpi", "1", "800"}, body), 0);
    ASSERT_EQ(Ask({"profile", "import", exported}, body), 0) << JsonFile::StyledText(body);
    // The imported profile is named after the file's stem.
    EXPECT_EQ(body["imported"].asString(), "Game");
    ASSERT_EQ(body["profiles"].size(), 2u);
    EXPECT_TRUE(body["profiles"][0]["selected"].asBool()) << "an import keeps the selection";

    // "GAME" finds the profile "Game", so selection by name ignores case.
    ASSERT_EQ(Ask({"profile", "select", "GAME"}, body), 0) << JsonFile::StyledText(body);
    EXPECT_TRUE(body["profiles"][1]["selected"].asBool());
    EXPECT_EQ(std::string(Find("DPI_edit_0")->GetText()), "1600") << "the page shows the imported profile";
    EXPECT_EQ(RecordByte(kRecordStages + 2), 31) << "and the mouse has it";

    // A number selects by position, counted from 1, which brings back the 800 profile.
    ASSERT_EQ(Ask({"profile", "select", "1"}, body), 0);
    EXPECT_EQ(std::string(Find("DPI_edit_0")->GetText()), "800");

    std::ofstream(dir / "broken.json") << "{ not json";
    const struct {
        Words words;
        const char* says;
    } kRefused[] = {
        {{"profile", "import", dir / "broken.json"}, "profile import: "},
        {{"profile", "import", "relative.json"}, "absolute"},
        {{"profile", "select", "3"}, "no profile \"3\""},
        {{"profile", "select", "Nothing"}, "no profile"},
    };
    for (const auto& entry : kRefused) {
        ASSERT_EQ(Ask(entry.words, body), 1) << entry.words.back();
        EXPECT_NE(body["error"].asString().find(entry.says), std::string::npos) << body["error"].asString();
    }
    ASSERT_EQ(Ask({"profile", "list"}, body), 0);
    // None of the refused imports added a profile.
    EXPECT_EQ(body["profiles"].size(), 2u);
}

} // namespace
