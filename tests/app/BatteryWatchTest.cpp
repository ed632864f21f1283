/*
 * Feeds BatteryWatch series of battery readings for named products and records which readings
 * return true, which asks for the low-battery notification. The case table uses the default
 * threshold: a low level must be read twice in a row, and a sleeping, out-of-range or unknown
 * reading between the two breaks the run. A product is told again only after charging back above
 * the threshold, not after wavering at it. The second test shows that each product keeps its own
 * state, that Forget and a sleeping reading clear the low mark, and that SetThreshold keeps the
 * threshold within the class's limits.
 */
#include "app/BatteryWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a level reading that is not charging unless asked.
constexpr BatteryReading Level(int level, bool charging = false)
{
    return BatteryReading{BatteryState::Level, level, charging};
}

// States other than Level carry no level.
constexpr BatteryReading kAsleep{BatteryState::Asleep};
constexpr BatteryReading kOutOfRange{BatteryState::OutOfRange};
constexpr BatteryReading kUnknown{BatteryState::Unknown};

struct Case {
    const char* name;
    std::vector<BatteryReading> readings;
    std::vector<int> alerts; // indices of the readings that ask for the notification
    // AnyLow after the last reading. A charging product can end low without ever being told, as in
    // the charging case.
    bool lowAtEnd;
};

// A level going down, up, unknown and asleep, with the default threshold of 15 %.
const Case kCases[] = {
    {"a drop below the threshold is told once, on its second reading",
     {Level(40), Level(40), Level(20), Level(20), Level(14), Level(14), Level(13), Level(10)}, {5}, true},
    {"one reading alone never counts", {Level(80), Level(10), Level(80), Level(80)}, {}, false},
    {"a waking product's first answer raises no alarm", {kAsleep, Level(3), Level(60), Level(60)}, {}, false},
    {"asleep, out of range or unknown between two low readings: nothing",
     {Level(12), kAsleep, Level(12), kOutOfRange, Level(12), kUnknown, Level(12)}, {}, false},
    {"told again only after charging back above the threshold",
     {Level(12), Level(12), Level(30, true), Level(30), Level(12), Level(12)}, {1, 5}, true},
    {"wavering at the line is told once", {Level(14), Level(14), Level(16), Level(16), Level(14), Level(14)}, {1}, true},
    {"a product that charges is not told", {Level(10, true), Level(10, true)}, {}, true},
    {"a level above 100 counts as 100", {Level(150), Level(100)}, {}, false},
};

TEST(BatteryWatch, FollowsTheThresholdRules)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh watch for each case, so no state carries over from the one before.
        BatteryWatch watch;
        std::vector<int> alerts;
        for (size_t i = 0; i < c.readings.size(); ++i) {
            if (watch.Feed("mouse", c.readings[i]))
                alerts.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(watch.AnyLow(), c.lowAtEnd);
    }
}

TEST(BatteryWatch, ProductsAreWatchedApartAndTheThresholdIsTheUsers)
{
    BatteryWatch watch;
    watch.SetThreshold(30);
    EXPECT_FALSE(watch.Feed("mouse", Level(25)));
    EXPECT_FALSE(watch.Feed("keyboard", Level(25)));
    // The second low reading of each product alerts, even though the keyboard's level moved from
    // 25 to 24.
    EXPECT_TRUE(watch.Feed("mouse", Level(25)));
    EXPECT_TRUE(watch.Feed("keyboard", Level(24)));
    EXPECT_TRUE(watch.AnyLow());

    // The mark goes while the low product sleeps, and comes back with its level.
    watch.Forget("keyboard");
    // Forgetting the keyboard and the mouse falling asleep leave no product marked low.
    EXPECT_FALSE(watch.Feed("mouse", kAsleep));
    EXPECT_FALSE(watch.AnyLow());
    // The first level after sleep is a waking answer and does not count. The next one is low, but
    // this product was told already.
    EXPECT_FALSE(watch.Feed("mouse", Level(25)));
    EXPECT_FALSE(watch.Feed("mouse", Level(25))) << "told already";
    EXPECT_TRUE(watch.AnyLow());

    watch.SetThreshold(20);
    // AnyLow is checked against the current threshold, so lowering the threshold clears the mark.
    EXPECT_FALSE(watch.AnyLow()) << "25 % is not low below 20 %";
    watch.SetThreshold(0);
    EXPECT_EQ(watch.Threshold(), BatteryWatch::kMinThreshold);
    // Values outside the class's range are clamped to kMinThreshold or kMaxThreshold.
    watch.SetThreshold(90);
    EXPECT_EQ(watch.Threshold(), BatteryWatch::kMaxThreshold);
}

} // namespace
