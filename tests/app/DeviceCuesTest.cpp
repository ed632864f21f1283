/*
 * Checks how device changes reach the user: the on-screen indicator for DPI stage and profile
 * changes made on the mouse itself, the tray tool tip and badge for the battery, desktop
 * notifications sent over a private session bus, and the DeviceCues callbacks that feed qv742-ctl
 * watch. Each test drives the simulated devices through sim and moves the fixture host's clock
 * with Advance, RunUntil and RunPending, so timers fire without real waiting. Most tests start
 * with Connect, which leaves a linked, connected mouse behind the receiver.
 */
#include "AppFixture.h"

#include "app/DeviceCues.h"
#include "app/ProfileCommands.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "support/FakeBusService.h"
#include "support/PrivateBus.h"
#include "toolkit/OptionUI.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/LanguageList.h"
#include "ui/LanguageText.h"

#include <algorithm>

namespace {

using testsupport::FakeNotificationServer;

class DeviceCuesTest : public AppTest {
protected:
    // Plugs the receiver and scans, replaces the channel's sleep with a no-op so waits inside
    // device commands cost no real time, then advances 600 ms of host time for the connection to
    // complete; the ASSERT only ends Connect itself, not the calling test.
    void Connect()
    {
        Open();
        sim->Plug("receiver");
        ScanOnce();
        Device().Channel().SetSleepFunction([](int) {});
        host.Advance(600);
        ASSERT_TRUE(Device().IsConnected());
    }

    // Reaches the mouse's device object through the tile's "OrlithMouseDevice" interface and casts
    // it without a check.
    COrlithMouseDevice& Device() { return *static_cast<COrlithMouseDevice*>(Mouse()->GetInterface("OrlithMouseDevice")); }

    // What the indicator must say for a stage of the profile in use.
    IndicatorContent StageContent(int stage)
    {
        // The expected indicator: title is the stage's X DPI converted by the sensor from its
        // stored index, detail is the 1-based stage number, colour is packed as 0xRRGGBB; for
        // example red 255, green 128, blue 0 gives 0xFF8000.
        const DpiStage record = Device().Profile().GetDpiStages().at(stage);
        IndicatorContent content;
        content.title = std::to_string(Device().Commands().Sensor().IndexToDpi(record.dpiX)) + " DPI";
        content.detail = LanguageText::Format(&window->GetPaintManager(), "indicator_stage", stage + 1);
        content.hasColour = true;
        content.colour = (uint32_t{record.red} << 16) | (uint32_t{record.green} << 8) | record.blue;
        return content;
    }

