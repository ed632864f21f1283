// The mouse page through the main window: a control's notification travels the routing, changes
// the profile file and reaches the simulated mouse; a notice from the mouse reaches the page.

#include "AppFixture.h"

#include "app/ProfileCommands.h"
#include "channel/CommandPacket.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "macro/MacroFile.h"
#include "macro/MacroLibrary.h"
#include "profile/JsonFile.h"
#include "support/SimRequests.h"
#include "toolkit/ComboUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/SliderUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"
#include "ui/CDeviceProfileUI.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using testsupport::Request;

// Offset of stage 0 within the simulated mouse's profile region. Each further stage starts 9 bytes
// later, so stage 3 starts at 14 + 27 = 41. The tests read a stage's byte 0 as its enabled flag,
// bytes 2 and 3 as its little-endian DPI index, and bytes 6 to 8 as its colour.
constexpr int kStageBytes = 14; // stage 0 of the settings record

// Drives the mouse page by control name and checks three places: the page's controls, the profile
// file on disk, and the simulated firmware's memory and request log.
class MousePage : public AppTest {
protected:
    // The window with the mouse plugged (cable or receiver) and its connect read done.
    void Connect(bool receiver)
    {
        Open();
        sim->Plug(receiver ? "receiver" : "mouse");
        ScanOnce();
        // The channel's waits become no-ops, so the connect read moves only as far as host.Advance
        // moves the simulated clock, 600 ms here, and never sleeps for real.
        Device().Channel().SetSleepFunction([](int) {});
        host.Advance(600);
        // Inside this void helper a failed ASSERT only returns from Connect and the test goes on.
        // The 3395 sensor is what gives the edit values the tests expect, 50 times the index plus
        // 50.
        ASSERT_TRUE(Device().Commands().Sensor().Id() == MouseSensor::kSensor3395);
        // Clearing the log here means Requests() in a test holds only what that test's own actions
        // sent.
        Firmware().ClearRequests();
    }

    // The typed mouse device is reached through the toolkit's lookup by interface name. The
    // static_cast relies on the mouse tile answering that name.
    COrlithMouseDevice& Device() { return *static_cast<COrlithMouseDevice*>(Mouse()->GetInterface("OrlithMouseDevice")); }
    SimFirmware& Firmware() { return sim->Mouse().Firmware(); }
    CControlUI* Find(const std::string& name) { return AppTest::Find(name.c_str()); }
    COptionUI* Option(const std::string& name) { return static_cast<COptionUI*>(Find(name)->GetInterface("Option")); }
    CSliderUI* Slider(const std::string& name) { return static_cast<CSliderUI*>(Find(name)->GetInterface("Slider")); }
    std::string Text(const std::string& name) { return Find(name)->GetText(); }
    // Delivers a notification of the given type straight through the paint manager, as the control
    // itself would raise it. The page's handlers then run without synthetic mouse or keyboard
    // input.
    void Send(const std::string& name, const char* type) { window->GetPaintManager().SendNotify(Find(name), type); }

    // Every request since the last ClearRequests, without the receiver's link tests.
    std::vector<Request> Requests() { return testsupport::RequestsWithoutLinkTests(Firmware()); }

    // Reads the profile file from disk on every call, so it shows what was saved rather than the
    // profile held in memory. A stage's StageDPIX holds the slider index, not the DPI shown in the
    // edit.
    Json::Value StoredStage(int stage)
    {
        JsonFile json;
        const Json::Value document = json.ReadJsonDocument(Device().Profile().GetProfilePath());
        return document["Device"][0]["DPIStages"]["StageDPIs"][stage];
    }

    int DeviceStageIndex(int stage)
    {
        const Bytes region = Firmware().ProfileRegion();
        const int at = kStageBytes + 9 * stage;
        // The << binds tighter than the |, so the result is byte 2 plus byte 3 times 256. An index
        // of 100 is stored as 0x64, 0x00.
        return region[at + 2] | region[at + 3] << 8;
    }
};

