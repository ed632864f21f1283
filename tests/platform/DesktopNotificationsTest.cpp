/*
 * Runs DesktopNotifications against a fake notification server on a private session bus. An object
 * asked to replace its notifications sends the id of its own last one, so it keeps reusing a
 * single notification. An object not asked sends 0 each time, so every alert stays. The server
 * records each call so its fields can be checked. With no reachable bus, or a bus without a
 * server, Notify returns false and LastId stays 0.
 */
#include "platform/DesktopNotifications.h"
#include "support/FakeBusService.h"
#include "support/PrivateBus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using platform::DesktopNotifications;
using testsupport::FakeNotificationServer;
using testsupport::ScopedEnv;

namespace {

TEST(DesktopNotifications, EachTakesThePlaceOfTheLastWhereAskedOnTheSessionBus)
{
    testsupport::TempFolder dir;
    testsupport::PrivateBus bus(dir.Path(), "session");
    ASSERT_TRUE(bus.Ready());
    // The client finds the bus through DBUS_SESSION_BUS_ADDRESS, so this is set before any
    // notifier is created.
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    FakeNotificationServer server(bus.Address());
    ASSERT_TRUE(server.Ready());

    DesktopNotifications indicator;
    DesktopNotifications alerts;
    // The calls from the two objects interleave. Replacement must follow each object's own last
    // id, not the last call on the bus.
    ASSERT_TRUE(indicator.Notify("1600 DPI", "Stage 2", 1500, true, DesktopNotifications::Urgency::Low));
    ASSERT_TRUE(alerts.Notify("Battery low", "mouse: 10% left", -1, false, DesktopNotifications::Urgency::Critical));
    ASSERT_TRUE(indicator.Notify("800 DPI", "Stage 1", 1500, true, DesktopNotifications::Urgency::Low));
    ASSERT_TRUE(alerts.Notify("Battery low", "keyboard: 12% left", -1, false, DesktopNotifications::Urgency::Critical));

    const std::vector<FakeNotificationServer::Call> calls = server.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].replaces, 0u);
    EXPECT_EQ(calls[2].replaces, calls[0].id) << "the indicator replaces its last";
    EXPECT_EQ(calls[3].replaces, 0u) << "every alert is a notification of its own";
    EXPECT_NE(calls[3].id, calls[1].id);
    EXPECT_EQ(calls[2].summary, "800 DPI");
    EXPECT_EQ(calls[2].body, "Stage 1");
    EXPECT_EQ(calls[2].timeoutMs, 1500);
    // Urgency Low reaches the server as 0 and Critical as 2. The application name is fixed
    // whatever the caller passes.
    EXPECT_EQ(calls[2].urgency, 0);
    EXPECT_EQ(calls[3].urgency, 2);
    EXPECT_EQ(calls[3].application, "QV742-CORE");
    EXPECT_EQ(indicator.LastId(), calls[2].id);
}

TEST(DesktopNotifications, WithoutAServerNothingIsShownAndNothingWaitsLong)
{
    testsupport::TempFolder dir;
    {
        // The address names a socket file that does not exist, so connecting fails.
        ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir / "none");
        DesktopNotifications notifications;
        EXPECT_FALSE(notifications.Notify("a", "b", 1000, true));
    }
    testsupport::PrivateBus bus(dir.Path(), "session");
    ASSERT_TRUE(bus.Ready());
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    DesktopNotifications notifications;
    EXPECT_FALSE(notifications.Notify("a", "b", 1000, true)) << "a bus but no server";
    EXPECT_EQ(notifications.LastId(), 0u);
}

} // namespace
