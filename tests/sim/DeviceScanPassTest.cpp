/*
 * Tests that a scan pass over the simulated bus claims device slots for plugged products and frees
 * them on unplug. Pass builds a fresh DeviceScanPass on a slot list that the caller keeps across
 * passes. Each pass reports arrived and removed slot numbers through two callbacks, so a later
 * pass sees what earlier ones claimed. Two more tests check the bus's change notice and its
 * interruptible wait.
 */
#include "hid/DeviceScanPass.h"
#include "sim/SimulatedDevices.h"

#include <gtest/gtest.h>

#include <thread>

#include <vector>

namespace {

class DeviceScanPassTest : public testing::Test {
protected:
    // Clears both records so they hold only this pass; returns the arrivals and leaves the
    // removals in `removed` for the test.
    std::vector<int> Pass(DeviceSlotList& list)
    {
        arrived.clear();
        removed.clear();
        DeviceScanPass pass(list, devices.Bus());
        const auto result = pass.Run([this](int slot) { arrived.push_back(slot); },
                                     [this](int slot) { removed.push_back(slot); });
        EXPECT_FALSE(result.enumerationFailed);
        return arrived;
    }

    SimulatedDevices devices;
    DeviceSlotList slots;
    std::vector<int> arrived;
    std::vector<int> removed;
};

TEST_F(DeviceScanPassTest, ClaimsTheSlotsOfEveryServedInterfaceOnce)
{
    devices.PlugList("mouse,receiver,pad,headset");
    // With the default table the slots start at 4, so slots 0 to 3 stay unclaimed here.
    EXPECT_EQ(Pass(slots), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(slots.Slot(4).kind, 2);
    EXPECT_EQ(slots.Slot(6).kind, 6);
    EXPECT_EQ(slots.Slot(4).path, devices.Mouse().Wired().CommandPath());
    EXPECT_EQ(slots.Slot(10).path, devices.Headset().CommandPath());
    EXPECT_TRUE(Pass(slots).empty()) << "a claimed interface is not offered again";
    EXPECT_TRUE(removed.empty());
}

TEST_F(DeviceScanPassTest, FreesTheSlotsOfAnUnpluggedProductAndClaimsThemAgain)
{
    devices.PlugList("mouse,receiver");
    Pass(slots);
    devices.Unplug("mouse");
    EXPECT_TRUE(Pass(slots).empty());
    EXPECT_EQ(removed, (std::vector<int>{4, 5}));
    EXPECT_TRUE(slots.Slot(4).IsFree());
    // Unplugging the mouse frees only its slots 4 and 5; slot 6 stays present, and a new plug
    // takes 4 and 5 again.
    EXPECT_EQ(slots.Slot(6).present, 1);

    devices.Plug("mouse");
    EXPECT_EQ(Pass(slots), (std::vector<int>{4, 5}));
}

TEST_F(DeviceScanPassTest, KeyboardIsServedOnlyByATableThatNamesItsProduct)
{
    devices.Plug("keyboard");
    // The default table has no entry that claims the keyboard.
    EXPECT_TRUE(Pass(slots).empty());

    // The simulation's table: the cable as kind 1, the receiver as kind 9, each with its
    // notification interface; the built-in table keeps product id 0.
    DeviceSlotList keyboardSlots(SimulatedDevices::MatchTable());
    EXPECT_EQ(Pass(keyboardSlots), (std::vector<int>{0, 1}));
    EXPECT_EQ(keyboardSlots.Slot(0).kind, 1);
    devices.Plug("keyboard-receiver");
    EXPECT_EQ(Pass(keyboardSlots), (std::vector<int>{2, 3}));
    EXPECT_EQ(keyboardSlots.Slot(2).kind, 9);
    EXPECT_EQ(DeviceMatchTable()[0].productId, 0);
}

TEST_F(DeviceScanPassTest, BackendChangeNotificationFollowsPlugAndUnplug)
{
    auto bus = devices.Bus();
    // Drains any change left over from construction, so the next zero-timeout wait reporting false
    // is meaningful.
    bus->WaitForChange(0);
    EXPECT_FALSE(bus->WaitForChange(0));
    devices.Plug("pad");
    // A change is reported once; the wait right after sees none.
    EXPECT_TRUE(bus->WaitForChange(0));
    EXPECT_FALSE(bus->WaitForChange(0));
    devices.Unplug("pad");
    EXPECT_TRUE(bus->WaitForChange(0));
}

TEST_F(DeviceScanPassTest, AnEndlessWaitForChangeEndsWhenInterrupted)
{
    auto bus = devices.Bus();
    bus->WaitForChange(0);
    // InterruptWait from another thread must end a wait with no time limit (-1), which then
    // returns false because nothing changed.
    std::thread stopper([bus] { bus->InterruptWait(); });
    EXPECT_FALSE(bus->WaitForChange(-1)) << "woken without a change";
    stopper.join();
}

} // namespace