// The bool parameter selects the connection: true plugs the receiver, false the cable.
class MousePageRequest : public MousePage, public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(WiredAndReceiver, MousePageRequest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Receiver" : "Wired"; });

TEST_P(MousePageRequest, SliderOfStageThreeReachesEditProfileFileAndMouse)
{
    Connect(GetParam());
    // The change must go to a profile file of its own, since the default profile file is where
    // repaired values come from.
    ASSERT_NE(Device().Profile().GetProfilePath(), Device().Profile().GetDefaultProfilePath());
    Slider("DPI_slider_3")->SetValue(100);
    Send("DPI_slider_3", "valuechanged");

    EXPECT_EQ(Text("DPI_edit_3"), "5050") << "50 n + 50 on the mouse's sensor";
    // The file stores the slider's index, 100, not the 5050 shown in the edit.
    EXPECT_EQ(StoredStage(3)["StageDPIX"].asInt(), 100);
    // Each request reads as command, length, offset. Both links write the same 86 bytes from
    // offset 0 between a 0x01 and a 0x02 request. Over the receiver the pieces are at most 24
    // bytes (24 + 24 + 24 + 14); over the cable they are at most 56 (56 + 30).
    const std::vector<Request> expected =
        GetParam() ? std::vector<Request>{{0x01, 0, 0}, {0x06, 24, 0}, {0x06, 24, 24}, {0x06, 24, 48}, {0x06, 14, 72}, {0x02, 0, 0}}
                   : std::vector<Request>{{0x01, 0, 0}, {0x06, 56, 0}, {0x06, 30, 56}, {0x02, 0, 0}};
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(DeviceStageIndex(3), 100);
}

// A profile whose every number is 2^64 - 1 (clamped to 16 bits when read): no value the mouse
// does not offer reaches the page, the file or the mouse. Each takes the default profile's value,
// and the file as it was stays beside it.
TEST_F(MousePage, ValuesTheMouseDoesNotOfferAreRepairedToTheDefaultAndTheFileKeptAside)
{
    Connect(false);
    const std::string path = Device().Profile().GetProfilePath();
    JsonFile json;
    Json::Value document = json.ReadJsonDocument(path);
    const Json::Value defaults = json.ReadJsonDocument(Device().Profile().GetDefaultProfilePath());
    const Json::UInt64 huge = ~Json::UInt64{0};
    Json::Value& device = document["Device"][0];
    for (Json::Value& stage : device["DPIStages"]["StageDPIs"]) {
        stage["StageDPIX"] = huge;
        stage["StageDPIY"] = huge;
    }
    device["ReportStages"]["StageActive"] = huge;
    device["ReportStages"]["key_debounce_time"] = huge;
    device["ReportStages"]["SilentAltitude"] = huge;
    const std::string damaged = JsonFile::StyledText(document);
    // The damaged text is kept so the copy set aside can be compared with it byte for byte.
    testsupport::WriteFileBytes(path, damaged);

    Device().ApplyProfile(path);
    // RunPending runs any work the apply left queued before the file, the page and the mouse are
    // checked.
    host.RunPending();

    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StoredStage(i)["StageDPIX"], defaults["Device"][0]["DPIStages"]["StageDPIs"][i]["StageDPIX"]);
        // The mouse receives the default's index as well, not the clamped 65535.
        EXPECT_EQ(DeviceStageIndex(i), defaults["Device"][0]["DPIStages"]["StageDPIs"][i]["StageDPIX"].asInt());
    }
    const Json::Value stored = json.ReadJsonDocument(path)["Device"][0]["ReportStages"];
    for (const char* key : {"StageActive", "key_debounce_time", "SilentAltitude"})
        EXPECT_EQ(stored[key], defaults["Device"][0]["ReportStages"][key]) << key;
    // 3276800 is 50 × 65535 + 50, the text the edit would show if the clamped value reached the
    // page.
    EXPECT_NE(Text("DPI_edit_0"), "3276800");
    int copies = 0;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        // rfind at position 0 only matches at the start of the name. Only names that begin with
        // the profile's file name plus ".damaged-" are counted, whatever follows.
        if (item.path().filename().string().rfind(std::filesystem::path(path).filename().string() + ".damaged-", 0) != 0)
            continue;
        ++copies;
        EXPECT_EQ(testsupport::ReadFileBytes(item.path()), damaged) << "the file as it was";
    }
    // One damaged read must leave exactly one copy set aside.
    EXPECT_EQ(copies, 1);
}

