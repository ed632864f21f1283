/*
 * Drives the main window over simulated USB products through the shared fixture. Each test plugs
 * or unplugs products, scans once, advances the host's clock or runs its pending work, then reads
 * tiles, timers, channels and files. The tests cover startup and the empty state, wired and
 * receiver arrival and removal, the link retry, and a long plug storm checked against the live
 * heap. They also cover the repair of profile values a product does not offer, selection, power,
 * the tray, shutdown, the monitor-dependent scale and the single-instance hand-off. Open(true)
 * leaves scanning to the scan thread, so those tests poll with RunPending instead of calling
 * ScanOnce.
 */
#include "AppFixture.h"

#include "app/CMpDevicePowerUI.h"
#include "device/DeviceKind.h"
#include "device/headset/COrlithHS6533Device.h"
#include "device/keyboard/COrlithKeyboardDevice.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "device/pad/COrlithMousePadDevice.h"
#include "profile/JsonFile.h"
#include "support/LiveHeap.h"
#include "platform/MessageBus.h"
#include "platform/SingleInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

namespace {

using MainWindow = AppTest;

// What the live heap may move by over a storm without counting as growth: a few stray buffers.
constexpr size_t kFlatHeapSlack = 64 * 1024;

// With no product, both tiles are built but show no device, and the window stays hidden.
TEST_F(MainWindow, StartsHiddenWithTheMouseAndKeyboardPagesBuilt)
{
    Open();
    EXPECT_FALSE(window->IsVisible());
    ASSERT_EQ(window->Devices().TileCount(), 2);
    EXPECT_FALSE(window->Devices().TileAt(0)->IsPresent());
    EXPECT_FALSE(window->Devices().TileAt(1)->IsPresent());
    EXPECT_STREQ(Mouse()->GetClass(), "OrlithMouseDevice");
}

// Polls for up to 5000 ms in 10 ms steps, running the UI work the scan thread posts, until a third
// tile exists. The pad's arrival builds the mouse and keyboard tiles as well, and they keep the
// first two places.
TEST_F(MainWindow, WithAScanThePagesWaitForTheFirstArrivalWhoseTileStillComesAfterTheMouseAndKeyboard)
{
    Open(true);
    EXPECT_EQ(window->Devices().TileCount(), 0) << "nothing shown yet needs a page";
    sim->Plug("pad");
    for (int waited = 0; waited < 5000 && window->Devices().TileCount() < 3; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        host.RunPending();
    }
    ASSERT_EQ(window->Devices().TileCount(), 3);
    const int kinds[] = {kDeviceMouse, kDeviceKeyboard, kDeviceMousePad};
    for (int tile = 0; tile < 3; ++tile)
        EXPECT_EQ(window->Devices().TileAt(tile)->TileKind(), kinds[tile]) << "tile " << tile;
    EXPECT_TRUE(window->Devices().TileAt(2)->IsPresent());
}

TEST_F(MainWindow, ADamagedAudioLightingFileIsKeptAsideAndReplacedByTheDefault)
{
    // Unparsable JSON is written where the audio lighting file lives before the window opens.
    // Opening must move those bytes aside under a .damaged- name and write a fresh file that has a
    // Device entry.
    std::filesystem::create_directories(dir / "data/QV742-CORE");
    testsupport::WriteFileBytes(dir / "data/QV742-CORE/AudioFile.json", "{ broken");
    Open();
    int copies = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir / "data/QV742-CORE")) {
        if (item.path().filename().string().rfind("AudioFile.json.damaged-", 0) == 0) {
            EXPECT_EQ(testsupport::ReadFileBytes(item.path().string()), "{ broken");
            ++copies;
        }
    }
    EXPECT_EQ(copies, 1);
    std::string fresh = testsupport::ReadFileBytes(dir / "data/QV742-CORE/AudioFile.json");
    EXPECT_NE(fresh.find("\"Device\""), std::string::npos);
}

