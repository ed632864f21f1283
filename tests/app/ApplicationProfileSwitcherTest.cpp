/*
 * Drives ApplicationProfileSwitcher against a fake target of two profile families, with a clock
 * the test moves by hand. Each focus change goes through OnFocus, and when it asks for a delay the
 * test moves the clock by that delay and calls OnTimer. FakeFamilies looks links up in a table per
 * family, falls back to a default per family, and records every SelectProfile call, so the tests
 * can check which profiles were written and in what order. The switcher is told that pid 4242 and
 * the id qv742-core are its own windows.
 */
#include "app/ApplicationProfileSwitcher.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Two families whose links are a table; every selection is recorded as a profile write.
class FakeFamilies : public IProfileSwitchTarget {
public:
    size_t FamilyCount() override { return current.size(); }
    // Identifiers are tried in order and the first one with a link wins. In the instance test the
    // ids "Steam" and "steamwebhelper" have no link, and the executable "game" gives family 0
    // profile 1.
    int LinkedProfile(size_t family, const std::vector<std::string>& identifiers) override
    {
        for (const std::string& id : identifiers) {
            auto link = links[family].find(id);
            if (link != links[family].end())
                return link->second;
        }
        // Family 1's default of -1 goes with the tests' expectation that a family with neither a
        // link nor a default keeps its profile.
        return defaults[family];
    }
    int CurrentProfile(size_t family) override { return current[family]; }
    void SelectProfile(size_t family, int index) override
    {
        current[family] = index;
        // Every write is recorded, including the test's own SelectProfile call, which stands for
        // the user choosing a profile.
        writes.push_back({family, index});
    }
    bool CaptureRunning() override { return capturing; }

    std::vector<int> current {0, 0};
    std::vector<int> defaults {0, -1};
    std::vector<std::map<std::string, int>> links {{{"game", 1}, {"firefox", 2}}, {{"game", 3}}};
    std::vector<std::pair<size_t, int>> writes;
    bool capturing = false;
};

// The default pid 100 is neither the switcher's own pid nor the 999 used for its named window.
platform::FocusedApplication App(const std::string& id, int pid = 100)
{
    platform::FocusedApplication app;
    app.appId = id;
    app.pid = pid;
    return app;
}

class SwitcherTest : public ::testing::Test {
protected:
    // One focus change at t, then the timer when it asks for it.
    void Focus(const platform::FocusedApplication& app)
    {
        // A negative result means no timer is wanted. Otherwise the clock jumps straight to the
        // settling deadline, and the timer applies the switch there.
        int delay = switcher.OnFocus(app, now);
        if (delay >= 0) {
            now += delay;
            switcher.OnTimer(now);
        }
        // The extra second keeps the next focus change clearly after this one.
        now += 1000;
    }

    FakeFamilies families;
    // Pid 4242 and the id "qv742-core" mark the switcher's own windows.
    ApplicationProfileSwitcher switcher {families, 4242, {"qv742-core"}};
    int64_t now = 0;
};

TEST_F(SwitcherTest, EachFamilyTakesItsLinkedProfileOncePerChange)
{
    // Trace: game gives {0,1} and {1,3}. Game again writes nothing. Firefox writes {0,2}, and
    // family 1 has no link and a default of -1, so it keeps 3. Gedit falls to family 0's default
    // with {0,0}. Other finds 0 already selected.
    Focus(App("game"));
    EXPECT_EQ(families.current, (std::vector<int> {1, 3}));
    Focus(App("game"));
    Focus(App("firefox"));
    EXPECT_EQ(families.current, (std::vector<int> {2, 3})) << "a family without a link or default keeps its profile";
    Focus(App("gedit"));
    EXPECT_EQ(families.current, (std::vector<int> {0, 3})) << "the default profile for unlinked applications";
    Focus(App("other"));
    const std::vector<std::pair<size_t, int>> expected {{0, 1}, {1, 3}, {0, 2}, {0, 0}};
    EXPECT_EQ(families.writes, expected) << "nothing written when the profile is already selected";
}

TEST_F(SwitcherTest, WindowsMatchByInstanceOrProgramToo)
{
    platform::FocusedApplication app = App("Steam");
    app.instance = "steamwebhelper";
    app.executable = "game";
    Focus(app);
    EXPECT_EQ(families.current[0], 1);
}

TEST_F(SwitcherTest, AltTabEndsOnTheLastWindowWithoutWritingTheOnesBetween)
{
    EXPECT_EQ(switcher.OnFocus(App("game"), 0), ApplicationProfileSwitcher::kSettleMs);
    EXPECT_EQ(switcher.OnFocus(App("firefox"), 20), ApplicationProfileSwitcher::kSettleMs);
    // At 50 the last focus came at 20, so 30 ms of the settling time are used up.
    EXPECT_EQ(switcher.OnTimer(50), ApplicationProfileSwitcher::kSettleMs - 30) << "not settled yet";
    EXPECT_EQ(switcher.OnFocus(App("game"), 60), ApplicationProfileSwitcher::kSettleMs);
    // The timer settles on game, the last focus; firefox in between is never written, and -1 means
    // no further timer is wanted.
    EXPECT_EQ(switcher.OnTimer(60 + ApplicationProfileSwitcher::kSettleMs), -1);
    EXPECT_EQ(families.current, (std::vector<int> {1, 3}));
    EXPECT_EQ(families.writes.size(), 2u);
    EXPECT_EQ(switcher.OnTimer(1000), -1) << "nothing left queued";
    EXPECT_EQ(families.writes.size(), 2u);

    // Away and back within the settling time: the profile stays and nothing is written.
    switcher.OnFocus(App("firefox"), 2000);
    switcher.OnFocus(App("game"), 2010);
    // Whatever the timer does at 2100, game's profiles are still the current ones, so there is
    // nothing to write.
    switcher.OnTimer(2100);
    EXPECT_EQ(families.writes.size(), 2u);
}

TEST_F(SwitcherTest, OwnWindowsAndCapturesLeaveTheProfilesAlone)
{
    Focus(App("game"));
    // Own window by id, even though the pid is foreign.
    Focus(App("qv742-core", 999)); // our window as the desktop names it
    families.SelectProfile(0, 0);  // the user chooses a profile in our window
    // Own window by pid, even though the id is unknown.
    Focus(App("anything", 4242));  // another window of ours
    EXPECT_EQ(families.current[0], 0);
    Focus(App("game"));
    EXPECT_EQ(families.current[0], 1) << "back to the game: its profile again";

    families.capturing = true;
    Focus(App("firefox"));
    EXPECT_EQ(families.current[0], 1) << "no switch while a recording runs";
    families.capturing = false;
    Focus(App("firefox"));
    // Firefox, skipped during the recording, is still the last application seen, so reporting it
    // again is no change.
    EXPECT_EQ(families.current[0], 1) << "the same window reported again is no change";
    Focus(App("game"));
    Focus(App("firefox"));
    EXPECT_EQ(families.current[0], 2);
}

} // namespace