TEST_F(MousePage, DraggingShowsTheValueButStoresAndSendsNothing)
{
    Connect(false);
    const int before = StoredStage(3)["StageDPIX"].asInt();
    Slider("DPI_slider_3")->SetValue(19);
    Send("DPI_slider_3", "movevaluechanged");
    // Index 19 shows 50 × 19 + 50 = 1000 while dragging, but only a valuechanged notification
    // commits it.
    EXPECT_EQ(Text("DPI_edit_3"), "1000");
    EXPECT_EQ(StoredStage(3)["StageDPIX"].asInt(), before);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(MousePage, NoticeFromTheMouseShowsItsProfileAndStageAfterTheUiThreadRuns)
{
    Connect(false);
    // The notice comes from the simulated mouse, and the page changes only once the host runs the
    // work posted to the UI thread. RunUntil waits for the stage 2 check and fails if it never
    // appears.
    sim->Mouse().SendNotice(0x1123);
    ASSERT_TRUE(host.RunUntil([&] { return Option("DPI_select_check_2")->IsSelected(); }));
    EXPECT_EQ(Device().Commands().RecordCopy().profile, 3);
    EXPECT_EQ(Device().Profile().GetActiveStage(), 2);
    // Exactly one stage check is selected: the stage the notice brought.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Option("DPI_select_check_" + std::to_string(i))->IsSelected(), i == 2) << i;
    EXPECT_FALSE(Find("DPI_enable_check_2")->IsEnabled()) << "the current stage cannot be disabled";
}

TEST_F(MousePage, TheLastEnabledStageCannotBeSwitchedOff)
{
    Connect(false);
    const int current = Device().Profile().GetActiveStage();
    // Picks a second stage that differs from the current one: 6, or 5 when the current stage is 6.
    const int last = current == 6 ? 5 : 6;
    // Switches off every stage but these two, so two remain on.
    for (int i = 0; i < 7; ++i) {
        if (i != current && i != last)
            Option("DPI_enable_check_" + std::to_string(i))->Selected(false);
    }
    EXPECT_TRUE(Find("DPI_enable_check_" + std::to_string(last))->IsEnabled()) << "two stages are still on";
    Option("DPI_enable_check_" + std::to_string(last))->Selected(false);

    // With last off only the current stage remains on. Its check is disabled and stays selected,
    // and last's layout is greyed out.
    EXPECT_FALSE(Find("DPI_layout_" + std::to_string(last))->IsEnabled());
    EXPECT_FALSE(Find("DPI_enable_check_" + std::to_string(current))->IsEnabled());
    EXPECT_TRUE(Option("DPI_enable_check_" + std::to_string(current))->IsSelected());
    const Bytes region = Firmware().ProfileRegion();
    int enabled = 0;
    for (int i = 0; i < 7; ++i)
        enabled += region[kStageBytes + 9 * i];
    EXPECT_EQ(enabled, 1) << "the mouse holds one enabled stage";

    Option("DPI_enable_check_" + std::to_string(last))->Selected(true);
    EXPECT_TRUE(Find("DPI_enable_check_" + std::to_string(last))->IsEnabled()) << "switching one on frees the others";
    EXPECT_TRUE(Find("DPI_layout_" + std::to_string(last))->IsEnabled());
}

TEST_F(MousePage, TypedValuesTurnIntoIndexesAndBackBySensorRule)
{
    Connect(false);
    // Traces typed text to index and back. "30" is below the lowest value, giving index 0, shown
    // as 50, and empty text gives 0 too. "1625" gives (1625 − 50) / 50 = 31.5, cut to 31 and shown
    // as 50 × 31 + 50 = 1600. "26000" is capped at index 199, shown as 10000.
    const struct {
        const char* typed;
        int index;
        const char* shown;
    } cases[] = {{"30", 0, "50"}, {"", 0, "50"}, {"1625", 31, "1600"}, {"26000", 199, "10000"}};
    for (const auto& c : cases) {
        Find("DPI_edit_2")->SetText(c.typed);
        // Losing focus is what commits the typed text. The edit, the slider and the mouse are then
        // all checked for the same index.
        Send("DPI_edit_2", "killfocus");
        EXPECT_EQ(Text("DPI_edit_2"), c.shown) << c.typed;
        EXPECT_EQ(Slider("DPI_slider_2")->GetValue(), c.index) << c.typed;
        EXPECT_EQ(DeviceStageIndex(2), c.index) << c.typed;
    }
}

TEST_F(MousePage, ScrollLinesClearTheScrollPageCheckAndPointerPreferencesStayOnTheHost)
{
    Connect(false);
    Option("scrolls_page_check")->Selected(true);
    Slider("scroll_speed_slider")->SetValue(7);
    // Switching the check off and on again must leave the slider's 7 as it is.
    Option("scrolls_page_check")->Selected(false);
    Option("scrolls_page_check")->Selected(true);
    EXPECT_EQ(Slider("scroll_speed_slider")->GetValue(), 7) << "the slider keeps its value";
    auto system = Device().Profile().GetMouseSystem();
    EXPECT_EQ(system.words[MouseSystemSettings::ScrollPage], 1);

    Slider("scroll_speed_slider")->SetValue(5);
    // Committing a line count from the slider clears both the scroll-page check and its word in
    // the profile.
    Send("scroll_speed_slider", "valuechanged");
    EXPECT_FALSE(Option("scrolls_page_check")->IsSelected());
    system = Device().Profile().GetMouseSystem();
    EXPECT_EQ(system.words[MouseSystemSettings::ScrollPage], 0);
    EXPECT_EQ(system.words[MouseSystemSettings::WheelScrollLines], 5);
    EXPECT_TRUE(Requests().empty()) << "pointer preferences are not sent to the mouse";
}

TEST_F(MousePage, ChoicesReachTheRecordByIndexOrItemData)
{
    Connect(false);
    // A choice of -1 marks an option to select; otherwise it is the combo item to select. The
    // stored value is the item's data, not its position: device sleep item 4 stores 5, ble sleep
    // item 7 stores 30 and logo item 2 stores 6.
    const struct {
        const char* control;
        int choice;
        int recordByte; // -1: stored only in the profile
        int word;
        int stored;
    } cases[] = {
        {"polling_rate_option_1", -1, 11, MouseSystemSettings::ReportRate, 1},
        {"Silent_Altitude_option_1", -1, 82, MouseSystemSettings::SilentAltitude, 1},
        {"Ripple_option_1", -1, 84, MouseSystemSettings::Ripple, 1},
        {"Anti_Shake_combo_timeSelect", 4, 81, MouseSystemSettings::KeyDebounceTime, 4},
        {"device_sleep1_combo", 4, 79, MouseSystemSettings::DeviceSleep1, 5},
        {"ble_sleep2_combo", 7, 78, MouseSystemSettings::BleSleep2, 30},
        {"device_sleep2_combo", 0, 80, MouseSystemSettings::DeviceSleep2, 0},
        {"logo_led_mode_combo", 2, -1, MouseSystemSettings::LogoLedMode, 6},
        {"logo_led_mode_combo", 1, -1, MouseSystemSettings::LogoLedMode, 1},
    };
    for (const auto& c : cases) {
        if (c.choice < 0)
            Option(c.control)->Selected(true);
        else
            static_cast<CComboUI*>(Find(c.control)->GetInterface("Combo"))->SelectItem(c.choice);
        EXPECT_EQ(Device().Profile().GetMouseSystem().words[c.word], c.stored) << c.control;
        if (c.recordByte >= 0) {
            // Where a record byte is given, the simulated profile region must hold the same value
            // as the profile's word.
            EXPECT_EQ(Firmware().ProfileRegion()[static_cast<size_t>(c.recordByte)], c.stored) << c.control;
        }
    }
    EXPECT_TRUE(TimerArmed(MouseTile(), kTimerKeepAlive)) << "a new device sleep restarts the keep-alive";

    // A stored 6 shows the item that stores it.
    auto* logo = static_cast<CComboUI*>(Find("logo_led_mode_combo")->GetInterface("Combo"));
    // Item 2 stores 6. The second call moves the combo to item 0 with its extra arguments false,
    // and the refresh must bring item 2 back from the stored 6, found by item data rather than by
    // position.
    logo->SelectItem(2);
    logo->SelectItem(0, false, false);
    Device().RefreshPage();
    EXPECT_EQ(logo->GetCurSel(), 2);
}

TEST_F(MousePage, SleepCombosShowTheMinutesTheMouseHolds)
{
    Connect(false);
    MouseSystemSettings system = Device().Profile().GetMouseSystem();
    // The first sleep gets 0, and the second gets 4, which the second combo's list does not offer.
    system.words[MouseSystemSettings::DeviceSleep1] = 0;
    system.words[MouseSystemSettings::DeviceSleep2] = 4;
    Device().Profile().SetMouseSystem(system);
    Device().RefreshPage();
    auto shown = [&](const char* name) {
        auto* combo = static_cast<CComboUI*>(Find(name)->GetInterface("Combo"));
        return std::string(combo->GetItemAt(combo->GetCurSel())->GetText());
    };
    EXPECT_EQ(shown("device_sleep1_combo"), CResourceManager::GetInstance().ResolveText("%[page_sleep_off]"))
        << "0 is off, not the first number";
    EXPECT_EQ(shown("device_sleep2_combo"), "4 min") << "a number the list lacks is shown as it is";
    // A second refresh must not add the 4 min item again, so the list stays at 9 items.
    Device().RefreshPage();
    EXPECT_EQ(static_cast<CComboUI*>(Find("device_sleep2_combo")->GetInterface("Combo"))->GetCount(), 9)
        << "added once";
}

TEST_F(MousePage, TheLogoSpotIsDarkWhileTheLogoLightIsOff)
{
    Connect(false);
    LightInfo light = Device().GetLightSettings();
    light.selectItem = 0; // static: every spot lit
    light.brightness = 4;
    Device().SetLightSettings(light);
    // Advances the static effect so the spots are lit before the logo is switched.
    Device().StepLighting(1000);
    auto level = [&](int spot) {
        // Spot 14 is the logo and spot 13 the underglow. The light controls are indexed by spot.
        return static_cast<CDeviceKeyButtonUI*>(Device().LightControls()[static_cast<size_t>(spot)]->GetInterface("DeviceKeyButton"))
            ->GetLightLevel();
    };
    auto* logo = static_cast<CComboUI*>(Find("logo_led_mode_combo")->GetInterface("Combo"));
    // Item 0 turns the logo light off. The preview is repainted explicitly after each change.
    logo->SelectItem(0);
    Device().PaintLightPreview();
    EXPECT_EQ(level(14), 0) << "the logo";
    EXPECT_GT(level(13), 0) << "the underglow keeps the effect";
    logo->SelectItem(1);
    Device().PaintLightPreview();
    EXPECT_GT(level(14), 0);
}

TEST_F(MousePage, TheAssignmentListIsFilledWhileThePageIsOffScreen)
{
    Connect(false);
    auto* list = static_cast<CContainerUI*>(Find("device_setkeyinfo_list")->GetInterface("Container"));
    auto visibleRows = [&] {
        int rows = 0;
        for (int i = 0; i < list->GetCount(); ++i)
            rows += list->GetItemAt(i)->IsSetVisible();
        return rows;
    };
    const int shown = visibleRows();
    ASSERT_GT(shown, 0);
    // Hides the mouse page as if another tile were shown, refreshes, then shows it again. Rows
    // filled while hidden must keep their visibility.
    Device().SetInternVisible(false); // another product's page is shown
    Device().RefreshPage();
    Device().SetInternVisible(true);
    EXPECT_EQ(visibleRows(), shown);
}

TEST_F(MousePage, StageColourFromTheDialogReachesSwatchAndMouse)
{
    Connect(false);
    int opened = 0;
    // The dialog hook counts how often it opens and answers with 0xFF123456. Returning true means
    // the colour was accepted.
    Device().SetColourDialog([&](uint32_t& colour) {
        ++opened;
        colour = 0xFF123456;
        return true;
    });
    Send("DPI_color_option_1", "click");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Find("DPI_color_option_1")->GetBkColor(), 0xFF123456u);
    const Bytes region = Firmware().ProfileRegion();
    // Stage 1's colour is at 14 + 9 + 6 = 29 to 31: the three low bytes of 0xFF123456 in order,
    // without its 0xFF top byte.
    EXPECT_EQ(Bytes(region.begin() + kStageBytes + 9 + 6, region.begin() + kStageBytes + 9 + 9), (Bytes{0x12, 0x34, 0x56}));

    // A hook that returns false acts as a cancelled dialog.
    Device().SetColourDialog([](uint32_t&) { return false; });
    Send("DPI_color_option_1", "click");
    EXPECT_EQ(Find("DPI_color_option_1")->GetBkColor(), 0xFF123456u) << "cancel changes nothing";
}