TEST_F(MainWindow, PluggingTheWiredMouseShowsAndSelectsItsTileAndStartsTheFullRead)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    EXPECT_TRUE(MouseTile()->IsPresent());
    EXPECT_TRUE(MouseTile()->IsDeviceSelected());
    EXPECT_EQ(window->SelectedDevice(), Mouse());
    EXPECT_FALSE(Visible("No_device_Link"));
    EXPECT_TRUE(window->IsVisible()) << "brought to the front";
    EXPECT_TRUE(Mouse()->IsConnected());
    EXPECT_FALSE(Mouse()->Channel().IsReceiverMode());
    EXPECT_TRUE(Mouse()->IsNotificationOpen(false));
    // The tile's connect timer is armed on arrival; 500 ms later it has run and armed the preview
    // timer.
    EXPECT_TRUE(TimerArmed(MouseTile(), kTimerConnect));
    host.Advance(500);
    EXPECT_FALSE(TimerArmed(MouseTile(), kTimerConnect));
    EXPECT_TRUE(TimerArmed(MouseTile(), kTimerPreview)) << "1001 starts the preview 1000";
}

TEST_F(MainWindow, ReceiverTakesOverWhenTheCableLeavesWithoutHidingTheTile)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    // A receiver arriving while the cable is plugged leaves the channel on the cable. When the
    // cable leaves, the same device switches to receiver mode and its tile stays shown.
    sim->Plug("receiver");
    ScanOnce();
    EXPECT_FALSE(Mouse()->Channel().IsReceiverMode()) << "the cable keeps the channel";
    EXPECT_TRUE(MouseTile()->IsPresent());

    sim->Unplug("mouse");
    ScanOnce();
    EXPECT_TRUE(Mouse()->IsConnected());
    EXPECT_TRUE(Mouse()->Channel().IsReceiverMode());
    EXPECT_TRUE(MouseTile()->IsPresent());
    EXPECT_FALSE(Visible("No_device_Link"));
}

TEST_F(MainWindow, AReceiverWithoutItsMouseRetriesEveryFiveSecondsUntilLinked)
{
    Open();
    // The mouse is unlinked, so the receiver connects but the tile stays hidden. The first try
    // fails within 500 ms and another follows every 5000 ms; once linked, the next retry shows the
    // tile and resets the count.
    sim->Unlink();
    sim->Plug("receiver");
    ScanOnce();
    EXPECT_TRUE(Mouse()->IsConnected());
    EXPECT_FALSE(MouseTile()->IsPresent());
    host.Advance(500);
    EXPECT_FALSE(MouseTile()->IsPresent());
    EXPECT_EQ(MouseTile()->RetryCount(), 1);
    host.Advance(5000);
    EXPECT_EQ(MouseTile()->RetryCount(), 2);

    sim->Link();
    host.Advance(5000);
    EXPECT_TRUE(MouseTile()->IsPresent()) << "shown within 5 s of the link";
    EXPECT_EQ(MouseTile()->RetryCount(), 0);
}

// Two thousand plug cycles over every product, each with its connect read: the window ends as it
// began, and memory stays flat: after a first few hundred cycles have filled what is filled once
// (pages, caches, the allocator's own), the rest leave the live heap where it was, the simulated
// products' records of their traffic set aside. Built with AddressSanitizer, the suite's leak
// report covers everything they left.
TEST_F(MainWindow, AStormOfPlugCyclesOverEveryProductLeavesNothingBehind)
{
    // The window is built by hand instead of through Open, so its threads stay off and the
    // simulation is attached before Create.
    window = std::make_unique<CMainWnd>(dir / "run");
    window->SetStartThreads(false);
    window->SetSimulatedDevices(sim);
    window->Create(nullptr, "QV742-CORE", 0x96CA0000, 0, 0, 0, 800, 572);
    host.RunPending();
    // No real pauses: the products answer at once and the channels do not wait between request
    // and answer (pad and headset get their device objects when they arrive).
    sim->SetLatencyMs(0);
    // Pad and headset device objects appear only when they arrive, so the no-wait settings are
    // applied again after each scan.
    auto withoutPauses = [&] {
        for (COrlithUSBDevice* device : window->Devices().AllDevices()) {
            device->Channel().SetSleepFunction([](int) {});
            device->SetLinkRetryPause(0);
        }
    };
    const char* const kProducts[] = {"mouse", "receiver", "pad", "headset", "keyboard", "keyboard-receiver"};
    constexpr int kCycles = 2000;
    // At cycle 300 the simulation's records are cleared and the baseline is taken, which leaves
    // 2000 - 300 = 1700 measured cycles.
    constexpr int kSettlingCycles = 300;
    size_t settled = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        if (cycle == kSettlingCycles) {
            sim->ClearRecords();
            settled = testsupport::LiveHeapBytes();
        }
        // cycle % 6 walks the six products in turn, so each is plugged about 333 times.
        const char* product = kProducts[cycle % std::size(kProducts)];
        ASSERT_TRUE(sim->Plug(product)) << product;
        ScanOnce();
        withoutPauses();
        // Every 50th cycle waits 1500 ms so the whole connect read runs; the others unplug after
        // 20 ms.
        host.Advance(cycle % 50 == 0 ? 1500 : 20); // now and then the whole connect read
        sim->Unplug(product);
        ScanOnce();
    }
    EXPECT_TRUE(Visible("No_device_Link"));
    for (COrlithUSBDevice* device : window->Devices().AllDevices())
        EXPECT_FALSE(device->IsConnected());
    // The records are cleared again so what the simulation kept of the traffic does not count as
    // growth.
    sim->ClearRecords();
    const size_t after = testsupport::LiveHeapBytes();
    std::printf("live heap after %d cycles: %zu bytes, after %d: %zu bytes\n", kSettlingCycles, settled, kCycles, after);
    EXPECT_LT(after, settled + kFlatHeapSlack) << "1,700 more cycles grew the live heap by " << (after - settled) << " bytes";
}

