// What the host drives runs again after the machine slept (logind's PrepareForSleep on a system
// bus of the test's own, with a stand-in logind) and after the mouse left its receiver's range
// and came back or its receiver was plugged again: the keyboard's host-driven lighting stream,
// synchronised lighting and the tray's battery mark.
#include "AppFixture.h"

#include "app/ControlDriver.h"
#include "app/LightSyncEffect.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "device/DeviceKind.h"
#include "platform/PowerEvents.h"
#include "support/FakeBusService.h"
#include "support/PrivateBus.h"

#include <poll.h>

#include <chrono>
#include <thread>

namespace {

constexpr int kCycles = 200;
constexpr int kHostDrivenMode = 30;

class Resume : public AppTest {
protected:
    // The mouse through its receiver, the pad and the keyboard on its cable: mouse and pad in
    // synchronised lighting, the keyboard's lights streamed by the host.
    void Connect()
    {
        Open();
        window->SetSimulatedDevices(sim); // the keyboard's rows in the match table
        for (const char* product : {"receiver", "pad", "keyboard"})
            sim->Plug(product);
        ScanOnce();
        for (COrlithUSBDevice* device : window->Devices().AllDevices())
            device->Channel().SetSleepFunction([](int) {});
        host.Advance(600);
        ASSERT_NE(Connected(kDeviceMousePad), nullptr);
        ASSERT_NE(Connected(kDeviceKeyboard), nullptr);
        window->Devices().ShowTile(0, true, true); // the mouse leads synchronised lighting
        LightInfo light = Mouse()->GetLightSettings();
        light.selectItem = 3; // spectrum, which the pad shows too
        Mouse()->SetLightSettings(light);
        Mouse()->LoadLightState();
        window->StartSynchronisedLighting();
        host.RunPending();
        ASSERT_TRUE(Connected(kDeviceMousePad)->IsSynchronised());
        COrlithUSBDevice* keyboard = Connected(kDeviceKeyboard);
        keyboard->SetSynchronised(false);
        // The user picks the streamed mode on the keyboard's lighting panel.
        window->Devices().ShowTile(keyboard->TileIndex(), true, true);
        ASSERT_TRUE(ControlDriver::Drive(window->GetPaintManager(), keyboard,
                                         "item light_combo_modeSelect " + std::to_string(kHostDrivenMode)));
        host.RunPending();
    }

    COrlithUSBDevice* Connected(int kind)
    {
        for (COrlithUSBDevice* device : window->Devices().AllDevices()) {
            if (device->Kind() == kind && device->IsConnected())
                return device;
        }
        return nullptr;
    }

    // The host drives the keyboard's lights: a frame goes whenever the picture changes. (The
    // audio colour's picture stands still without sound, so no frame need come meanwhile.)
    bool StreamOn()
    {
        COrlithUSBDevice* keyboard = Connected(kDeviceKeyboard);
        return keyboard && keyboard->HostLightingControl() && keyboard->RunsWhileHidden();
    }