TEST_F(MousePage, RepairButtonMarksTheMouseAndStartsTheFullRead)
{
    Connect(false);
    Bytes info = Firmware().InfoBlock();
    info[7] = 3; // neither prepared nor blank
    Firmware().SetInfoBlock(info);
    // Re-reading the device data with that byte makes the page show its error panel.
    Device().Commands().ReadDeviceData();
    EXPECT_TRUE(Visible("Error_device_Link"));
    Send("errordevice_connect_btn", "click");
    // The repair button writes 15 into byte 7 and arms the connect timer. After 500 ms the read
    // has run and the panel is hidden.
    EXPECT_EQ(Firmware().InfoBlock()[7], 15);
    EXPECT_TRUE(TimerArmed(MouseTile(), kTimerConnect));
    host.Advance(500);
    EXPECT_FALSE(Visible("Error_device_Link"));
}

TEST_F(MousePage, QuickSensitivityEditIsClampedAndMovesItsSliderWhichShowsItsValue)
{
    Connect(false);
    const struct {
        const char* typed;
        int value;
    } cases[] = {{"9000", 6500}, {"100", 200}, {"1234", 1234}};
    for (const auto& c : cases) {
        Find("tavix_DPI_edit_4")->SetText(c.typed);
        Send("tavix_DPI_edit_4", "killfocus");
        EXPECT_EQ(Text("tavix_DPI_edit_4"), std::to_string(c.value)) << c.typed;
        EXPECT_EQ(Slider("tavix_DPI_slider_4")->GetValue(), c.value) << c.typed;
    }
    // A drag on stage 6's slider updates only stage 6's edit.
    Slider("tavix_DPI_slider_6")->SetValue(3200);
    Send("tavix_DPI_slider_6", "movevaluechanged");
    EXPECT_EQ(Text("tavix_DPI_edit_6"), "3200");
    EXPECT_EQ(Text("tavix_DPI_edit_4"), "1234") << "each stage has its own pair";
}

