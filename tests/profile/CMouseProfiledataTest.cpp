/*
 * Checks how the mouse profile loads, repairs and saves its JSON file: falling back to a default
 * profile, never writing that default, keeping members it does not model, reading each record into
 * its range, and finding light effect frames through a separate light configuration. Each test
 * gets a fresh folder with a default profile, and the fixture points the profile at it and at a
 * user file. LoadProfile fills the held node, the getters read from it, and each setter changes
 * only its own members. SaveProfile writes the node back into the user file and keeps the rest of
 * the document.
 */
#include "profile/CMouseProfiledata.h"
#include "profile/JsonFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// A default profile with one light section, one key, one DPI stage and a top-level member that no
// record covers; a save into a copy of it must keep that member.
const char kDefaultProfile[] = R"({
  "Device": [{
    "LightInfo": {"SelectItem": 2, "Light": 4, "Speed": 3, "Fx": 1, "MultiColor": 1, "Red": 10, "Green": 20,
                  "Blue": 30, "ZZCCLedMode": 0, "CustomGroup": 0, "OldLedmode": 2},
    "KeyList": [{"Assignment": 1048832, "DefaultAssignment": 1048832}],
    "DPIStages": {"StageActive": 1, "StageDPIs": [
      {"StageActive": 1, "StageXY": 0, "StageDPIX": 7, "StageDPIY": 7, "StageColorR": 255, "StageColorG": 0, "StageColorB": 0}]}
  }],
  "profilename": "Default", "profileUUID": "", "Vendor": "kept"
})";

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(defaultPath, kDefaultProfile);
        profile.SetDefaultProfilePath(defaultPath);
        profile.SetProfilePath(userPath);
    }
    Json::Value ReadBack(const std::string& path) { return JsonFile().ReadJsonDocument(path); }

    TempFolder dir;
    // Built from dir, so dir must stay declared first.
    std::string defaultPath = dir / "mouse.Json";
    std::string userPath = dir / "2026_01_02_03_04_05_006.Json";
    CMouseProfiledata profile;
};

TEST_F(ProfileFiles, LoadRepairsAFileWithoutDeviceNodeFromTheDefaultAndKeepsItsOtherMembers)
{
    // Device element 7 is no object, so the loaded node comes from the default profile, whose red
    // is 10. The file is rewritten with that node and keeps its own profilename.
    WriteFileBytes(userPath, R"({"profilename": "Mine", "profileUUID": "2026_01_02_03_04_05_006", "Device": [7]})");
    Json::Value node = profile.LoadProfile(userPath);
    EXPECT_EQ(node["LightInfo"]["Red"].asInt(), 10);
    Json::Value written = ReadBack(userPath);
    EXPECT_EQ(written["profilename"].asString(), "Mine");
    EXPECT_EQ(written["Device"][0], node);

    // Both files missing: a null node, and a file whose "Device" holds one null.
    std::remove(defaultPath.c_str());
    std::string other = dir / "other.Json";
    // other names a file that does not exist yet, and the load still creates it.
    EXPECT_TRUE(profile.LoadProfile(other).isNull());
    Json::Value devices = ReadBack(other)["Device"];
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].isNull());
}

TEST_F(ProfileFiles, LoadingABrokenDefaultThroughItsOwnPathNeverWritesIt)
{
    WriteFileBytes(defaultPath, "{broken");
    // A default that does not parse loads as a null node and is not rewritten, even though the
    // load went through the default's own path.
    EXPECT_TRUE(profile.LoadProfile(defaultPath).isNull());
    EXPECT_EQ(ReadFileBytes(defaultPath), "{broken");
}

TEST_F(ProfileFiles, TheDefaultProfileIsNeverWritten)
{
    const std::string before = ReadFileBytes(defaultPath);
    // A device without a profile list of its own works on the default profile in memory.
    profile.SetProfilePath(defaultPath);
    profile.LoadProfile(defaultPath);
    profile.SetLightInfo(LightInfo {});
    profile.SetDpiStages({});
    // Each of the three write paths returns -1 for the default path and leaves its bytes as they
    // were.
    EXPECT_EQ(profile.SaveProfile(), -1);
    EXPECT_EQ(profile.SaveOtherProfile(defaultPath), -1);
    EXPECT_EQ(profile.WriteDocument(Json::Value(Json::objectValue), defaultPath), -1);
    EXPECT_EQ(ReadFileBytes(defaultPath), before);
}

