// The one rule for the user's files, over every kind of file the program reads and repairs: a
// file that exists but cannot be used as it stands keeps its bytes beside itself (a
// "<name>.damaged-<time>" copy) before the program repairs or replaces it. A profile holding a
// value its product does not offer is such a file too.

#include "macro/MacroLibrary.h"
#include "platform/SettingsStore.h"
#include "profile/AudioLightingFile.h"
#include "profile/CHs6533Profiledata.h"
#include "profile/CKeyboardProfiledata.h"
#include "profile/CMouseProfiledata.h"
#include "profile/ColorOptionFile.h"
#include "profile/JsonFile.h"
#include "profile/OfferedValues.h"
#include "profile/ProfileLibrary.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// Shared by the profile file, the list entry, the macro index and the macro file, so each kind's
// paths and contents name the same identifier.
const char kGuid[] = "2026_01_01_10_00_00_001";

// One kind of user file: where it lives, a usable content, what the program does that reads
// and repairs it, and how a repaired file looks.
struct FileKind {
    const char* label;
    std::string path;
    std::string valid;
    // Text that reads as the right file format but with a structure the reader must reject.
    std::string wrongShape;
    // The size limit the reader enforces. The oversized damage pads the valid text by this many
    // bytes, so the file is always over the limit.
    long maxBytes;
    // Runs the program's own reading code for this kind, which must repair the file or replace it
    // with the default.
    std::function<void()> readAndRepair;
    std::function<bool(const std::string& path)> isRepaired;
};

// One way a file can be unusable, applied to a kind's path.
struct Damage {
    const char* label;
    // outside is a path beyond the device folder, used as the target of the outward link.
    std::function<void(const FileKind& kind, const std::string& outside)> make;
};

class UserFileRule : public ::testing::Test {
protected:
    // Mirrors where the program's data folder lands once XDG_DATA_HOME points at dir/data.
    std::string UserFolder() const { return dir / "data/QV742-CORE"; }
    std::string DeviceFolder() const { return UserFolder() + "/mouse"; }