TEST_F(MousePage, SettingsSwitchShowsItsPartAndAnUnknownPartShowsTheFirst)
{
    Connect(false);
    Option("mouse_device_seting_option_2")->Selected(true);
    EXPECT_EQ(TabIndex("mouse_device_seting_layout"), 2);
    Option("mouse_device_seting_option_1")->Selected(true);
    EXPECT_EQ(TabIndex("mouse_device_seting_layout"), 1);

    // An option past the parts (a skin with more options than parts).
    COptionUI* beyond = Option("mouse_device_seting_option_2");
    // Cleared first, so the Selected(true) below changes its state under the new name. No part 4
    // exists, so part 0 is shown.
    beyond->Selected(false, false);
    beyond->SetName("mouse_device_seting_option_4");
    beyond->Selected(true);
    EXPECT_EQ(TabIndex("mouse_device_seting_layout"), 0);
}

TEST_F(MousePage, ChosenProfileReachesTheMouseWithTheMacrosItsButtonsUse)
{
    Connect(false);
    MacroLibrary macros;
    // The macro is written into the mouse's own folder, next to its profiles.
    macros.SetFolder(Device().DeviceFolder());
    macros.LoadMacroList();
    std::string name;
    ASSERT_EQ(macros.NewMacro(name), kMacroDone);
    // One key event carrying 0x2C. Its uploaded step is checked at bytes 24 and 25 below.
    const std::vector<MacroEvent> events{{MacroEventType::Key, 0x2C, true, 10}};
    ASSERT_EQ(JsonFile().WriteJsonDocument(macros.MacroFilePath(0), MacroFile::Document(name, macros.Entries()[0].guid, events)), 0);

    CDeviceProfileUI* panel = ProfileCommands::PanelOf(Mouse());
    // Adds a second profile while the combo stays on item 0, so the edits below go to a file not
    // yet applied.
    ASSERT_EQ(panel->Add(), kProfileDone);
    CMouseProfiledata chosen;
    chosen.LoadProfile(panel->ProfilePathAt(1));
    chosen.SetProfilePath(panel->ProfilePathAt(1));
    std::vector<DpiStage> stages = chosen.GetDpiStages();
    // Seven above the mouse's current stage 3 index, so the applied profile is seen to differ.
    const int index = DeviceStageIndex(3) + 7;
    stages[3].dpiX = stages[3].dpiY = static_cast<uint16_t>(index);
    chosen.SetDpiStages(stages);
    std::vector<KeyAssignment> keys = chosen.GetKeyList();
    keys[3].current.function = KeyFunction::FromPacked(0x700000); // macro 0
    chosen.SetKeyList(keys);
    ASSERT_EQ(chosen.SaveProfile(), 0);

    static_cast<CComboUI*>(window->GetPaintManager().FindSubControlByName(panel, "device_profile_combo")->GetInterface("Combo"))
        ->SelectItem(1);
    // 400 ms is the wait after which a combo choice is applied.
    host.Advance(400);
    EXPECT_EQ(Device().Profile().GetProfilePath(), panel->ProfilePathAt(1));
    EXPECT_EQ(DeviceStageIndex(3), index);
    // The same rule as everywhere: an index of n shows 50 n + 50.
    EXPECT_EQ(Text("DPI_edit_3"), std::to_string(50 * index + 50)) << "the page shows the chosen profile";
    const Bytes memory = Firmware().MacroMemory();
    ASSERT_GE(memory.size(), 26u);
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 5), (Bytes{0xAA, 0x55, 26, 0, 1})) << "one macro uploaded";
    EXPECT_EQ(Bytes(memory.begin() + 24, memory.begin() + 26), (Bytes{0x8A, 0x2C})) << "its key step";
}
} // namespace