TEST_F(ProfileFiles, MembersTheProgramDoesNotKnowSurviveEverySetterAndSave)
{
    // Members that no record knows sit at every level: inside sections, inside a stage, beside the
    // device node's sections and beside Device.
    WriteFileBytes(userPath, R"({"Device": [{"LightInfo": {"Light": 1, "Future": "glow"}, "Macro2": [1, 2],
                                   "DPIStages": {"StageActive": 0, "Curve": 3, "StageDPIs": [{"StageDPIX": 7, "Lod": 2}]},
                                   "SystemStages": {"MouseSpeed": 3, "Accel": true}}],
                                 "profilename": "Mine", "Extra": {"kept": 1}})");
    profile.LoadProfile(userPath);
    // Each setter gets back what its getter read, so a member lost here is lost by the setter or
    // the save and not through changed values.
    profile.SetLightInfo(profile.GetLightInfo());
    profile.SetAudioLightInfo(profile.GetAudioLightInfo());
    profile.SetDpiStages(profile.GetDpiStages());
    profile.SetActiveStage(0);
    profile.SetMouseSystem(profile.GetMouseSystem());
    ASSERT_EQ(profile.SaveProfile(), 0);
    Json::Value written = ReadBack(userPath);
    const Json::Value& node = written["Device"][0];
    EXPECT_EQ(node["LightInfo"]["Future"], "glow");
    EXPECT_EQ(node["Macro2"].size(), 2u);
    EXPECT_EQ(node["DPIStages"]["Curve"], 3);
    EXPECT_EQ(node["DPIStages"]["StageDPIs"][0]["Lod"], 2);
    EXPECT_EQ(node["SystemStages"]["Accel"], true);
    EXPECT_EQ(written["Extra"]["kept"], 1);
    EXPECT_EQ(written["profilename"], "Mine");
}

TEST_F(ProfileFiles, EveryRecordSurvivesSaveAndReload)
{
    WriteFileBytes(userPath, kDefaultProfile);
    profile.LoadProfile(userPath);
    // The values differ from the default, so the reload can only match if the save wrote them.
    LightInfo light {5, 4, 2, 1, 1, 200, 100, 50, {9, 9, 9}, 3, 2, 7};
    AudioLightInfo audio {2, 1, 2, 3, 4, 5, 6, 1, 0};
    std::vector<DpiStage> stages {{1, 0, 7, 7, 255, 0, 0}, {1, 1, 15, 31, 0, 255, 0}, {0, 0, 319, 319, 0, 0, 255}};
    MouseSystemSettings system;
    for (int i = 0; i < MouseSystemSettings::Count; ++i)
        system.words[i] = i == MouseSystemSettings::Unused ? 0 : static_cast<uint16_t>(1000 + i);
    // One key with current function 0x13 0x01 0x00 and default 0x10 0x01 0x00; the reload shows
    // which of the two comes from the setter.
    std::vector<KeyAssignment> keys {{{0, {0x13, 0x01, 0x00}}, {0, {0x10, 0x01, 0x00}}}};
    profile.SetLightInfo(light);
    profile.SetAudioLightInfo(audio);
    profile.SetDpiStages(stages);
    profile.SetActiveStage(2);
    profile.SetMouseSystem(system);
    profile.SetKeyList(keys);
    ASSERT_EQ(profile.SaveProfile(), 0);
    // A member outside Device survives the save.
    EXPECT_EQ(ReadBack(userPath)["Vendor"].asString(), "kept");

    CMouseProfiledata reloaded;
    reloaded.LoadProfile(userPath);
    LightInfo lightRead = reloaded.GetLightInfo();
    EXPECT_EQ(lightRead.selectItem, 5);
    EXPECT_EQ(lightRead.red, 200);
    EXPECT_EQ(lightRead.oldLedMode, 7);
    EXPECT_EQ(lightRead.deviceBytes[0], 0); // never stored
    AudioLightInfo audioRead = reloaded.GetAudioLightInfo();
    EXPECT_EQ(audioRead.foreBlue, 6);
    EXPECT_EQ(audioRead.colorTypeFlag, 1); // stored 0, always reads 1
    EXPECT_EQ(reloaded.GetDpiStages(), stages);
    EXPECT_EQ(reloaded.GetActiveStage(), 2);
    EXPECT_EQ(reloaded.GetMouseSystem(), system);
    std::vector<KeyAssignment> keysRead = reloaded.GetKeyList();
    ASSERT_EQ(keysRead.size(), 1u);
    EXPECT_EQ(keysRead[0].current.function, (KeyFunction {0x13, 0x01, 0x00}));
    EXPECT_EQ(keysRead[0].defaults.function, (KeyFunction {0x10, 0x01, 0x00})); // from the file, not the setter
    EXPECT_EQ(reloaded.RepairCount(), 0);
}