// The profile object of a device of any family.
CBasicProfiledata& ProfileOf(COrlithUSBDevice& device)
{
    // Asks for each family's interface in turn and returns the first match. Any device that is not
    // a mouse, keyboard or pad is cast as a headset, so callers must pass a device of one of the
    // four families.
    if (auto* mouse = static_cast<COrlithMouseDevice*>(device.GetInterface("OrlithMouseDevice")))
        return mouse->Profile();
    if (auto* keyboard = static_cast<COrlithKeyboardDevice*>(device.GetInterface("OrlithKeyboardDevice")))
        return keyboard->Profile();
    if (auto* pad = static_cast<COrlithMousePadDevice*>(device.GetInterface("OrlithMousePadDevice")))
        return pad->Profile();
    return static_cast<COrlithHS6533Device*>(device.GetInterface("OrlithHS6533Device"))->Profile();
}

// Every family's device holds the profile it loads to what the product offers (the keep-aside
// table of the profile tests goes through each value; this is the devices' side): the default's
// value takes the place of one the product does not offer, the file as it was stays beside it,
// and the device works with the repaired value.
TEST_F(MainWindow, EveryFamilyRepairsAValueItsProductDoesNotOfferWhenItLoadsAProfile)
{
    // Each row names a family, the section and key inside the profile's Device[0] entry, and a
    // value that family's product does not offer; ~0 as a 64-bit integer is the largest such
    // value.
    struct Row {
        int kind;
        std::vector<const char*> path;
        Json::Value value;
    };
    const Row rows[] = {
        {kDeviceMouse, {"LightInfo", "SelectItem"}, 255},
        {kDeviceMouse, {"ReportStages", "key_debounce_time"}, ~Json::UInt64 {0}},
        {kDeviceKeyboard, {"LightInfo", "SelectItem"}, 200},
        {kDeviceKeyboard, {"SystemStages", "PollingRate"}, 9},
        {kDeviceMousePad, {"LightInfo", "SelectItem"}, 9},
        {kDeviceMousePad, {"LightInfo", "Speed"}, 5},
        {kDeviceHs6533, {"LightInfo", "SelectItem"}, 64},
        {kDeviceHs6533, {"SystemSetStages", "MicInValue"}, 1000},
    };
    Open();
    window->SetSimulatedDevices(sim);
    // All four products are plugged and given 1500 ms with no channel pauses, so each has loaded
    // its profile before the rows run.
    for (const char* product : {"mouse", "keyboard", "pad", "headset"}) {
        ASSERT_TRUE(sim->Plug(product));
        ScanOnce();
    }
    for (COrlithUSBDevice* device : window->Devices().AllDevices())
        device->Channel().SetSleepFunction([](int) {});
    host.Advance(1500);
    for (const Row& row : rows) {
        COrlithUSBDevice* device = nullptr;
        for (COrlithUSBDevice* each : window->Devices().AllDevices())
            device = !device && each->Kind() == row.kind && each->IsConnected() ? each : device;
        ASSERT_NE(device, nullptr) << row.kind;
        CBasicProfiledata& profile = ProfileOf(*device);
        const std::string path = profile.GetProfilePath();
        SCOPED_TRACE(path + " " + row.path[0] + "/" + row.path[1]);
        // The profile in use must be a copy, since the test writes into it and reads the shipped
        // default as the expected value.
        ASSERT_NE(path, profile.GetDefaultProfilePath());
        JsonFile json;
        const Json::Value shipped = json.ReadJsonDocument(profile.GetDefaultProfilePath())["Device"][0][row.path[0]][row.path[1]];
        Json::Value document = json.ReadJsonDocument(path);
        document["Device"][0][row.path[0]][row.path[1]] = row.value;
        const std::string original = JsonFile::StyledText(document);
        testsupport::WriteFileBytes(path, original);
        const std::string prefix = std::filesystem::path(path).filename().string() + ".damaged-";
        // Lists .damaged- copies left by earlier rows of the same device, so only the copy this
        // row makes is counted.
        std::vector<std::filesystem::path> before;
        for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            if (item.path().filename().string().rfind(prefix, 0) == 0)
                before.push_back(item.path());

        // Loading the edited file must put the default's value back into it and leave exactly one
        // new copy holding the edited bytes.
        device->ApplyProfile(path);
        host.RunPending();

        EXPECT_EQ(json.ReadJsonDocument(path)["Device"][0][row.path[0]][row.path[1]], shipped);
        int copies = 0;
        for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
            if (item.path().filename().string().rfind(prefix, 0) != 0 ||
                std::find(before.begin(), before.end(), item.path()) != before.end())
                continue;
            ++copies;
            EXPECT_EQ(testsupport::ReadFileBytes(item.path().string()), original) << "the file as it was";
        }
        EXPECT_EQ(copies, 1);
        // Only the lighting mode is read back from the device, to show that the running settings
        // use the repaired value.
        if (std::string(row.path[0]) == "LightInfo" && std::string(row.path[1]) == "SelectItem")
            EXPECT_EQ(device->GetLightSettings().selectItem, shipped.asInt()) << "the device works with the repair";
    }
}