    // Within one second (on the host's clock) frames reach the keyboard again: after a sleep the
    // keyboard is given its picture anew.
    bool StreamRuns()
    {
        const uint64_t before = sim->KeyboardProducts().LightFrames();
        for (int elapsed = 0; elapsed < 1000; elapsed += 50) {
            host.Advance(50);
            for (int wait = 0; wait < 20 && sim->KeyboardProducts().LightFrames() == before; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (sim->KeyboardProducts().LightFrames() > before)
                return true;
        }
        return false;
    }

    bool SyncRuns()
    {
        COrlithUSBDevice* pad = Connected(kDeviceMousePad);
        return pad && pad->IsSynchronised() && window->LightSync().Step(host.NowMs()) != LightSyncEffect::kNoWake;
    }
};

TEST_F(Resume, TheStreamAndSynchronisedLightingRunAgainAfterEverySleep)
{
    testsupport::PrivateBus bus(dir.Path(), "system");
    ASSERT_TRUE(bus.Ready());
    testsupport::ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
    testsupport::FakeLogind logind(bus.Address());
    ASSERT_TRUE(logind.Ready());
    Connect();
    ASSERT_TRUE(StreamRuns());
    ASSERT_TRUE(SyncRuns());

    platform::PowerEvents events;
    HWND hwnd = window->GetHWND();
    ASSERT_TRUE(events.Open([hwnd](bool suspending) { ::PostMessage(hwnd, WM_POWERBROADCAST, suspending ? 4 : 0x12, 0); }));
    auto deliver = [&](bool suspending) {
        if (!logind.PrepareForSleep(suspending))
            return false;
        for (int attempt = 0; attempt < 200 && window->SystemAwake() == suspending; ++attempt) {
            pollfd watch{events.Fd(), POLLIN, 0};
            ::poll(&watch, 1, 10);
            events.Process();
            host.RunPending();
        }
        return window->SystemAwake() != suspending;
    };
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(deliver(true));
        EXPECT_FALSE(Connected(kDeviceKeyboard)->HostLightingControl()) << "asleep the lights are the devices' own";
        EXPECT_EQ(window->LightSync().Step(host.NowMs()), LightSyncEffect::kNoWake);
        ASSERT_TRUE(deliver(false));
        ASSERT_TRUE(StreamRuns());
        ASSERT_TRUE(SyncRuns());
    }
}

// The receiver tells when it hears the mouse again: within a second on the host's clock, well
// before the link watch would look, the mouse's page, its battery mark and synchronised lighting
// are back, and the keyboard's stream never stopped.
TEST_F(Resume, TheMouseBackInRangeIsServedAgainWithinASecond)
{
    sim->SetBattery("receiver:10:2");
    Connect();
    COrlithUSBDevice* mouse = Mouse();
    auto& commands = static_cast<COrlithMouseDevice*>(mouse->GetInterface("OrlithMouseDevice"))->Commands();
    host.Advance(1000);
    ASSERT_TRUE(host.TrayBadge());
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        sim->Mouse().Unlink();
        host.Advance(3100);
        ASSERT_FALSE(MouseTile()->IsPresent());
        ASSERT_FALSE(host.TrayBadge()) << "out of range";
        ASSERT_TRUE(StreamOn());
        ASSERT_TRUE(SyncRuns());
        // Its DPI button pressed while away: the page shows it once the mouse is back.
        const int stage = cycle % 3;
        sim->Mouse().SelectDpiStage(stage);
        sim->Mouse().Link();
        ASSERT_TRUE(host.RunUntil([&] { return TimerArmed(MouseTile(), kTimerConnect); })) << "the receiver's notice";
        host.Advance(1000);
        ASSERT_TRUE(MouseTile()->IsPresent());
        ASSERT_EQ(commands.RecordCopy().currentStage, stage);
        ASSERT_TRUE(mouse->IsConnected());
        ASSERT_TRUE(host.TrayBadge());
        ASSERT_TRUE(StreamOn());
        ASSERT_TRUE(SyncRuns());
    }
}

// A replugged receiver is read as on arrival: its tile, battery mark and synchronised lighting
// are back within a second.
TEST_F(Resume, AReplugServesTheMouseAgainWithinASecond)
{
    sim->SetBattery("receiver:10:2");
    Connect();
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        sim->Unplug("receiver");
        ScanOnce();
        ASSERT_FALSE(MouseTile()->IsPresent());
        ASSERT_FALSE(host.TrayBadge());
        sim->Plug("receiver");
        ScanOnce();
        host.Advance(1000);
        ASSERT_TRUE(MouseTile()->IsPresent());
        ASSERT_TRUE(host.TrayBadge());
        ASSERT_TRUE(StreamOn());
        ASSERT_TRUE(SyncRuns());
    }
}

} // namespace
