/*
 * Checks that the keyboard profile keeps its system settings and custom light colour groups across
 * a save and a reload, and how missing, damaged or out-of-range groups and values are read and
 * written. The fixture writes a profile file around a chosen device node, points the profile at it
 * and loads it. Stored reads device node 0 back from disk so a test can check what a save wrote.
 */
#include "profile/CKeyboardProfiledata.h"
#include "profile/JsonFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// A keyboard profile file whose device node is given, in a fresh folder.
class KeyboardProfile : public testing::Test {
protected:
    void Load(const std::string& node)
    {
        WriteFileBytes(path, R"({"profilename": "Mine", "Device": [)" + node + "]}");
        profile.SetProfilePath(path);
        profile.LoadProfile(path);
    }
    Json::Value Stored() { return JsonFile().ReadJsonDocument(path)["Device"][0]; }

    TempFolder dir;
    // Built from dir, so it must stay declared after dir.
    std::string path = dir / "2026_01_02_03_04_05_006.Json";
    CKeyboardProfiledata profile;
};

TEST_F(KeyboardProfile, SectionsRoundTripThroughTheFile)
{
    Load(R"({"LightInfo": {"SelectItem": 20}})");
    KeyboardSystemSettings system;
    // Value i * 1000 + 1 makes every field distinct; the stored PollingRate of 3001 shows that it
    // is field 3.
    for (int i = 0; i < KeyboardSystemSettings::Count; ++i)
        system.values[i] = static_cast<uint16_t>(i * 1000 + 1);
    profile.SetKeyboardSystem(system);
    const std::vector<LightColor> colours = {{1, 2, 3, 4}, {250, 0, 128, 2}};
    // The colours go into group 3, and group 3 is also made the selected group.
    profile.SetCustomLightColors(colours, 3);
    profile.SetCustomLightGroup(3);
    ASSERT_EQ(profile.SaveProfile(), 0);

    CKeyboardProfiledata again;
    again.LoadProfile(path);
    EXPECT_EQ(again.GetKeyboardSystem(), system);
    EXPECT_EQ(again.GetCustomLightGroup(), 3);
    // Reading three colours from a group that holds two gives a third colour of zeros.
    const std::vector<LightColor> read = again.GetCustomLightColors(3, 3);
    EXPECT_EQ(read, (std::vector<LightColor>{{1, 2, 3, 4}, {250, 0, 128, 2}, {}}));
    EXPECT_EQ(again.RepairCount(), 0);
    EXPECT_EQ(Stored()["SystemStages"]["PollingRate"].asInt(), 3001);
    EXPECT_EQ(Stored()["LightInfo"]["SelectItem"].asInt(), 20) << "other sections stay";
}

TEST_F(KeyboardProfile, AMissingGroupReadsAsZerosThatTheNodeThenHolds)
{
    Load(R"({"LightInfo": {}})");
    const std::vector<LightColor> colours = profile.GetCustomLightColors(2, 104);
    // Group 2 is absent from the file, so all 104 colours read as zeros. The save then writes 104
    // entries with integer channels into the node.
    EXPECT_EQ(colours, std::vector<LightColor>(104));
    ASSERT_EQ(profile.SaveProfile(), 0);
    const Json::Value group = Stored()["CustomLightMode"]["LightColorInfo"][2];
    ASSERT_EQ(group.size(), 104u);
    EXPECT_EQ(group[103]["Alpha"].asInt(), 0);
    EXPECT_TRUE(group[103]["Red"].isInt());
    EXPECT_EQ(profile.GetCustomLightGroup(), 0);
    EXPECT_EQ(profile.GetKeyboardSystem(), KeyboardSystemSettings {});
}

TEST_F(KeyboardProfile, DamagedValuesAreRepairedFieldByField)
{
    struct Case {
        const char* node;
        KeyboardSystemSettings system;
        LightColor first;
        int group;
        bool countedRepair; // a section of the wrong type is taken out at load instead
    };
    const Case cases[] = {
        // Values of the wrong type read as 0, out of range clamped.
        {R"({"SystemStages": {"Repeat": "fast", "RepeatDelay": -4, "Key6Flag": true, "PollingRate": 70000, "WFlag": 2.9, "WinFlag": null},
            "CustomLightMode": {"CustomLightModeGroupIndex": 9, "LightColorInfo": [[{"Red": 300, "Green": "x", "Blue": -1, "Alpha": 4}]]}})",
         {{0, 0, 1, 0xFFFF, 2, 0}}, {255, 0, 0, 4}, 4, true},
        // Sections of the wrong type read as missing.
        {R"({"SystemStages": [1, 2], "CustomLightMode": "lost"})", {}, {}, 0, false},
        // A group or a key of the wrong type becomes zeros.
        {R"({"CustomLightMode": {"CustomLightModeGroupIndex": "one", "LightColorInfo": [7]}})", {}, {}, 0, true},
        {R"({"CustomLightMode": {"LightColorInfo": [[5, {"Red": 9}]]}})", {}, {}, 0, true},
    };
    // In the first case, "fast" and null read as 0, -4 as 0, true as 1, 2.9 as 2 and 70000 as
    // 0xFFFF. The colour's 300 clamps to 255, while "x" and -1 read as 0, and group index 9 clamps
    // to 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Load(c.node);
        EXPECT_EQ(profile.GetKeyboardSystem(), c.system);
        const std::vector<LightColor> colours = profile.GetCustomLightColors(0, 2);
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_EQ(colours[0], c.first);
        EXPECT_EQ(profile.GetCustomLightGroup(), c.group);
        // A section of the wrong type is dropped at load without counting a repair, so only the
        // second case expects none.
        EXPECT_EQ(profile.RepairCount() > 0, c.countedRepair);
        // Every group read is whole in the node afterwards.
        ASSERT_EQ(profile.SaveProfile(), 0);
        // After two colours of group 0 are read, the save leaves that group with exactly two
        // entries, whatever the file held there.
        EXPECT_EQ(Stored()["CustomLightMode"]["LightColorInfo"][0].size(), 2u);
    }
}

TEST_F(KeyboardProfile, AGroupOutsideTheFivePagesIsNeitherReadNorWritten)
{
    Load(R"({"LightInfo": {}})");
    // Groups 5 and -1 lie outside the five pages and read as zeros. The setter on group 7 writes
    // nothing, so no CustomLightMode section appears.
    EXPECT_EQ(profile.GetCustomLightColors(5, 3), std::vector<LightColor>(3));
    EXPECT_EQ(profile.GetCustomLightColors(-1, 3), std::vector<LightColor>(3));
    profile.SetCustomLightColors({{1, 1, 1, 1}}, 7);
    ASSERT_EQ(profile.SaveProfile(), 0);
    EXPECT_TRUE(Stored()["CustomLightMode"].isNull());
}

} // namespace