    std::vector<FileKind> Kinds()
    {
        // The defaults are written on each call, so every run of readAndRepair has a known default
        // to repair from.
        const std::string defaultProfile = dir / "default.Json";
        const std::string defaultColours = dir / "color_option_info.config";
        const std::string defaultAudio = dir / "AudioFile.json";
        WriteFileBytes(defaultProfile, R"({"Device": [{"LightInfo": {"Light": 3}}], "profilename": "Default"})");
        WriteFileBytes(defaultColours, R"({"coloroptioninfo": {"palletDialogcoloroption": [{"color": "FFFF0000"}]}})");
        WriteFileBytes(defaultAudio, R"({"Device": {"AudioMode": 1}})");
        // InspectUserDocument's document member is what each isRepaired check looks at.
        auto json = [](const std::string& path) { return JsonFile().InspectUserDocument(path).document; };
        const std::string folder = DeviceFolder();
        return {
            {"profile", folder + "/" + kGuid + ".Json",
             std::string(R"({"Device": [{"LightInfo": {"Light": 1}}], "profilename": "Mine", "profileUUID": ")") + kGuid + "\"}",
             "[1, 2, 3]", JsonFile::kMaxFileSize,
             [=] {
                 CMouseProfiledata profile;
                 profile.SetDefaultProfilePath(defaultProfile);
                 profile.LoadProfile(folder + "/" + kGuid + ".Json");
             },
             [=](const std::string& path) {
                 Json::Value document = json(path);
                 // A repaired profile carries the default's Light of 3 while keeping its own
                 // identifier.
                 return document["Device"][0]["LightInfo"]["Light"] == 3 && document["profileUUID"] == kGuid;
             }},
            {"profile list", folder + "/ProfileList.ini",
             std::string(R"({"profilelist": [{"profilename": "Mine", "profileUUID": ")") + kGuid + R"("}], "profileselect": 0})",
             R"({"profilelist": "none"})", JsonFile::kMaxFileSize,
             [=] {
                 ProfileLibrary library;
                 library.SetFolders(folder, defaultProfile);
                 library.Init();
             },
             [=](const std::string& path) { return json(path)["profilelist"].size() == 1; }},
            {"macro index", folder + "/macro.config",
             std::string(R"({"MacroInfo": [{"MacroName": "Fire", "Guid": ")") + kGuid + "\"}]}", R"({"MacroInfo": 7})",
             JsonFile::kMaxFileSize,
             [=] {
                 MacroLibrary macros;
                 macros.SetFolder(folder);
                 macros.LoadMacroList();
                 std::string name;
                 // Asking for a new macro makes the library write its index, which repairs the
                 // damaged one.
                 macros.NewMacro(name);
             },
             [=](const std::string& path) { return json(path)["MacroInfo"].isArray() && !json(path)["MacroInfo"].empty(); }},
            {"macro file", folder + "/" + kGuid + ".mac",
             R"({"MacroName": "Fire", "Events": [{"Type": 10, "Button": 4, "Action": "down", "Delay": "5"}], "Version": 64})",
             R"({"Events": {"Type": 10}})", JsonFile::kMaxFileSize,
             [=] {
                 // A valid index is written first, so the macro file is the only damaged file this
                 // run reads.
                 WriteFileBytes(folder + "/macro.config",
                                std::string(R"({"MacroInfo": [{"MacroName": "Fire", "Guid": ")") + kGuid + "\"}]}");
                 MacroLibrary macros;
                 macros.SetFolder(folder);
                 macros.LoadMacroList();
                 // Saving an event with button 5 replaces the damaged macro file, which isRepaired
                 // then checks.
                 macros.SaveMacro(0, {{MacroEventType::Key, 5, true, 9}});
             },
             [=](const std::string& path) { return json(path)["Events"][0]["Button"] == 5; }},
            {"colour swatches", UserFolder() + "/color_option_info.config",
             R"({"coloroptioninfo": {"palletDialogcoloroption": [{"color": "FF00FF00"}]}})",
             R"({"coloroptioninfo": {"palletDialogcoloroption": "x"}})", JsonFile::kMaxFileSize,
             [=] { ColorOptionFile::ReadOrCopyDefault(UserFolder() + "/color_option_info.config", defaultColours); },
             [=](const std::string& path) { return ColorOptionFile::Preset(json(path), 0) == 0xFFFF0000u; }},
            {"audio lighting", UserFolder() + "/AudioFile.json", R"({"Device": {"AudioMode": 2}})", R"({"Device": null})",
             JsonFile::kMaxFileSize,
             [=] { AudioLightingFile::ReadOrCopyDefault(UserFolder() + "/AudioFile.json", defaultAudio); },
             [=](const std::string& path) { return json(path)["Device"]["AudioMode"] == 1; }},
            {"settings store", dir / "config/QV742-CORE/settings.reg", "[SOFTWARE\\QV742-CORE]\nLANGUAGE=dword:2\n",
             "no key here\n", 1024 * 1024,
             [=] { platform::SettingsStore(dir / "config/QV742-CORE/settings.reg").SetDword("SOFTWARE\\QV742-CORE", "Skin", 1); },
             [=](const std::string& path) {
                 // Repaired means the value written through SetDword reads back.
                 return platform::SettingsStore(path).QueryDword("SOFTWARE\\QV742-CORE", "Skin") == 1u;
             }},
        };
    }

    static std::vector<Damage> Damages()
    {
        return {
            {"truncated", [](const FileKind& kind, const std::string&) { WriteFileBytes(kind.path, kind.valid.substr(0, kind.valid.size() / 2)); }},
            {"garbage", [](const FileKind& kind, const std::string&) { WriteFileBytes(kind.path, std::string("\x7f\0\xff garbage {{", 14)); }},
            {"oversized", [](const FileKind& kind, const std::string&) {
                 std::string padding(static_cast<size_t>(kind.maxBytes), ' ');
                 WriteFileBytes(kind.path, kind.valid + padding);
             }},
            {"wrong shape", [](const FileKind& kind, const std::string&) { WriteFileBytes(kind.path, kind.wrongShape); }},
            {"unreadable", [](const FileKind& kind, const std::string&) { ASSERT_EQ(mkfifo(kind.path.c_str(), 0600), 0); }},
            {"link out of the folder", [](const FileKind& kind, const std::string& outside) {
                 // The link targets hold valid text, so only the link itself makes the file
                 // unusable.
                 WriteFileBytes(outside, kind.valid);
                 fs::create_symlink(outside, kind.path);
             }},
            {"link inside the folder", [](const FileKind& kind, const std::string&) {
                 const fs::path real = fs::path(kind.path).parent_path() / "real-file";
                 WriteFileBytes(real, kind.valid);
                 fs::create_symlink(real, kind.path);
             }},
        };
    }

    // The "<name>.damaged-*" entries beside path.
    static std::vector<fs::path> CopiesOf(const std::string& path)
    {
        // rfind with position 0 matches only at the start of a name, so this is a prefix test on
        // each entry in the file's folder.
        std::vector<fs::path> copies;
        const std::string prefix = fs::path(path).filename().string() + ".damaged-";
        for (const auto& item : fs::directory_iterator(fs::path(path).parent_path()))
            if (item.path().filename().string().rfind(prefix, 0) == 0)
                copies.push_back(item.path());
        return copies;
    }

    TempFolder dir;
    // The environment members are declared after dir because their values are built from it.
    ScopedEnv data {"XDG_DATA_HOME", dir / "data"};
    ScopedEnv config {"XDG_CONFIG_HOME", dir / "config"};
};

TEST_F(UserFileRule, EveryUnusableFileKeepsItsBytesBesideItselfBeforeTheRepair)
{
    for (const FileKind& kind : Kinds()) {
        for (const Damage& damage : Damages()) {
            SCOPED_TRACE(std::string(kind.label) + ", " + damage.label);
            // Each pair starts from empty folders, so copies from an earlier pair are never
            // counted.
            fs::remove_all(dir / "data");
            fs::remove_all(dir / "config");
            fs::create_directories(DeviceFolder());
            fs::create_directories(dir / "config/QV742-CORE");
            const std::string outside = dir / "outside";
            damage.make(kind, outside);
            // The link target and pipe state are recorded before the repair, which replaces what
            // stands at the path.
            const bool isLink = fs::is_symlink(kind.path);
            const fs::path linkTarget = isLink ? fs::read_symlink(kind.path) : fs::path();
            const bool isPipe = fs::is_fifo(fs::symlink_status(kind.path));
            // Bytes are read only from regular files; opening a pipe for reading would wait for a
            // writer.
            const std::string original = isLink || isPipe ? std::string() : ReadFileBytes(kind.path);

            kind.readAndRepair();

            std::vector<fs::path> copies = CopiesOf(kind.path);
            ASSERT_EQ(copies.size(), 1u);
            if (isLink) {
                // A link is kept aside as a link to the same target, and the file it points to
                // keeps its contents.
                EXPECT_EQ(fs::read_symlink(copies[0]), linkTarget);
                EXPECT_EQ(ReadFileBytes(linkTarget), kind.valid) << "the link's target is never written";
            } else if (isPipe) {
                EXPECT_TRUE(fs::is_fifo(fs::symlink_status(copies[0])));
            } else {
                EXPECT_EQ(ReadFileBytes(copies[0].string()), original);
            }
            // After repair the path holds a regular file of its own, not a link or a pipe.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kind.path)));
            EXPECT_TRUE(kind.isRepaired(kind.path));

            // A second run reads the repaired file and must not make another copy.
            kind.readAndRepair();
            EXPECT_EQ(CopiesOf(kind.path).size(), 1u) << "a repaired file needs no second copy";
        }
    }
}

TEST_F(UserFileRule, UsableFilesAreUsedAsTheyAre)
{
    for (const FileKind& kind : Kinds()) {
        SCOPED_TRACE(kind.label);
        fs::remove_all(dir / "data");
        fs::remove_all(dir / "config");
        fs::create_directories(DeviceFolder());
        fs::create_directories(dir / "config/QV742-CORE");
        WriteFileBytes(kind.path, kind.valid);
        kind.readAndRepair();
        // A valid file is read as it stands and gets no damaged copy.
        EXPECT_TRUE(CopiesOf(kind.path).empty()) << "a usable file is not kept aside";
    }
}

// ---- values the product does not offer

// One family's profile: its folder and shipped default, its place in the light table file, and
// how its device holds a loaded profile to what the product offers (the family's own offer and
// the lighting every family has), as the device does once it loads a profile.
struct Family {
    const char* name;
    // Index of this family's list in DefaultLightName, whose length gives the number of light
    // items offered.
    int lightTable;
    // Returns HoldToOffer's result, which the tests expect to be true when a value was repaired
    // and false when nothing changed.
    std::function<bool(const std::string& path, const std::string& defaults, int lightItems)> loadAndHold;
};

template <typename Profile>
bool LoadAndHold(Profile& profile, const std::string& path, const std::string& defaults, int lightItems,
                 const std::function<void(Profile&, OfferedValues&)>& addOwn)
{
    // Both paths are set before LoadProfile, so the load knows its default and where to write any
    // repair.
    profile.SetDefaultProfilePath(defaults);
    profile.SetProfilePath(path);
    profile.LoadProfile(path);
    // The offer is built after loading from the family's own part and the lighting, then held
    // against the loaded profile.
    OfferedValues offer;
    addOwn(profile, offer);
    profile.AddLightOffer(offer, lightItems);
    return profile.HoldToOffer(offer);
}

std::vector<Family> Families()
{
    return {
        {"mouse", 1,
         [](const std::string& path, const std::string& defaults, int items) {
             CMouseProfiledata profile;
             // The page's part of the mouse's offer: the 0x3395 sensor's 520 steps, five report
             // rates and four debounce times; the device test holds the page's own lists.
             return LoadAndHold<CMouseProfiledata>(profile, path, defaults, items, [](CMouseProfiledata& p, OfferedValues& offer) {
                 p.AddMouseOffer(
                     offer, [](int64_t index) { return index < 520; }, 0, [](MouseSystemSettings::Word word, int64_t value) {
                         return (word != MouseSystemSettings::ReportRate || value < 5) &&
                                (word != MouseSystemSettings::KeyDebounceTime || value < 4);
                     });
             });
         }},
        {"keyboard", 0,
         [](const std::string& path, const std::string& defaults, int items) {
             CKeyboardProfiledata profile;
             return LoadAndHold<CKeyboardProfiledata>(profile, path, defaults, items,
                                                      [](CKeyboardProfiledata& p, OfferedValues& offer) { p.AddKeyboardOffer(offer); });
         }},
        {"MousePad", 2,
         [](const std::string& path, const std::string& defaults, int items) {
             CBasicProfiledata profile;
             // This family adds nothing of its own, so only the lighting offer applies.
             return LoadAndHold<CBasicProfiledata>(profile, path, defaults, items, [](CBasicProfiledata&, OfferedValues&) {});
         }},
        {"HD", 3,
         [](const std::string& path, const std::string& defaults, int items) {
             CHs6533Profiledata profile;
             return LoadAndHold<CHs6533Profiledata>(profile, path, defaults, items,
                                                    [](CHs6533Profiledata& p, OfferedValues& offer) { p.AddHeadsetOffer(offer); });
         }},
    };
}

// A value out of what the product offers, at path under the family's device node (numbers index
// arrays). The repaired profile holds the default profile's value there, or expected where the
// default profile has none.
struct OutOfOffer {
    const char* family;
    std::vector<std::string> path;
    Json::Value value;
    // A null expected means the value comes from the shipped default at the same path.
    Json::Value expected = Json::Value();
};

Json::Value& At(Json::Value& node, const std::vector<std::string>& path)
{
    Json::Value* at = &node;
    // A step starting with a digit indexes an array, and any other step names a member. For
    // example, {"KeyList", "3", "Assignment"} reaches ["KeyList"][3]["Assignment"]. Non-const
    // operator[] creates missing steps on the way.
    for (const std::string& step : path)
        at = std::isdigit(static_cast<unsigned char>(step[0])) ? &(*at)[static_cast<Json::ArrayIndex>(std::stoul(step))] : &(*at)[step];
    return *at;
}

std::string ShippedDefault(const std::string& family)
{
    // The build defines the source folder, so the shipped defaults are read from the source tree.
    return std::string(QV742_TEST_SOURCE_DIR) + "/data/DefaultData/" + family + ".Json";
}

TEST_F(UserFileRule, ValuesTheProductDoesNotOfferAreRepairedToTheDefaultWithTheFileKeptAside)
{
    // All 64 bits are set, the largest unsigned value a JSON number can hold here.
    const Json::UInt64 huge = ~Json::UInt64 {0};
    const OutOfOffer cases[] = {
        // Every family's light mode: past its modes and custom effects, and 2^64 - 1.
        {"mouse", {"LightInfo", "SelectItem"}, 255},
        {"keyboard", {"LightInfo", "SelectItem"}, 31},
        {"MousePad", {"LightInfo", "SelectItem"}, 9},
        {"HD", {"LightInfo", "SelectItem"}, huge},
        {"keyboard", {"LightInfo", "OldLedmode"}, 200},
        // Lighting ranges, colours and flags.
        {"mouse", {"LightInfo", "Light"}, 5},
        {"keyboard", {"LightInfo", "Speed"}, huge},
        {"MousePad", {"LightInfo", "Fx"}, 2},
        {"MousePad", {"LightInfo", "Blue"}, -1},
        {"HD", {"LightInfo", "Red"}, 256},
        {"HD", {"LightInfo", "MultiColor"}, 2.5},
        {"keyboard", {"AudioLightInfo", "AudioMode"}, 4},
        {"MousePad", {"AudioLightInfo", "FgColorG"}, "255"},
        {"keyboard", {"LightInfo", "ZZCCLedMode"}, 4},
        {"MousePad", {"LightList", "0", "LEDREGMode"}, 5, 0},
        {"keyboard", {"KeyList", "3", "Assignment"}, huge},
        // The mouse: resolution steps, report rate, debounce, stage colours.
        {"mouse", {"DPIStages", "StageDPIs", "2", "StageDPIX"}, huge},
        {"mouse", {"DPIStages", "StageDPIs", "4", "StageDPIY"}, 520},
        {"mouse", {"DPIStages", "StageActive"}, 7},
        {"mouse", {"DPIStages", "StageDPIs", "0", "StageColorR"}, 300},
        {"mouse", {"ReportStages", "StageActive"}, 9},
        {"mouse", {"ReportStages", "key_debounce_time"}, huge},
        // The keyboard: report rate, repeat rate and delay, flags, custom colours and their page.
        {"keyboard", {"SystemStages", "PollingRate"}, 4},
        {"keyboard", {"SystemStages", "Repeat"}, 32},
        {"keyboard", {"SystemStages", "RepeatDelay"}, -3},
        {"keyboard", {"SystemStages", "WinFlag"}, 65535},
        {"keyboard", {"CustomLightMode", "CustomLightModeGroupIndex"}, 5},
        {"keyboard", {"CustomLightMode", "LightColorInfo", "0", "7", "Green"}, 256},
        // The headset: sound settings, room effect and equaliser levels.
        {"HD", {"SystemSetStages", "MicInValue"}, 101},
        {"HD", {"SystemSetStages", "EqType"}, 14},
        {"HD", {"SystemSetStages", "MagicType"}, "two"},
        {"HD", {"SurroundSetStages", "ReverbEnvironment"}, huge},
        {"HD", {"EQHzValueInfo", "3", "4", "value"}, 21},
        {"HD", {"CustomEQHzValueInfo", "0", "0", "value"}, -21, 0},
    };
    const Json::Value lightTables = JsonFile().ReadJsonDocument(std::string(QV742_TEST_SOURCE_DIR) + "/data/DefaultData/default_light.json");
    for (const Family& family : Families()) {
        const std::string defaults = ShippedDefault(family.name);
        const Json::Value shipped = JsonFile().ReadJsonDocument(defaults);
        // The length of the family's light name list is the lightItems count passed to
        // AddLightOffer.
        const int lightItems = static_cast<int>(lightTables["DefaultLightName"][family.lightTable].size());
        const std::string path = UserFolder() + "/" + family.name + "/" + kGuid + ".Json";
        for (const OutOfOffer& row : cases) {
            // Each row applies only to its own family's loop pass.
            if (std::string(row.family) != family.name)
                continue;
            std::string where;
            for (const std::string& step : row.path)
                where += "/" + step;
            SCOPED_TRACE(std::string(family.name) + where + " = " + row.value.toStyledString());
            fs::remove_all(dir / "data");
            fs::create_directories(fs::path(path).parent_path());
            // The document is the shipped default with one value replaced and its identifier set,
            // written in styled form so the kept copy can be compared byte for byte.
            Json::Value document = shipped;
            document["profileUUID"] = kGuid;
            At(document["Device"][0], row.path) = row.value;
            const std::string original = JsonFile::StyledText(document);
            WriteFileBytes(path, original);

            // true means the hold changed something, so the profile was repaired.
            EXPECT_TRUE(family.loadAndHold(path, defaults, lightItems));

            const std::vector<fs::path> copies = CopiesOf(path);
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(ReadFileBytes(copies[0].string()), original);
            // Expected content: the written document with only that one value set to the default's
            // value, or to the row's expected value.
            Json::Value repaired = document;
            // At needs a non-const node and may create members, so it works on a copy of the
            // shipped node.
            Json::Value shippedNode = shipped["Device"][0];
            At(repaired["Device"][0], row.path) = row.expected.isNull() ? At(shippedNode, row.path) : row.expected;
            EXPECT_EQ(JsonFile().ReadJsonDocument(path), repaired) << "the default's value there, and nothing else changed";

            // Loading the repaired file again changes nothing and makes no second copy.
            EXPECT_FALSE(family.loadAndHold(path, defaults, lightItems));
            EXPECT_EQ(CopiesOf(path).size(), 1u) << "a repaired file needs no second copy";
        }
        // The shipped default itself, as a user's profile, holds to every offer.
        SCOPED_TRACE(std::string(family.name) + " as shipped");
        fs::remove_all(dir / "data");
        fs::create_directories(fs::path(path).parent_path());
        // The shipped default used as a user's profile must pass every hold untouched and leave no
        // damaged copy.
        WriteFileBytes(path, ReadFileBytes(defaults));
        EXPECT_FALSE(family.loadAndHold(path, defaults, lightItems));
        EXPECT_TRUE(CopiesOf(path).empty());
    }
}

} // namespace