TEST_F(MainWindow, UnpluggingTheOnlyDeviceShowsTheEmptyStateAndResetsThePages)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    sim->Unplug("mouse");
    ScanOnce();
    EXPECT_FALSE(MouseTile()->IsPresent());
    EXPECT_FALSE(Mouse()->IsConnected());
    EXPECT_TRUE(Visible("No_device_Link"));
    // Removing the last device brings back the empty state and returns both page switches to their
    // first tab.
    EXPECT_EQ(TabIndex("device_switch"), 0);
    EXPECT_EQ(TabIndex("device_power_switch"), 0);
}

TEST_F(MainWindow, PreviousAndNextStopAtTheEnds)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    sim->Plug("pad");
    ScanOnce();
    ASSERT_EQ(window->Devices().TileCount(), 3);
    CDeviceOptionUI* pad = window->Devices().TileAt(2);
    ASSERT_TRUE(pad->IsPresent());
    // The pad is in tile 2 and the first arrival keeps the selection. Previous from the first
    // device and next from the last leave the selection as it is, and the keyboard tile, which has
    // no product, is passed over.
    EXPECT_EQ(window->SelectedDevice(), Mouse()) << "the second device does not steal the selection";

    window->Devices().SelectPrevious();
    EXPECT_EQ(window->SelectedDevice(), Mouse());
    window->Devices().SelectNext();
    EXPECT_EQ(window->SelectedDevice(), pad->Device());
    window->Devices().SelectNext();
    EXPECT_EQ(window->SelectedDevice(), pad->Device());
    window->Devices().SelectPrevious();
    EXPECT_EQ(window->SelectedDevice(), Mouse());
}

TEST_F(MainWindow, UninitialisedDeviceShowsTheErrorStateAndLeavesTheEmptyStateAlone)
{
    Open();
    bool emptyBefore = Visible("No_device_Link");
    // wParam 0 shows the error view and 1 hides it; neither changes the empty-state view.
    window->SendMessage(kMsgDeviceInitialised, 0, 0);
    EXPECT_TRUE(Visible("Error_device_Link"));
    EXPECT_EQ(Visible("No_device_Link"), emptyBefore);
    window->SendMessage(kMsgDeviceInitialised, 1, 0);
    EXPECT_FALSE(Visible("Error_device_Link"));
}