TEST_F(ProfileFiles, FieldsReadAsTheFormatSaysAndMissingKeysAreSavedAsNull)
{
    // Every value here lies outside its range or has the wrong type, and Green is absent.
    WriteFileBytes(userPath, R"({"Device": [{
        "LightInfo": {"Red": 300, "MultiColor": 5, "Light": 9},
        "AudioLightInfo": {"ColorTypeFlags": 0},
        "KeyList": [{"Assignment": 4294967295, "DefaultAssignment": 1049600}, {"Assignment": 131844}],
        "DPIStages": {"StageActive": 40, "StageDPIs": [{"StageDPIX": 70000, "StageColorR": -3, "StageActive": true}]}}]})");
    profile.LoadProfile(userPath);
    LightInfo light = profile.GetLightInfo();
    EXPECT_EQ(light.red, 255);     // clamped into the byte, not cut to its low bits
    EXPECT_EQ(light.multiColor, 1);
    EXPECT_EQ(light.brightness, 4); // brightness runs 0..4
    EXPECT_EQ(light.green, 0);
    EXPECT_EQ(profile.GetAudioLightInfo().colorTypeFlag, 1);
    std::vector<KeyAssignment> keys = profile.GetKeyList();
    ASSERT_EQ(keys.size(), 2u);
    // A value beyond 24 bits is no function: the key keeps its factory function.
    EXPECT_EQ(keys[0].current.function, (KeyFunction {0x10, 0x04, 0x00}));
    // 1049600 is 0x100400, which gives the factory function above. 131844 is 0x020304, whose three
    // bytes read high to low give 0x02, 0x03, 0x04; keyIndex is the entry's position in the list.
    EXPECT_EQ(keys[1].current.function, (KeyFunction {0x02, 0x03, 0x04}));
    EXPECT_EQ(keys[1].current.keyIndex, 1);
    std::vector<DpiStage> stages = profile.GetDpiStages();
    ASSERT_EQ(stages.size(), 1u);
    // 70000 clamps to 65535, -3 to 0, and true reads as 1.
    EXPECT_EQ(stages[0].dpiX, 65535);
    EXPECT_EQ(stages[0].red, 0);
    EXPECT_EQ(stages[0].enabled, 1);
    // The active stage 40 clamps to 6.
    EXPECT_EQ(profile.GetActiveStage(), 6);
    EXPECT_GT(profile.RepairCount(), 0);

    ASSERT_EQ(profile.SaveProfile(), 0);
    Json::Value saved = ReadBack(userPath)["Device"][0];
    // A save after a load with no setters adds the absent key as a null member.
    EXPECT_TRUE(saved["LightInfo"].isMember("Green"));
    EXPECT_TRUE(saved["LightInfo"]["Green"].isNull());
    EXPECT_EQ(saved["LightInfo"]["Red"].asInt(), 300); // reading alone changes no value
}

TEST_F(ProfileFiles, StagesOfAShorterFileLeaveTheLaterHeldStagesAndSettersLeaveOtherElements)
{
    // Builds a file with count enabled stages, each with an X DPI of 100 plus its index.
    auto stagesFile = [](int count) {
        std::string stages;
        for (int i = 0; i < count; ++i)
            stages += std::string(i ? "," : "") + R"({"StageActive":1,"StageDPIX":)" + std::to_string(100 + i) + "}";
        return R"({"Device":[{"DPIStages":{"StageActive":0,"StageDPIs":[)" + stages + "]}}]}";
    };
    WriteFileBytes(dir / "five.Json", stagesFile(5));
    WriteFileBytes(dir / "three.Json", stagesFile(3));
    profile.LoadProfile(dir / "five.Json");
    profile.GetDpiStages();
    // The three-stage file replaces only the first three held stages, so the fourth and fifth from
    // the five-stage file remain and stage 4 still reads 104.
    profile.LoadProfile(dir / "three.Json");
    std::vector<DpiStage> stages = profile.GetDpiStages();
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[4].dpiX, 104);

    // SetDpiStages and SetKeyList write their own positions only.
    profile.SetDpiStages({stages[0]});
    // One key whose current function 0x10 0x02 0x00 is stored as 0x100200, with an empty default.
    profile.SetKeyList({{{0, {0x10, 0x02, 0x00}}, {}}});
    profile.SetProfilePath(dir / "three.Json");
    profile.SaveProfile();
    Json::Value node = ReadBack(dir / "three.Json")["Device"][0];
    EXPECT_EQ(node["DPIStages"]["StageDPIs"].size(), 3u);
    EXPECT_EQ(node["KeyList"][0]["Assignment"].asInt(), 0x100200);
    // The setter writes no factory function into the key.
    EXPECT_FALSE(node["KeyList"][0].isMember("DefaultAssignment"));
}

