/*
 * Checks that the headset profile keeps its system, surround, equalizer preset and custom curve
 * sections across a save and a reload, how equalizer types map onto stored presets, and how
 * damaged values are repaired one field at a time. Each test gets a fresh folder holding a default
 * profile, and the fixture points the profile at that file and at a user file. LoadNode writes the
 * user file around a chosen device node and loads it before the test acts.
 */
#include "profile/CHs6533Profiledata.h"
#include "profile/JsonFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Minimal default profile written before every test so loads have a fallback file; its device node
// holds only a light section.
const char kDefaultProfile[] = R"({"Device": [{"LightInfo": {"SelectItem": 0}}], "profilename": "Default", "profileUUID": ""})";

class HeadsetProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(defaultPath, kDefaultProfile);
        profile.SetDefaultProfilePath(defaultPath);
        profile.SetProfilePath(userPath);
    }

    // A profile whose device node carries node.
    void LoadNode(const std::string& node)
    {
        // The device node is pasted into the array as text, so a test can hand in any JSON value,
        // damaged ones included.
        WriteFileBytes(userPath, R"({"profilename": "Mine", "profileUUID": "2026_01_02_03_04_05_006", "Device": [)" + node +
                                     "]}");
        profile.LoadProfile(userPath);
    }

    TempFolder dir;
    // These paths are built from dir, which works only because dir is declared, and so
    // constructed, before them.
    std::string defaultPath = dir / "HD.Json";
    std::string userPath = dir / "2026_01_02_03_04_05_006.Json";
    CHs6533Profiledata profile;
};

} // namespace

TEST_F(HeadsetProfile, SectionsSurviveASaveAndALoad)
{
    LoadNode("{}");
    const HeadsetSystemSettings system {1, 3, 13, 1, 1, 64, 0, 20};
    const HeadsetSurroundSettings surround {1, 1, 2};
    profile.SetHeadsetSystem(system);
    profile.SetSurround(surround);
    // Preset 4's last band is negative, so the round trip also shows that signs survive the file.
    profile.SetEqBands(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, -10});
    // A name with non-ASCII characters shows that its UTF-8 bytes are written and read back
    // unchanged.
    profile.SetCustomEqNames({"Night", "Ünïcode"});
    profile.SetCustomEqBands(1, {-20, 20, 0, 0, 0, 0, 0, 0, 0, 5});
    ASSERT_EQ(profile.SaveProfile(), 0);

    // A second object that never saw the setters, so every value it returns must have come from
    // the file.
    CHs6533Profiledata again;
    again.SetDefaultProfilePath(defaultPath);
    again.LoadProfile(userPath);
    EXPECT_EQ(again.GetHeadsetSystem(), system);
    EXPECT_EQ(again.GetSurround(), surround);
    EXPECT_EQ(again.GetEqBands(4), (std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, -10}));
    EXPECT_EQ(again.GetCustomEqNames(), (std::vector<std::string> {"Night", "Ünïcode"}));
    EXPECT_EQ(again.GetCustomEqBands(1), (std::vector<int> {-20, 20, 0, 0, 0, 0, 0, 0, 0, 5}));
    // A file this object wrote itself needs no repair when read.
    EXPECT_EQ(again.RepairCount(), 0);
    // Element 0 of the preset list is no preset.
    Json::Value document = JsonFile().ReadJsonDocument(userPath);
    // Presets are stored at their own number, so the list's first element stays null.
    EXPECT_TRUE(document["Device"][0]["EQHzValueInfo"][0].isNull());
}

TEST_F(HeadsetProfile, TypeMappingAndMissingCurves)
{
    LoadNode("{}");
    profile.SetEqBands(1, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    // Types 0 and 20 both read preset 1's curve, while type 13 reads none; setting type 13
    // afterwards leaves preset 1 untouched.
    EXPECT_EQ(profile.GetEqBands(0), profile.GetEqBands(1));
    EXPECT_EQ(profile.GetEqBands(20), profile.GetEqBands(1));
    EXPECT_TRUE(profile.GetEqBands(13).empty());
    profile.SetEqBands(13, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_EQ(profile.GetEqBands(1)[0], 5);
    // A preset the file lacks reads flat and is written so.
    EXPECT_EQ(profile.GetEqBands(7), std::vector<int>(10, 0));
    EXPECT_TRUE(profile.GetCustomEqBands(20).empty());
    profile.SetCustomEqBands(0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    profile.SetCustomEqBands(1, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    // Removing curve 0 moves the later curves down, so index 0 now reads the curve set at index 1,
    // whose first band is 2.
    profile.RemoveCustomEqBands(0);
    EXPECT_EQ(profile.GetCustomEqBands(0)[0], 2);
}

TEST_F(HeadsetProfile, DamagedValuesAreRepairedFieldByField)
{
    // Each case gives a damaged device node with the system record, preset 2 curve and custom
    // names it should read as.
    const struct {
        const char* node;
        HeadsetSystemSettings system;
        std::vector<int> preset2;
        std::vector<std::string> names;
    } cases[] = {
        {R"({"SystemSetStages": {"MagicEnable": 7, "MagicType": -3, "EqType": "13", "MicInValue": 250,
             "MicMoniterValue": 1e30, "CustomEqSeletIndex": 99, "MicInSelect": true}})",
         {1, 0, 0, 19, 1, 100, 0, 100},
         std::vector<int>(10, 0),
         {}},
        {R"({"SystemSetStages": [1, 2], "EQHzValueInfo": {"2": 1}, "CustomEQNameInfo": "Night"})",
         {},
         std::vector<int>(10, 0),
         {}},
        {R"({"EQHzValueInfo": [null, null, [{"value": 50}, {"value": "x"}, 3, {"value": -4.7}]],
             "CustomEQNameInfo": [{"Name": "A"}, {"Name": 5}, {}, 7]})",
         {},
         {20, 0, 0, -4, 0, 0, 0, 0, 0, 0},
         {"A", "", "", ""}},
    };
    // In the second case, sections of the wrong type read as if missing. In the third, preset 2
    // reads 50 as 20, the string and the bare 3 as 0, and -4.7 as -4, then pads to ten bands with
    // zeros; each name element without a string Name reads as an empty name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        LoadNode(c.node);
        EXPECT_EQ(profile.GetHeadsetSystem(), c.system);
        EXPECT_EQ(profile.GetEqBands(2), c.preset2);
        EXPECT_EQ(profile.GetCustomEqNames(), c.names);
        // Every case holds at least one damaged value, so each load must count a repair.
        EXPECT_GT(profile.RepairCount(), 0);
        // Whatever was read can be written back and read again unchanged.
        profile.SetHeadsetSystem(profile.GetHeadsetSystem());
        ASSERT_EQ(profile.SaveProfile(), 0);
        CHs6533Profiledata again;
        again.LoadProfile(userPath);
        EXPECT_EQ(again.GetHeadsetSystem(), c.system);
    }
}

TEST_F(HeadsetProfile, OverlongNamesAreCutAtACharacterBoundary)
{
    // 63 one-byte characters are followed by a two-byte one; the expected name drops that
    // character whole instead of keeping one of its bytes.
    std::string name(63, 'a');
    name += "é"; // two bytes across the limit
    LoadNode(R"({"CustomEQNameInfo": [{"Name": ")" + name + R"("}]})");
    EXPECT_EQ(profile.GetCustomEqNames()[0], std::string(63, 'a'));
}