TEST_F(MainWindow, NoticeFromTheMouseArmsTheReReadOnTheUiThread)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    host.Advance(600);
    // The notice comes in from the simulated product, so the UI side arms the reload timer later;
    // RunUntil waits for that. 50 ms on, the timer has fired and was not armed again.
    sim->Mouse().SendNotice(0x0401);
    ASSERT_TRUE(host.RunUntil([&] { return TimerArmed(MouseTile(), kTimerReload); }));
    host.Advance(50);
    EXPECT_FALSE(TimerArmed(MouseTile(), kTimerReload)) << "1002 ran once";
}

TEST_F(MainWindow, KeyboardNoticeZeroReReadsOnlyInTheCustomColourMode)
{
    Open();
    window->SetSimulatedDevices(sim);
    sim->Plug("keyboard");
    ScanOnce();
    host.Advance(600);
    COrlithUSBDevice* keyboard = nullptr;
    // Keeps the last connected device in the keyboard list.
    for (COrlithUSBDevice* device : window->Devices().Keyboards())
        keyboard = device->IsConnected() ? device : keyboard;
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(keyboard->IsNotificationOpen(false));
    CControlUI* tile = keyboard->Tile();
    auto setMode = [&](int mode) {
        LightInfo light = keyboard->GetLightSettings();
        light.selectItem = static_cast<uint8_t>(mode);
        keyboard->SetLightSettings(light);
    };

    setMode(5);
    sim->Keyboard().SendNotice(0);
    // Once the record shows profile 3 from this second notice, the first notice has been handled,
    // so the timer check that follows cannot run ahead of it.
    sim->Keyboard().SendNotice(0x1003); // a profile notice after it shows the first was read
    auto& commands = static_cast<COrlithKeyboardDevice*>(keyboard->GetInterface("OrlithKeyboardDevice"))->Commands();
    ASSERT_TRUE(host.RunUntil([&] { return commands.RecordCopy().profile == 3; }));
    EXPECT_FALSE(TimerArmed(tile, kTimerReload)) << "code 0 means nothing in other modes";

    // In lighting mode 20, the same notice 0 arms the reload timer.
    setMode(20);
    sim->Keyboard().SendNotice(0);
    EXPECT_TRUE(host.RunUntil([&] { return TimerArmed(tile, kTimerReload); }));
}

TEST_F(MainWindow, SelectingAConnectedMouseRestartsPowerPollingAndEndsItsSuspension)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    EXPECT_TRUE(TimerArmed(MouseTile(), kTimerPower));
    // The channel is suspended here. Showing tile 0 as selected lifts the suspension, and within
    // 50 ms a request with 0x1A in byte 3 goes out.
    Mouse()->Channel().SetSuspended(true); // as while the firmware updater had the device
    window->Devices().ShowTile(0, true, true);
    EXPECT_FALSE(Mouse()->Channel().IsSuspended());
    sim->Mouse().Firmware().ClearRequests();
    host.Advance(50);
    ASSERT_FALSE(sim->Mouse().Firmware().Requests().empty());
    EXPECT_EQ(sim->Mouse().Firmware().Requests().back()[3], 0x1A) << "the power status was read from the device";
}

TEST_F(MainWindow, PowerTileShowsTheLevelCappedAtOneHundred)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    CControlUI* value = window->GetPaintManager().FindControl("device_power_value");
    ASSERT_NE(value, nullptr);
    // A first report byte of 150 is shown as 100%, the cap.
    const uint8_t report[] = {150, 0, 0, 1};
    static_cast<CMpDevicePowerUI*>(Mouse()->PowerTile())->ShowStatus(report, sizeof report);
    EXPECT_EQ(std::string(value->GetText()), "100%");
}

TEST_F(MainWindow, TrayClickHidesAndShowsTheWindowAndSuspendIgnoresIt)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    ASSERT_TRUE(window->IsVisible());
    host.ClickTray(WM_LBUTTONUP);
    host.RunPending();
    EXPECT_FALSE(window->IsVisible());
    host.ClickTray(WM_LBUTTONUP);
    host.RunPending();
    EXPECT_TRUE(window->IsVisible());

    // wParam 4 makes the window treat the system as suspending and ignore tray clicks; 0x12 ends
    // that, and clicks toggle the window again.
    window->SendMessage(WM_POWERBROADCAST, 4, 0);
    host.ClickTray(WM_LBUTTONUP);
    host.RunPending();
    EXPECT_TRUE(window->IsVisible()) << "asleep: the tray does nothing";
    window->SendMessage(WM_POWERBROADCAST, 0x12, 0);
    host.ClickTray(WM_LBUTTONUP);
    host.RunPending();
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(MainWindow, ShutdownEndsWhileTheScanThreadWaitsInSendMessage)
{
    Open(true);
    sim->Plug("mouse");
    // Nobody pumps the UI queue: the scan thread's arrival waits in SendMessage.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    window->DestroyWindow();
    EXPECT_TRUE(window->ScanThread().Stop(0)) << "the scan thread has ended";
}

