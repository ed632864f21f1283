// The lighting hand-over with other programs, the game events and the tool window's query, with
// the simulated mouse, pad and headset; other programs are played by message buses in the test.
#include "AppFixture.h"
#include "app/LightingHandover.h"
#include "device/DeviceFamilyTable.h"
#include "device/DeviceKind.h"
#include "platform/HandoverMessages.h"
#include "platform/MessageBus.h"
#include "platform/WorkToolBlock.h"
#include "toolkit/headless/SyntheticInput.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <thread>

using platform::BusFrame;
using platform::MessageBus;

namespace {

class Handover : public AppTest {
protected:
    // The window with the mouse, the pad and the headset plugged and read.
    void Connect()
    {
        // Opens the window, plugs the three simulated products and runs one scan, so each product
        // gets a device object before its channel is adjusted.
        Open();
        for (const char* product : {"mouse", "pad", "headset"})
            sim->Plug(product);
        ScanOnce();
        // Each channel's sleep function is replaced by one that returns at once, so any waits the
        // devices make through it do not pause the test.
        for (COrlithUSBDevice* device : window->Devices().AllDevices())
            device->Channel().SetSleepFunction([](int) {});
        // Advances the host clock by 600 ms so timers due in that span run; the asserts then need
        // the pad and the headset to be connected, or the test stops here.
        host.Advance(600);
        ASSERT_NE(DeviceOfKind(kDeviceMousePad), nullptr);
        ASSERT_NE(DeviceOfKind(kDeviceHs6533), nullptr);
    }
    COrlithUSBDevice* DeviceOfKind(int kind)
    {
        // Returns the first device of that kind that is still connected, skipping disconnected
        // ones, or null when none matches.
        for (COrlithUSBDevice* device : window->Devices().AllDevices())
            if (device->Kind() == kind && device->IsConnected())
                return device;
        return nullptr;
    }
    // The host lighting control of mouse, pad and headset.
    std::vector<bool> HostControl()
    {
        std::vector<bool> flags;
        // The order is mouse, pad, headset, so a result of {false, false, true} means the mouse
        // and pad were released and the headset kept its own flag. Each device is dereferenced
        // unchecked, so all three kinds must be connected.
        for (int kind : {kDeviceMouse, kDeviceMousePad, kDeviceHs6533})
            flags.push_back(DeviceOfKind(kind)->HostLightingControl());
        return flags;
    }
    // Both helpers go through SendMessage and the tests check results right after, with no
    // RunPending, so the window must act on these messages before SendMessage returns.
    void Request(WPARAM wParam, LPARAM lParam) { window->SendMessage(window->Messages().lightControlRequest, wParam, lParam); }
    void Game(int event, WPARAM code, LPARAM mode) { window->SendMessage(window->Messages().gameEvents[event], code, mode); }
    std::string StatusText() { return std::string(Find(LightingHandover::kStatusControl)->GetText()); }
    // The announcements that reached the observer so far, as their lParam.
    std::vector<int64_t> Announced()
    {
        std::vector<int64_t> values;
        // Drains every frame queued for the observer and keeps only light-control notifications
        // with wParam 1, so each call reports only what arrived since the previous call.
        while (auto frame = observer.Receive()) {
            if (frame->message == HandoverMessages::kLightControlNotify && frame->wParam == 1)
                values.push_back(frame->lParam);
        }
        return values;
    }
    // MouseMode is the mode the program holds; MouseFirmwareMode reads byte 1 of the simulated
    // mouse's profile region, to show that the mode was also written to the device.
    uint8_t MouseMode() { return Mouse()->GetLightSettings().selectItem; }
    uint8_t MouseFirmwareMode() { return sim->Mouse().Firmware().ProfileRegion()[1]; }