    bool StageShown(int stage)
    {
        // Waits until the active stage matches and an indicator is up, since the stage can change
        // before the indicator is shown.
        return host.RunUntil([&] { return Device().Profile().GetActiveStage() == stage && host.ShownIndicator(); });
    }
};

TEST_F(DeviceCuesTest, TheMouseButtonShowsTheStageInItsColourAndTheNextChangeReplacesIt)
{
    Connect();
    sim->Mouse().SelectDpiStage(2);
    ASSERT_TRUE(StageShown(2));
    EXPECT_EQ(*host.ShownIndicator(), StageContent(2));
    EXPECT_EQ(host.IndicatorShows(), 1);

    // Half the show time passes, so the button press lands while the first indicator is still up.
    host.Advance(ChangeIndicator::kShowMs / 2);
    sim->Mouse().PressDpiButton();
    ASSERT_TRUE(host.RunUntil([&] { return host.IndicatorShows() == 2; }));
    const int next = Device().Profile().GetActiveStage();
    EXPECT_NE(next, 2);
    EXPECT_EQ(*host.ShownIndicator(), StageContent(next)) << "the newer change takes its place";
    // Counted from the newer change, the indicator is still up 1 ms before kShowMs and gone
    // exactly at it.
    host.Advance(ChangeIndicator::kShowMs - 1);
    EXPECT_NE(host.ShownIndicator(), nullptr) << "shown for its whole time from the newer change";
    host.Advance(1);
    EXPECT_EQ(host.ShownIndicator(), nullptr);

    // A profile shows by the name the profile list gives it, or by its number past the list's end.
    CDeviceProfileUI* panel = ProfileCommands::PanelOf(Mouse());
    ASSERT_NE(panel, nullptr);
    // Adds a second profile and names it, so profile index 1 has a name from the list while index
    // 5 lies past the list's end.
    ASSERT_EQ(panel->Add(), kProfileDone);
    panel->Select(1, false);
    ASSERT_EQ(panel->Rename("Arena"), kProfileDone);
    const std::string second = LanguageText::Format(&window->GetPaintManager(), "indicator_profile", 2);
    sim->Mouse().SelectProfile(1);
    ASSERT_TRUE(host.RunUntil([&] { return host.IndicatorShows() == 3; }));
    EXPECT_EQ(host.ShownIndicator()->title, "Arena");
    EXPECT_EQ(host.ShownIndicator()->detail, second);
    EXPECT_FALSE(host.ShownIndicator()->hasColour);
    // Past the list there is no name, so the title becomes the 1-based profile number (6) and the
    // detail is empty.
    sim->Mouse().SelectProfile(5);
    ASSERT_TRUE(host.RunUntil([&] { return host.IndicatorShows() == 4; }));
    EXPECT_EQ(host.ShownIndicator()->title, LanguageText::Format(&window->GetPaintManager(), "indicator_profile", 6));
    EXPECT_EQ(host.ShownIndicator()->detail, "");
}

TEST_F(DeviceCuesTest, NothingShowsForChangesOnThePageOrWhenSwitchedOff)
{
    Connect();
    auto* option = static_cast<COptionUI*>(Find("DPI_select_check_3")->GetInterface("Option"));
    // A stage chosen on the page by the user: once pending work runs, the device follows, but no
    // indicator is shown.
    option->Selected(true);
    host.RunPending();
    ASSERT_EQ(Device().Profile().GetActiveStage(), 3);
    EXPECT_EQ(host.IndicatorShows(), 0) << "the user's own change on the page";

    window->Cues().SetIndicatorOn(false);
    sim->Mouse().SelectDpiStage(1);
    ASSERT_TRUE(host.RunUntil([&] { return Device().Profile().GetActiveStage() == 1; }));
    host.RunPending();
    EXPECT_EQ(host.IndicatorShows(), 0);
    // Switching the indicator off is written to the settings store as 0 under the language list's
    // key.
    platform::SettingsStore stored(platform::SettingsStore::DefaultPath());
    EXPECT_EQ(stored.QueryDword(LanguageList::kSettingsKey, DeviceCues::kIndicatorValue), 0u) << "kept for the next start";

    window->Cues().SetIndicatorOn(true);
    sim->Mouse().SelectDpiStage(4);
    EXPECT_TRUE(StageShown(4));
}

// The battery as the tray shows it, with a notification server on the test's own session bus:
// the level in the tool tip, one notification and the mark when it drops to 10 %, nothing
// while the mouse is out of range.
TEST_F(DeviceCuesTest, ALowBatteryGivesOneNotificationAndTheTrayMark)
{
    // The session bus address is set before Connect, so the program's notifications go to the fake
    // server on the test's own bus.
    testsupport::PrivateBus bus(dir.Path(), "session");
    ASSERT_TRUE(bus.Ready());
    testsupport::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    FakeNotificationServer server(bus.Address());
    ASSERT_TRUE(server.Ready());
    Connect();
    const std::string name = LanguageText::Resolve(&window->GetPaintManager(), "device_name_" + Device().FamilyName());
    sim->SetBattery("receiver:80:2");
    host.Advance(20000);
    EXPECT_NE(host.TrayToolTip().find(name + ": 80 %"), std::string::npos) << host.TrayToolTip();
    EXPECT_FALSE(host.TrayBadge());

    sim->SetBattery("receiver:10:2");
    // Ten seconds after the level drops there is still no notification; after a further minute
    // there is exactly one.
    host.Advance(10000);
    EXPECT_TRUE(server.Calls().empty()) << "one reading does not count";
    host.Advance(60000);
    ASSERT_EQ(server.Calls().size(), 1u);
    const FakeNotificationServer::Call call = server.Calls()[0];
    EXPECT_EQ(call.application, "QV742-CORE");
    EXPECT_EQ(call.summary, LanguageText::Resolve(&window->GetPaintManager(), "battery_low_title"));
    EXPECT_NE(call.body.find(name), std::string::npos) << call.body;
    // Urgency 2 is critical in the desktop notification standard.
    EXPECT_EQ(call.urgency, 2);
    EXPECT_TRUE(host.TrayBadge());
    EXPECT_NE(host.TrayToolTip().find(name + ": 10 %"), std::string::npos) << host.TrayToolTip();

    // Out of range, the badge clears, the battery poll timer is disarmed and the tool tip says out
    // of range; once linked again, the badge and timer come back without a second notification.
    sim->Mouse().Unlink();
    host.Advance(10000);
    EXPECT_FALSE(host.TrayBadge()) << "out of range";
    host.Advance(10000); // a poll begun before the link watch saw it go
    EXPECT_FALSE(TimerArmed(MouseTile(), kTimerPower)) << "no answer can come while it is away";
    EXPECT_NE(host.TrayToolTip().find(LanguageText::Resolve(&window->GetPaintManager(), "battery_tip_out_of_range")),
              std::string::npos)
        << host.TrayToolTip();
    sim->Mouse().Link();
    host.Advance(30000);
    EXPECT_TRUE(host.TrayBadge());
    EXPECT_TRUE(TimerArmed(MouseTile(), kTimerPower));
    EXPECT_EQ(server.Calls().size(), 1u) << "told once until it charged";
}

// A product without a battery is listed by how it is connected: the keyboard on its cable, through
// its receiver and away from it; it is left out once unplugged and never marks the icon.
TEST_F(DeviceCuesTest, AProductWithoutABatteryIsListedByItsConnection)
{
    Open();
    window->SetSimulatedDevices(sim); // the keyboard's rows in the match table
    auto text = [&](const char* key) { return LanguageText::Resolve(&window->GetPaintManager(), key); };
    // Cuts the keyboard's line out of the tool tip up to its newline, or to the end when it is the
    // last line; empty when the keyboard is not listed.
    auto keyboardLine = [&]() {
        const std::string tip = host.TrayToolTip();
        const size_t at = tip.find(text("device_name_keyboard") + ": ");
        return at == std::string::npos ? std::string() : tip.substr(at, tip.find('\n', at) - at);
    };
    // Devices found by each scan also get the no-op sleep before the clock moves on.
    auto scan = [&](int ms) {
        ScanOnce();
        for (COrlithUSBDevice* device : window->Devices().AllDevices())
            device->Channel().SetSleepFunction([](int) {});
        host.Advance(ms);
    };
    sim->Plug("keyboard");
    scan(1000);
    EXPECT_EQ(keyboardLine(), text("device_name_keyboard") + ": " + text("battery_tip_wired")) << host.TrayToolTip();
    EXPECT_FALSE(host.TrayBadge());

    sim->Unplug("keyboard");
    scan(0);
    EXPECT_EQ(keyboardLine(), "") << host.TrayToolTip();

    sim->Plug("keyboard-receiver");
    scan(1000);
    EXPECT_EQ(keyboardLine(), text("device_name_keyboard") + ": " + text("battery_tip_wireless")) << host.TrayToolTip();
    sim->KeyboardProducts().Unlink();
    // A little over five seconds after the link drops, the keyboard is listed as out of range and
    // still never marks the icon.
    host.Advance(5100);
    EXPECT_EQ(keyboardLine(), text("device_name_keyboard") + ": " + text("battery_tip_out_of_range")) << host.TrayToolTip();
    EXPECT_FALSE(host.TrayBadge());
}

// What qv742-ctl watch carries: every change of the mouse's own button, also with the indicator
// off, and a battery reading only when it differs from the one before.
TEST_F(DeviceCuesTest, WatchersHearTheButtonsChangesAndEachNewBatteryReadingOnce)
{
    Connect();
    std::vector<std::string> heard;
    DeviceCues& cues = window->Cues();
    cues.onStageChanged = [&](COrlithUSBDevice&, int stage, int dpi) {
        heard.push_back("stage " + std::to_string(stage) + " " + std::to_string(dpi));
    };
    cues.onProfileChanged = [&](COrlithUSBDevice&, int profile) { heard.push_back("profile " + std::to_string(profile)); };
    cues.onBatteryChanged = [&](COrlithUSBDevice&, const BatteryReading& reading) {
        heard.push_back("battery " + std::to_string(reading.level));
    };
    // The indicator is off, yet the callbacks must still fire for each change.
    cues.SetIndicatorOn(false);

    sim->Mouse().SelectDpiStage(2);
    ASSERT_TRUE(host.RunUntil([&] { return !heard.empty(); }));
    // The expected DPI is computed the same way as the indicator title, from stage 2's stored X
    // index.
    const int dpi = Device().Commands().Sensor().IndexToDpi(Device().Profile().GetDpiStages().at(2).dpiX);
    EXPECT_EQ(heard.front(), "stage 2 " + std::to_string(dpi));
    sim->Mouse().SelectProfile(1);
    ASSERT_TRUE(host.RunUntil([&] { return heard.back() == "profile 1"; }));

    sim->SetBattery("receiver:55:2");
    // A minute of host time holds several battery reads at 55, and only the first one counts as a
    // change.
    host.Advance(60000);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "battery 55"), 1) << "read six times, changed once";
    EXPECT_EQ(heard.back(), "battery 55");
}

} // namespace