// The window is laid out at 1000 x 640 units: 150 % above 1500 x 960, else 100 %, and on a
// screen too small for that the largest scale at which it still fits.
TEST(MainWindowScale, TakesTheLargestScaleThatFitsTheMonitor)
{
    const struct {
        int width, height, dpi;
    } kCases[] = {{1920, 1080, 144}, {1501, 961, 144}, {1500, 960, 96}, {1600, 960, 96}, {1000, 640, 96},
                  {999, 640, 72},    {1024, 600, 72},  {750, 480, 72},  {749, 480, 48}, {640, 400, 48}};
    // 1500 x 960 is not above the threshold and stays at 96, while 1501 x 961 gets 144. 1600 x 960
    // stays at 96 because its height is not above 960. 999 x 640 cannot hold 1000 units, so 72
    // (750 x 480) is taken; 749 x 480 misses that and gets 48, as does 640 x 400.
    for (const auto& c : kCases)
        EXPECT_EQ(CMainWnd::DpiForMonitor(RECT{0, 0, c.width, c.height}), c.dpi) << c.width << " x " << c.height;
}

TEST_F(MainWindow, TakesItsFinalSizeBeforeItIsFirstShown)
{
    // A 1024 x 600 monitor cannot hold 1000 x 640, so the window opens at 72 dpi: 1000 x 640 units
    // at 0.75 gives 750 x 480.
    host.SetMonitorRect(RECT{0, 0, 1024, 600});
    Open();
    const RECT rc = window->GetWindowRect();
    EXPECT_EQ(window->Dpi(), 72);
    EXPECT_EQ(rc.right - rc.left, 750);
    EXPECT_EQ(rc.bottom - rc.top, 480);
}

TEST_F(MainWindow, TheTrayIconsMenuSpeaksTheCurrentLanguage)
{
    Open();
    std::vector<std::pair<std::string, std::string>> items;
    for (const TrayMenuItem& item : host.TrayMenu())
        items.emplace_back(item.name, item.text);
    // Each text must be non-empty and differ from its key, so a lookup that fell back to the key
    // would fail.
    const auto text = [](const char* key) { return std::string(CResourceManager::GetInstance().GetText(key)); };
    ASSERT_FALSE(text("menu_exit").empty());
    EXPECT_NE(text("menu_exit"), "menu_exit");
    const std::vector<std::pair<std::string, std::string>> expected = {{"show", text("menu_show")},
                                                                       {"exit", text("menu_exit")}};
    EXPECT_EQ(items, expected);
}

TEST_F(MainWindow, TheDesktopEntrysQuitActionEndsTheProgramAsTheTrayMenuDoes)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    // The instance message with kInstanceQuit closes the window and asks the message queue to
    // quit.
    window->SendMessage(window->Messages().instance, 0, CMainWnd::kInstanceQuit);
    host.RunPending();
    EXPECT_EQ(window->GetHWND(), nullptr) << "the window closed";
    EXPECT_TRUE(CMessageQueue::Instance().QuitRequested());
}

TEST(SecondInstance, WakesTheRunningProgramAndEndsWithZero)
{
    // The test takes the single-instance lock and listens on the bus under the program's name in a
    // private runtime folder, then starts the program. The program must exit with 0 and send one
    // frame carrying that name, with wParam 0 and lParam 1.
    testsupport::TempFolder dir;
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    platform::SingleInstance running("QV742-CORE");
    ASSERT_TRUE(running.Acquire());
    platform::MessageBus bus;
    ASSERT_TRUE(bus.Listen("QV742-CORE"));

    std::string command = std::string(QV742_TEST_BINARY_DIR) + "/qv742-core";
    EXPECT_EQ(std::system(command.c_str()), 0);
    auto frame = bus.Receive();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->message, "QV742-CORE");
    EXPECT_EQ(frame->wParam, 0u);
    EXPECT_EQ(frame->lParam, 1);
}

} // namespace