    // Shares the program's run folder, so frames the program sends to the endpoint named
    // "observer" reach it once Listen succeeds.
    MessageBus observer{dir / "run"};
};

TEST_F(Handover, TheStatusControlAndRequestsSetWhoDrivesTheLightsAndSleepReleasesThem)
{
    // Listening before Connect is needed, or the announcement made at start would be lost.
    ASSERT_TRUE(observer.Listen("observer"));
    Connect();
    EXPECT_EQ(Announced(), std::vector<int64_t>{1}) << "announced at start";
    EXPECT_EQ(StatusText(), "控制灯光");

    // Each click flips the flag and announces its new value, 0 and then 1; RunPending lets the
    // queued work finish before the checks.
    synthetic::Click(Find(LightingHandover::kStatusControl));
    host.RunPending();
    EXPECT_EQ(Announced(), std::vector<int64_t>{0});
    EXPECT_EQ(StatusText(), "不控制灯光");
    EXPECT_EQ(HostControl(), (std::vector<bool>{false, false, true})) << "headsets are not touched";
    synthetic::Click(Find(LightingHandover::kStatusControl));
    host.RunPending();
    EXPECT_EQ(Announced(), std::vector<int64_t>{1});
    EXPECT_EQ(HostControl(), (std::vector<bool>{true, true, true}));

    // Requests: wParam 0 is ignored, lParam 5 applies the flag again; none is answered.
    Request(0, 0);
    EXPECT_EQ(window->Handover().Flag(), 1);
    // wParam 1 with lParam 0 releases the lights just as the click did, status text included.
    Request(1, 0);
    EXPECT_EQ(StatusText(), "不控制灯光");
    EXPECT_EQ(HostControl(), (std::vector<bool>{false, false, true}));
    // The mouse's flag is forced back on by hand so the next request can show it being reset;
    // after lParam 5 the stored flag is still 0.
    Mouse()->SetHostLightingControl(true);
    Request(1, 5);
    EXPECT_EQ(window->Handover().Flag(), 0);
    EXPECT_FALSE(Mouse()->HostLightingControl()) << "applied again";
    EXPECT_TRUE(Announced().empty());

    // Asleep every product is released; requests still count and waking applies the flag.
    Request(1, 1);
    // wParam 4 puts the window to sleep. Request(1, 1) was sent first so the flag is 1, and the
    // release seen here comes from sleep alone.
    window->SendMessage(WM_POWERBROADCAST, 4, 0);
    EXPECT_EQ(HostControl(), (std::vector<bool>{false, false, true}));
    // While asleep the requests still set the flag, which ends at 1 as the status text shows, yet
    // the mouse stays released.
    Request(1, 0);
    Request(1, 1);
    EXPECT_EQ(StatusText(), "控制灯光");
    EXPECT_FALSE(Mouse()->HostLightingControl());
    // wParam 0x12 wakes the window, and the stored flag of 1 is applied to the mouse and the pad
    // again.
    window->SendMessage(WM_POWERBROADCAST, 0x12, 0);
    EXPECT_EQ(HostControl(), (std::vector<bool>{true, true, true}));
}

TEST_F(Handover, TheHeadsetSendsNoLightsWhileAnotherProgramDrivesThem)
{
    Connect();
    COrlithUSBDevice* headset = DeviceOfKind(kDeviceHs6533);
    // Counts the light reports the simulated headset has received so far.
    auto sent = [&] { return sim->Headset().LightReportCount(); };
    // Each call moves the headset's lighting clock 500 ms further, to 1500, 2000 and so on,
    // because the mutable capture t persists between calls; the result is whether
    // PaintLightPreview reported a frame.
    auto nextFrame = [&, t = uint64_t{1000}]() mutable {
        headset->StepLighting(t += 500);
        return headset->PaintLightPreview();
    };
    // With control held the first frame must paint, and the report count after it is the baseline.
    ASSERT_TRUE(nextFrame());
    const uint64_t before = sent();

    synthetic::Click(Find(LightingHandover::kStatusControl));
    host.RunPending();
    // The headset's own flag stays true, yet painting stops, so the headset follows the
    // program-wide hand-over flag and not its own.
    EXPECT_FALSE(nextFrame());
    EXPECT_EQ(sent(), before) << "released: nothing reaches the headset";
    EXPECT_TRUE(headset->HostLightingControl()) << "its own flag is not handed over";

    synthetic::Click(Find(LightingHandover::kStatusControl));
    host.RunPending();
    EXPECT_TRUE(headset->PaintLightPreview()) << "taken back: the frame shown is sent again";
    // One frame is 12 reports, the same count the headset page test sees for one frame.
    EXPECT_EQ(sent(), before + 12);

    // Sleep stops painting too, even though the hand-over flag is 1 at this point.
    window->SendMessage(WM_POWERBROADCAST, 4, 0);
    EXPECT_FALSE(nextFrame()) << "asleep";
    EXPECT_EQ(sent(), before + 12);
}

TEST_F(Handover, AHandOverWhileSyncRunsLeavesTheLightsAsTheyWereUntilTakenBack)
{
    Connect();
    // Spectrum with speed and brightness 4 makes the colours change from step to step, so a frozen
    // colour can be told apart from a moving one.
    LightInfo light = Mouse()->GetLightSettings();
    light.selectItem = 3; // spectrum
    light.speed = 4;
    light.brightness = 4;
    Mouse()->SetLightSettings(light);
    // Synchronised lighting is started, and RunPending lets the pad and the headset join it before
    // they are checked.
    window->StartSynchronisedLighting();
    host.RunPending();
    COrlithUSBDevice* pad = DeviceOfKind(kDeviceMousePad);
    ASSERT_TRUE(pad->IsSynchronised());
    LightSyncThread& sync = window->LightSync();
    EXPECT_EQ(sync.Step(5000), 7);
    // Light 0 of the pad after the step at 5000 is the reference colour for the rest of the test.
    const uint32_t frame = pad->GetLightColour(0);

    COrlithUSBDevice* headset = DeviceOfKind(kDeviceHs6533);
    ASSERT_TRUE(headset->IsSynchronised());

    // After the release, a step 7 ms later leaves the pad and the mouse on the reference colour,
    // while the headset, which is not handed over, keeps moving.
    Request(1, 0);
    sync.Step(5007);
    EXPECT_EQ(pad->GetLightColour(0), frame);
    EXPECT_EQ(Mouse()->GetLightColour(0), frame);
    EXPECT_NE(headset->GetLightColour(0), frame) << "the headset is not handed over";
    EXPECT_TRUE(pad->IsSynchronised()) << "still in step once the lights come back";

    window->SendMessage(WM_POWERBROADCAST, 4, 0);
    // Sleep releases the handed-over devices and the headset is taken out of sync by hand, so no
    // device is left for the sync thread to drive.
    headset->SetSynchronised(false);
    EXPECT_EQ(sync.Step(5014), LightSyncEffect::kNoWake) << "nobody left to drive: the thread sleeps";
    window->SendMessage(WM_POWERBROADCAST, 0x12, 0);
    Request(1, 1);
    // After waking and taking control back, the pad leaves the reference colour and the mouse
    // matches it, so both are still in step.
    EXPECT_EQ(sync.Step(5021), 7);
    EXPECT_NE(pad->GetLightColour(0), frame);
    EXPECT_EQ(Mouse()->GetLightColour(0), pad->GetLightColour(0));
}

TEST_F(Handover, GameEventsShowTheirModeWhileHiddenAndTheRunEndsOnTheUsersMode)
{
    Connect();
    LightInfo light = Mouse()->GetLightSettings();
    light.selectItem = 0; // static: a mode like any other to come back to
    Mouse()->SetLightSettings(light);
    // Closing the window hides it, and the game events that follow must still work while it is
    // hidden.
    synthetic::Click(Find("closebtn"));
    host.RunPending();
    ASSERT_FALSE(window->IsVisible());

    // A start event with mode 5 shows the mode at once and writes it to the mouse.
    Game(0, 0, 5);
    EXPECT_EQ(MouseMode(), 5);
    EXPECT_EQ(MouseFirmwareMode(), 5) << "written to the mouse";
    host.Advance(3000);
    Game(0, 0, 7); // a second start within the run keeps the user's mode
    // Event 2 with mode 9 changes the shown mode, while oldLedMode stays 0, the mode the run
    // returns to.
    Game(2, 2, 9);
    EXPECT_EQ(MouseMode(), 9);
    EXPECT_EQ(Mouse()->GetLightSettings().oldLedMode, 0);
    // The last event came at 3000 ms, so 4999 more keeps mode 9 and one more millisecond ends the
    // run, putting mode 0 back in the program and in the firmware.
    host.Advance(4999);
    EXPECT_EQ(MouseMode(), 9) << "the last event restarted the 5 s";
    host.Advance(1);
    EXPECT_EQ(MouseMode(), 0);
    EXPECT_EQ(MouseFirmwareMode(), 0);

    // A mode the mouse does not have is not written, nor does it start a run; code 3 only
    // brings the saved mode back after 5 s.
    Game(1, 1, 12);
    Game(1, 1, -1);
    EXPECT_EQ(MouseMode(), 0);
    // Nothing is restored even after 5 s, which shows that neither event started a run.
    host.Advance(5000);
    EXPECT_EQ(MouseMode(), 0);
    // oldLedMode is set to 2 so that the restore can be told apart from the current mode 0; the 99
    // given with code 3 is never shown.
    Mouse()->SetLightSettings([&] {
        LightInfo changed = Mouse()->GetLightSettings();
        changed.oldLedMode = 2;
        return changed;
    }());
    Game(3, 3, 99);
    EXPECT_EQ(MouseMode(), 0);
    host.Advance(5000);
    EXPECT_EQ(MouseMode(), 2);
}

TEST_F(Handover, TheToolQueryIsAnsweredOnlyWhenTheToolListens)
{
    Open();
    // With no listener on the tool endpoint, AnswerWorkTool returns false, and the query message
    // that follows must still be handled without error.
    EXPECT_FALSE(window->Handover().AnswerWorkTool(window->GetHWND())) << "no tool: no answer, no error";
    window->SendMessage(window->Messages().workToolQuery, 0, 0);

    // Once a bus listens on the tool endpoint, the query is answered with a copy-data frame whose
    // wParam holds the window handle.
    MessageBus tool(dir / "run");
    ASSERT_TRUE(tool.Listen(HandoverMessages::kWorkToolEndpoint));
    window->SendMessage(window->Messages().workToolQuery, 0, 0);
    auto answer = tool.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, HandoverMessages::kCopyData);
    EXPECT_EQ(answer->wParam, reinterpret_cast<uintptr_t>(window->GetHWND()));
    EXPECT_EQ(answer->dataId, 5u);
    // The payload is 1024 bytes, read as 256 int32 values.
    ASSERT_EQ(answer->data.size(), 1024u);
    int32_t integers[256];
    std::memcpy(integers, answer->data.data(), sizeof integers);
    // Index 4 holds 4, matching the four records that follow. Each record is three values (vendor
    // id, product id, kind) from the first four family table rows, starting at 5, so the last
    // record ends at 5 + 3 * 3 + 2 = 16 and everything from 17 on must be zero.
    EXPECT_EQ(integers[4], 4);
    const auto& families = DeviceFamilyTable();
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(integers[5 + 3 * r], families[r].vendorId);
        EXPECT_EQ(integers[6 + 3 * r], families[r].productId);
        EXPECT_EQ(integers[7 + 3 * r], families[r].kind);
    }
    for (int i = 17; i < 256; ++i)
        ASSERT_EQ(integers[i], 0) << i;
}