TEST_F(ProfileFiles, EffectStepsComeOnlyFromAPlainNamedFileBesideTheLightConfiguration)
{
    // Frames of an effect with a plain identifier: the first element has every field, and "Cyle"
    // holds its cycles; the second element is no object.
    WriteFileBytes(dir / "2026_01_01_00_00_00_001.light",
                   R"({"LEDEffectList": [{"LEDREGMode": 4, "LEDBrightness": 3, "red": 9, "Time": 500, "Cyle": 2}, 5]})");
    // A second frame file, whose plain name is reachable only through that exact identifier.
    WriteFileBytes(dir / "secret.light", R"({"LEDEffectList": [{"LEDREGMode": 1}]})");
    struct Row {
        const char* guid;
        size_t steps;
        int firstMode;
    } rows[] = {
        {R"("Guid": "2026_01_01_00_00_00_001")", 2, 4},
        {R"("Guid": "secret")", 1, 1},
        {R"("Guid": "../2026_01_01_00_00_00_001")", 0, 0},
        {R"("Guid": "sub/secret")", 0, 0},
        {R"("Guid": 17)", 0, 0},
        {R"("LightName": "no guid")", 0, 0},
    };
    // Each row writes a configuration whose first family has the row's identifier at entry 1, then
    // selects light item 1 to read that entry's frames. Identifiers with a path part, of the wrong
    // type or missing give no steps.
    for (const Row& row : rows) {
        WriteFileBytes(dir / "tavix_light.config", std::string(R"({"LightInfo": [[{}, {)") + row.guid + "}]]}");
        profile.SetLightConfigPath(dir / "tavix_light.config");
        profile.LoadLightConfig(profile.GetLightConfigPath());
        LightInfo light;
        light.selectItem = 1;
        profile.SetLightInfo(light);
        std::vector<LightEffectStep> steps = profile.GetLightEffectSteps();
        ASSERT_EQ(steps.size(), row.steps) << row.guid;
        if (row.steps) {
            EXPECT_EQ(steps[0].mode, row.firstMode);
        }
        if (row.steps == 2) {
            EXPECT_EQ(steps[0].time, 500);
            EXPECT_EQ(steps[0].cycles, 2);
            EXPECT_EQ(steps[1].mode, 0); // an element that is no object reads as zeros
        }
    }
}

// A family's saved effects follow its modes: item firstItem + k plays entry k of its own list.
// A mode of the product that plays custom frames (the mouse's 9 and 11) takes the entry at its
// own number in the first list.
TEST_F(ProfileFiles, CustomEffectPlaceSelectsTheFamilysEntryAfterItsModes)
{
    // Three frame files, each with one step of a different mode, so the mode read tells which file
    // was chosen.
    WriteFileBytes(dir / "a.light", R"({"LEDEffectList": [{"LEDREGMode": 2}]})");
    WriteFileBytes(dir / "b.light", R"({"LEDEffectList": [{"LEDREGMode": 5}]})");
    WriteFileBytes(dir / "c.light", R"({"LEDEffectList": [{"LEDREGMode": 1}]})");
    // The first family has entries at positions 0 and 9, and the second has a and b.
    WriteFileBytes(dir / "tavix_light.config",
                   R"({"LightInfo": [[{"Guid": "a"}, {}, {}, {}, {}, {}, {}, {}, {}, {"Guid": "c"}],)"
                   R"( [{"Guid": "a"}, {"Guid": "b"}]]})");
    profile.SetLightConfigPath(dir / "tavix_light.config");
    profile.LoadLightConfig(profile.GetLightConfigPath());
    // Family 1's modes start at item 12.
    profile.SetCustomEffectPlace(1, 12);
    // Item 12 plays family 1's entry 0 (mode 2) and item 13 its entry 1 (mode 5). Item 9 takes the
    // first list's entry 9 (mode 1). Item 11 finds nothing at position 11 of the first list and
    // item 14 nothing at position 2 of family 1, so both read empty.
    const std::pair<int, int> rows[] = {{12, 2}, {13, 5}, {9, 1}, {11, -1}, {14, -1}};
    for (const auto& [item, mode] : rows) {
        LightInfo light;
        light.selectItem = static_cast<uint8_t>(item);
        profile.SetLightInfo(light);
        const std::vector<LightEffectStep> steps = profile.GetLightEffectSteps();
        ASSERT_EQ(steps.empty(), mode < 0) << item;
        if (mode >= 0) {
            EXPECT_EQ(steps[0].mode, mode) << item;
        }
    }
}

