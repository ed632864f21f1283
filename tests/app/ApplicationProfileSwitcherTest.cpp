#include "app/ApplicationProfileSwitcher.h"
#include "app/LatestFocusReport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Two families whose links are a table; every selection is recorded as a profile write.
class FakeFamilies : public IProfileSwitchTarget {
public:
    size_t FamilyCount() override { return current.size(); }
    int LinkedProfile(size_t family, const std::vector<std::string>& identifiers) override
    {
        for (const std::string& id : identifiers) {
            auto link = links[family].find(id);
            if (link != links[family].end())
                return link->second;
        }
        return defaults[family];
    }
    int CurrentProfile(size_t family) override { return current[family]; }
    void SelectProfile(size_t family, int index) override
    {
        current[family] = index;
        writes.push_back({family, index});
    }
    bool CaptureRunning() override { return capturing; }

    std::vector<int> current {0, 0};
    std::vector<int> defaults {0, -1};
    std::vector<std::map<std::string, int>> links {{{"game", 1}, {"firefox", 2}}, {{"game", 3}}};
    std::vector<std::pair<size_t, int>> writes;
    bool capturing = false;
};

platform::FocusedApplication App(const std::string& id, int pid = 100)
{
    platform::FocusedApplication app;
    app.appId = id;
    app.pid = pid;
    return app;
}

class SwitcherTest : public ::testing::Test {
protected:
    void Focus(const platform::FocusedApplication& app) { switcher.OnFocus(app); }

    FakeFamilies families;
    ApplicationProfileSwitcher switcher {families, 4242, {"qv742-core"}};
};

TEST_F(SwitcherTest, EachFamilyTakesItsLinkedProfileOncePerChange)
{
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

TEST_F(SwitcherTest, AltTabDuringAWriteEndsOnTheLastWindowWithoutABacklog)
{
    // The watcher's thread reports; the UI thread takes only when it is free again.
    LatestFocusReport reports;
    auto uiThreadTakes = [&] {
        while (std::optional<platform::FocusedApplication> app = reports.Take())
            switcher.OnFocus(*app);
    };
    EXPECT_TRUE(reports.Put(App("game"))) << "the first report wakes the UI thread";
    uiThreadTakes();
    EXPECT_EQ(families.writes.size(), 2u) << "written at the report, no waiting";

    // While the UI thread writes: away to the browser and back to the game, then the browser.
    EXPECT_TRUE(reports.Put(App("firefox")));
    EXPECT_FALSE(reports.Put(App("game"))) << "the UI thread is woken once";
    EXPECT_FALSE(reports.Put(App("firefox")));
    uiThreadTakes();
    EXPECT_EQ(families.current[0], 2);
    EXPECT_EQ(families.writes.size(), 3u) << "only the last window's profile is written";

    EXPECT_TRUE(reports.Put(App("game")));
    EXPECT_FALSE(reports.Put(App("firefox"))) << "away and back before the UI thread looks";
    uiThreadTakes();
    EXPECT_EQ(families.writes.size(), 3u) << "nothing written";
    EXPECT_FALSE(reports.Take().has_value());
}

TEST_F(SwitcherTest, OwnWindowsAndCapturesLeaveTheProfilesAlone)
{
    Focus(App("game"));
    Focus(App("qv742-core", 999)); // our window as the desktop names it
    families.SelectProfile(0, 0);  // the user chooses a profile in our window
    Focus(App("anything", 4242));  // another window of ours
    EXPECT_EQ(families.current[0], 0);
    Focus(App("game"));
    EXPECT_EQ(families.current[0], 1) << "back to the game: its profile again";

    families.capturing = true;
    Focus(App("firefox"));
    EXPECT_EQ(families.current[0], 1) << "no switch while a recording runs";
    families.capturing = false;
    Focus(App("firefox"));
    EXPECT_EQ(families.current[0], 1) << "the same window reported again is no change";
    Focus(App("game"));
    Focus(App("firefox"));
    EXPECT_EQ(families.current[0], 2);
}

} // namespace