// The running program's bus: what other programs send arrives as they meant it, and malformed
// frames are dropped without effect.
TEST_F(Handover, FramesFromOtherProgramsAreCheckedBeforeTheyCount)
{
    Open(true);
    MessageBus tool(dir / "run");
    ASSERT_TRUE(tool.Listen(HandoverMessages::kWorkToolEndpoint));
    // The tool's answer comes after everything sent before the query was handled.
    auto sendAndQuery = [&](const std::vector<std::string>& datagrams) {
        const std::string path = dir / "run/QV742-CORE.sock";
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address is value-initialised and strncpy copies at most one byte less than sun_path
        // holds, so the path always ends with a zero byte.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        BusFrame query;
        query.message = HandoverMessages::kWorkToolQuery;
        for (const std::string& bytes : datagrams)
            ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const std::string queryBytes = query.Pack();
        ::sendto(fd, queryBytes.data(), queryBytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
        for (int attempt = 0; attempt < 1000; ++attempt) {
            host.RunPending();
            if (auto answer = tool.Receive())
                return WorkToolBlock::Unpack(answer->data).has_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    // This frame is the same release as Request(1, 0), but it arrives on the bus.
    BusFrame release;
    release.message = HandoverMessages::kLightControlRequest;
    release.wParam = 1;
    release.lParam = 0;
    // withData is the same release with a payload attached, and the program must drop it.
    BusFrame withData = release;
    withData.hasData = true;
    withData.data = "x";
    std::string truncated = release.Pack();
    truncated.pop_back();
    std::string lying = release.Pack();
    lying[6] = 100; // a message length past the end

    // None of the four malformed datagrams changes the flag, and the answer still arrives, so they
    // did not stop the bus.
    ASSERT_TRUE(sendAndQuery({"garbage", truncated, lying, withData.Pack()}));
    EXPECT_EQ(window->Handover().Flag(), 1);
    // The well-formed release then sets the flag to 0, which shows the path the malformed frames
    // took does work.
    ASSERT_TRUE(sendAndQuery({release.Pack()}));
    EXPECT_EQ(window->Handover().Flag(), 0);
}

TEST(MsgToolHandover, PlaysTheOtherProgramsSide)
{
    testsupport::TempFolder dir;
    // XDG_RUNTIME_DIR points at a fresh folder for the test's bus and for the qv742-msg processes
    // it starts.
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    MessageBus program;
    ASSERT_TRUE(program.Listen("QV742-CORE"));
    const std::string tool = std::string(QV742_TEST_BINARY_DIR) + "/qv742-msg ";
    const struct {
        const char* arguments;
        const char* message;
        uint64_t wParam;
        int64_t lParam;
    } kCases[] = {{"takeover", HandoverMessages::kLightControlRequest, 1, 0},
                  {"giveback", HandoverMessages::kLightControlRequest, 1, 1},
                  {"game kill 2 7", "Game_Kill", 2, 7},
                  {"game start 0 -1", "Game_Start", 0, -1}};
    for (const auto& entry : kCases) {
        // The command must exit with 0, and each run must deliver one frame with the expected
        // message and parameters.
        ASSERT_EQ(std::system((tool + entry.arguments).c_str()), 0) << entry.arguments;
        auto frame = program.Receive();
        ASSERT_TRUE(frame) << entry.arguments;
        EXPECT_EQ(frame->message, entry.message);
        EXPECT_EQ(frame->wParam, entry.wParam);
        EXPECT_EQ(frame->lParam, entry.lParam);
    }
    // Malformed command lines must exit with status 2, with stderr discarded, and the final
    // Receive checks that none of them sent a frame.
    for (const char* wrong : {"game kill 2", "game jump 0 1", "game end x 1", "takeover now"})
        EXPECT_EQ(WEXITSTATUS(std::system((tool + wrong + " 2>/dev/null").c_str())), 2) << wrong;
    EXPECT_FALSE(program.Receive());
}

} // namespace