// Damaged device nodes: whatever a file holds, loading and every getter and setter work,
// the records stay in their ranges, and a save writes sections that read back clean.
TEST_F(ProfileFiles, DamagedNodesAreRepairedFieldByField)
{
    // A list of 5000 keys, more than the getter may return.
    const std::string hugeKeyList = [] {
        std::string list = "[";
        for (int i = 0; i < 5000; ++i)
            list += std::string(i ? "," : "") + R"({"Assignment":1})";
        return list + "]";
    }();
    // The rows damage the file in every way: sections, elements and values of the wrong type, a
    // Device that is no array, a document that is no object, a huge list and deep nesting.
    const std::string rows[] = {
        R"({"Device": [{"LightInfo": "red", "AudioLightInfo": [1], "LightList": {"a": 1}, "KeyList": 5}]})",
        R"({"Device": [{"LightInfo": {"Red": "12", "Light": [], "Speed": {}, "MultiColor": "yes"}}]})",
        R"({"Device": [{"KeyList": {"0": 1}, "DPIStages": [], "SystemStages": "fast", "ReportStages": 3}]})",
        R"({"Device": [{"KeyList": [null, 3, "x", {"Assignment": "abc", "DefaultAssignment": -5}]}]})",
        R"({"Device": [{"DPIStages": {"StageActive": "2", "StageDPIs": "many"}}]})",
        R"({"Device": [{"DPIStages": {"StageDPIs": [1, null, {"StageDPIX": 1e300}, {}, {}, {}, {}, {}, {}]}}]})",
        R"({"Device": [{"SystemStages": {"MouseSpeed": -1e300}, "ReportStages": {"Ripple": 1.5}}]})",
        R"({"Device": [{"LightList": [null, 1, {"LEDBrightness": 200, "LEDSpeed": -4, "red": 3.9}]}]})",
        R"({"Device": {"LightInfo": {}}})",
        R"({"Device": "x"})",
        R"([1, 2, 3])",
        R"("just text")",
        R"({"Device": [{"KeyList": )" + hugeKeyList + "}]}",
        R"({"Device": [{"LightInfo": {"Red": [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]}}]})",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        WriteFileBytes(userPath, row);
        CMouseProfiledata damaged;
        damaged.SetDefaultProfilePath(defaultPath);
        damaged.SetProfilePath(userPath);
        damaged.LoadProfile(userPath);
        LightInfo light = damaged.GetLightInfo();
        // However damaged the node, the getters must return records within their ranges.
        EXPECT_LE(light.brightness, CBasicProfiledata::kMaxBrightness);
        EXPECT_LE(light.speed, CBasicProfiledata::kMaxSpeed);
        EXPECT_LE(light.multiColor, 1);
        damaged.GetAudioLightInfo();
        for (const LightListEntry& entry : damaged.GetLightList())
            EXPECT_LE(entry.brightness, CBasicProfiledata::kMaxBrightness);
        std::vector<KeyAssignment> keys = damaged.GetKeyList();
        EXPECT_LE(keys.size(), CBasicProfiledata::kMaxKeys);
        EXPECT_LE(damaged.GetDpiStages().size(), CMouseProfiledata::kMaxDpiStages);
        EXPECT_LE(damaged.GetActiveStage(), 6);
        MouseSystemSettings system = damaged.GetMouseSystem();

        // Every setter is called, so the save writes each section in the form the setters produce.
        damaged.SetLightInfo(light);
        damaged.SetAudioLightInfo({});
        damaged.SetKeyList({{}, {}});
        damaged.SetDpiStages({{1, 0, 7, 7, 1, 2, 3}});
        damaged.SetActiveStage(0);
        damaged.SetMouseSystem(system);
        ASSERT_EQ(damaged.SaveProfile(), 0);

        CMouseProfiledata reloaded;
        reloaded.LoadProfile(userPath);
        reloaded.GetLightInfo();
        reloaded.GetAudioLightInfo();
        reloaded.GetMouseSystem();
        // The reload reads sections that the setters rewrote, so none of them may need a repair.
        EXPECT_EQ(reloaded.RepairCount(), 0);
        // The stage set before the save is read back at position 0.
        EXPECT_EQ(reloaded.GetDpiStages()[0], (DpiStage {1, 0, 7, 7, 1, 2, 3}));
    }
}

} // namespace
