/*
 * Exercises ProfileLibrary against real files in a fresh temporary folder. Each test points a
 * library at a device folder and a default profile file, starts it with Init (directly or through
 * InitWith), and then drives Add, Copy, Import, Delete, Rename, Export and the application links.
 * Every check looks at the returned result code and also at the files themselves. ProfileList.ini
 * and each <id>.Json are parsed back through JsonFile, so the expectations cover what a later
 * start would read. FolderSnapshot comparisons show that a refused or failed call leaves every
 * byte of the folder as it was.
 */
#include "platform/Folders.h"
#include "profile/JsonFile.h"
#include "profile/ProfileLibrary.h"
#include "support/FolderSnapshot.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::FolderSnapshot;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// The default profile every test starts from. LightInfo.SelectItem 2 and the equaliser name
// "factory" are the values that first start and ResetToDefault are checked against after a test
// has changed them. The empty profileUUID must be replaced by the new profile's own identifier, as
// the first test shows.
const char kDefaultProfile[] =
    R"({"Device": [{"LightInfo": {"SelectItem": 2}, "CustomEQNameInfo": [{"Name": "factory"}]}],
        "profilename": "Default", "profileUUID": ""})";

// A fresh TempFolder per test. SetUp writes only the default file, so the profile folder does not
// exist until Init or InitWith makes it.
class ProfileLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default file is in place before any Init, because first start and ResetToDefault
        // both read it.
        WriteFileBytes(defaultPath, kDefaultProfile);
        // Init is left to each test, so a test can choose between a first start and a prepared
        // list.
        library.SetFolders(folder, defaultPath);
    }
    // A library whose list holds the given names, the first selected.
    void InitWith(const std::vector<std::string>& names)
    {
        // A list file and one profile file per name are written by hand, so Init reads an existing
        // list instead of making Profile1.
        std::filesystem::create_directories(folder);
        ProfileListFile list;
        for (size_t i = 0; i < names.size(); ++i) {
            // The index is appended to a fixed timestamp-shaped prefix, so each name gets its own
            // identifier; i = 1 gives an identifier ending in ...001.
            std::string id = "2026_01_01_10_00_00_00" + std::to_string(i);
            list.Append(names[i], id);
            // Each entry gets a real file, so every entry names a usable profile.
            WriteFileBytes(folder + "/" + id + ".Json", kDefaultProfile);
        }
        // Write returns 0 on success. An ASSERT in this void helper ends only the helper, and the
        // calling test goes on after it.
        ASSERT_EQ(list.Write(folder + "/ProfileList.ini"), 0);
        // An empty ProfileListFile selects its first entry, as the tests that follow rely on.
        ASSERT_EQ(library.Init(), kProfileDone);
    }
    // The list file is JSON despite its .ini extension, so the same reader serves both file kinds.
    Json::Value Read(const std::string& path) { return JsonFile().ReadJsonDocument(path); }
    Json::Value List() { return Read(folder + "/ProfileList.ini"); }

    // Declaration order matters: dir is built first, so defaultPath and folder can be derived from
    // it in their initialisers.
    TempFolder dir;
    std::string defaultPath = dir / "mouse.Json";
    std::string folder = dir / "data/mouse";
    ProfileLibrary library;
};

TEST_F(ProfileLibraryTest, FirstStartMakesProfile1FromTheDefault)
{
    // With no list file, Init creates one profile from the default, selects it, and writes both
    // the list and the profile file.
    ASSERT_EQ(library.Init(), kProfileDone);
    EXPECT_EQ(library.Names(), std::vector<std::string> {"Profile1"});
    EXPECT_EQ(library.CurrentIndex(), 0);
    // The new identifier is generated rather than taken from the default's empty profileUUID.
    EXPECT_TRUE(JsonFile::IsProfileId(library.CurrentProfileId()));
    Json::Value profile = Read(library.CurrentProfilePath());
    EXPECT_EQ(profile["profilename"].asString(), "Profile1");
    EXPECT_EQ(profile["profileUUID"].asString(), library.CurrentProfileId());
    // The default's content is carried over as it stands; only the name and identifier change.
    EXPECT_EQ(profile["Device"][0]["LightInfo"]["SelectItem"].asInt(), 2);
    Json::Value list = List();
    // New entries carry the link members with 0 and empty text, under the key names shown.
    EXPECT_EQ(list["profilelist"][0]["profileislink"].asInt(), 0);
    EXPECT_EQ(list["profilelist"][0]["profilelinkmame"].asString(), "");
    EXPECT_EQ(list["profileselect"].asInt(), 0);
}

TEST_F(ProfileLibraryTest, WithoutAFolderNothingIsWritten)
{
    // This library never had SetFolders called, so it has no folder to read or write.
    ProfileLibrary unset;
    EXPECT_EQ(unset.Init(), kProfileFileError);
    EXPECT_EQ(unset.Add(), kProfileFileError);
    EXPECT_EQ(unset.Count(), 0);
    // With no entries, the selection is -1 and the current path is empty rather than a made-up
    // file.
    EXPECT_EQ(unset.CurrentIndex(), -1);
    EXPECT_EQ(unset.CurrentProfilePath(), "");
    // An empty folder joined with the list name would give /ProfileList.ini. The check shows no
    // write landed at the root.
    EXPECT_FALSE(std::filesystem::exists("/ProfileList.ini"));
}

TEST_F(ProfileLibraryTest, NewNamesAvoidEveryNameWithoutRegardToCase)
{
    // Profile1 and PROFILE2 are taken whatever their case, so Add skips both numbers and ends at
    // profile3.
    InitWith({"Profile1", "PROFILE2", "Game", "Game copy"});
    ASSERT_EQ(library.Add(), kProfileDone);
    EXPECT_EQ(library.Names().back(), "profile3");
    // Add appends without moving the selection, both in memory and in the written list.
    EXPECT_EQ(List()["profileselect"].asInt(), 0); // the selection stays, in the file too
    EXPECT_EQ(library.CurrentIndex(), 0);

    library.Select(2);
    // Copy names the copy after the selected Game. "Game copy" is taken, so " copy" is appended
    // once more.
    ASSERT_EQ(library.Copy(), kProfileDone);
    EXPECT_EQ(library.Names().back(), "Game copy copy");

    // Import takes the name from the file's stem. The first import finds Game taken and uses
    // Game(1); the second finds that taken too and uses Game(2).
    WriteFileBytes(dir / "Game.json", ReadFileBytes(library.CurrentProfilePath()));
    ASSERT_EQ(library.Import(dir / "Game.json"), kProfileDone);
    ASSERT_EQ(library.Import(dir / "Game.json"), kProfileDone);
    std::vector<std::string> names = library.Names();
    EXPECT_EQ(names[names.size() - 2], "Game(1)");
    EXPECT_EQ(names.back(), "Game(2)");

    // Each new profile has its own file carrying its own name and identifier.
    for (int i = 4; i < library.Count(); ++i) {
        Json::Value profile = Read(library.ProfilePathAt(i));
        EXPECT_EQ(profile["profilename"].asString(), names[i]);
        // A profile's file is always <folder>/<profileUUID>.Json, so the identifier inside the
        // file and the path agree.
        EXPECT_EQ(library.ProfilePathAt(i), folder + "/" + profile["profileUUID"].asString() + ".Json");
    }
}

TEST_F(ProfileLibraryTest, DeleteSelectsTheProfileBeforeAndKeepsTheLastOne)
{
    InitWith({"A", "B", "C"});
    std::string firstFile = library.CurrentProfilePath();
    // Deleting index 0 removes its file. With no profile before it, the selection stays at 0,
    // which is now B.
    ASSERT_EQ(library.Delete(), kProfileDone);
    EXPECT_FALSE(std::filesystem::exists(firstFile));
    EXPECT_EQ(library.Names(), (std::vector<std::string> {"B", "C"}));
    EXPECT_EQ(List()["profileselect"].asInt(), 0);

    // After Add the list is B, C and a new profile. Deleting index 2 moves the selection to index
    // 1, the one before it.
    library.Add();
    library.Select(2);
    ASSERT_EQ(library.Delete(), kProfileDone);
    EXPECT_EQ(List()["profileselect"].asInt(), 1);
    EXPECT_EQ(library.CurrentIndex(), 1);

    // One delete leaves a single profile. The next delete is refused, and that profile and its
    // file remain.
    library.Delete();
    EXPECT_EQ(library.Delete(), kProfileNothingToDo);
    EXPECT_EQ(library.Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(library.CurrentProfilePath()));
}

TEST_F(ProfileLibraryTest, RenameChecksTheNameAndRenamesListAndFile)
{
    InitWith({"Alpha", "Beta"});
    struct Row {
        std::string name;
        int result;
    } rows[] = {
        {"   ", kProfileNameBlank},
        {"", kProfileNameBlank},
        {"beta", kProfileNameTaken},
        {"abcdefghijklmnopq", kProfileNameTooLong},
        {"a/b", kProfileNameForbidden},
        {"x=y", kProfileNameForbidden},
        {"ALPHA", kProfileDone}, // the selected profile itself is not compared
        {"Gamma", kProfileDone},
    };
    for (const Row& row : rows)
        EXPECT_EQ(library.Rename(row.name), row.result) << row.name;
    EXPECT_EQ(library.Names()[0], "Gamma");
    // A rename reaches the list entry and the profile file's own profilename alike.
    EXPECT_EQ(List()["profilelist"][0]["profilename"].asString(), "Gamma");
    EXPECT_EQ(Read(library.CurrentProfilePath())["profilename"].asString(), "Gamma");
    // Each result code maps to a message key for the user interface.
    EXPECT_STREQ(ProfileResultMessageKey(kProfileNameTaken), "message_text_5");
}

TEST_F(ProfileLibraryTest, TheFiftiethProfileIsTheLast)
{
    // Init makes the first profile and the loop adds kMaxProfiles - 1 more, so the list ends
    // exactly full.
    ASSERT_EQ(library.Init(), kProfileDone);
    for (int i = 1; i < ProfileLibrary::kMaxProfiles; ++i)
        ASSERT_EQ(library.Add(), kProfileDone);
    // Extra.json lives outside folder and is written before the snapshot, so the snapshot covers
    // only the library's files.
    WriteFileBytes(dir / "Extra.json", ReadFileBytes(library.CurrentProfilePath()));
    auto before = FolderSnapshot(folder);
    // Add, Copy and Import are all refused at the limit, and none of them leaves a file behind.
    EXPECT_EQ(library.Add(), kProfileListFull);
    EXPECT_EQ(library.Copy(), kProfileListFull);
    EXPECT_EQ(library.Import(dir / "Extra.json"), kProfileListFull);
    EXPECT_EQ(FolderSnapshot(folder), before);
}

TEST_F(ProfileLibraryTest, ResetRestoresTheDefaultButKeepsNameIdAndTheHeadsetsOwnEqualiser)
{
    InitWith({"Mine"});
    std::string path = library.CurrentProfilePath();
    Json::Value mine = Read(path);
    // The light mode and the equaliser name are changed from the default's 2 and "factory", so the
    // reset can be told apart for each.
    mine["Device"][0]["LightInfo"]["SelectItem"] = 9;
    mine["Device"][0]["CustomEQNameInfo"][0]["Name"] = "bass";
    JsonFile().WriteJsonDocument(path, mine);

    // With kind 7, the light mode returns to the default's value but the edited equaliser name
    // survives. Kind 2 below restores the name as well.
    library.SetKind(7);
    ASSERT_EQ(library.ResetToDefault(), kProfileDone);
    Json::Value reset = Read(path);
    // The reset keeps the profile's own name and identifier instead of copying the default's.
    EXPECT_EQ(reset["profilename"].asString(), "Mine");
    EXPECT_EQ(reset["profileUUID"].asString(), library.CurrentProfileId());
    EXPECT_EQ(reset["Device"][0]["LightInfo"]["SelectItem"].asInt(), 2);
    EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"][0]["Name"].asString(), "bass");

    library.SetKind(2);
    ASSERT_EQ(library.ResetToDefault(), kProfileDone);
    EXPECT_EQ(Read(path)["Device"][0]["CustomEQNameInfo"][0]["Name"].asString(), "factory");
}

TEST_F(ProfileLibraryTest, ExportWritesOnlyWhereAskedAndNeverAmongTheProgramsFiles)
{
    // The XDG variables move the program's data and configuration folders into the temporary
    // folder, so the refused targets are real program files that can be checked.
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir / "xdg-data");
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", dir / "xdg-config");
    const std::string user = platform::Folders::UserDataFolder();
    const std::string settings = platform::Folders::UserConfigFolder();
    // folder is moved into the user data folder before InitWith, so the mouse profiles sit among
    // the program's other files.
    folder = user + "/mouse";
    library.SetFolders(folder, defaultPath);
    InitWith({"Mine"});
    // Another device's list and a settings file are planted, so the checks show that Export cannot
    // overwrite them.
    std::filesystem::create_directories(user + "/keyboard");
    std::filesystem::create_directories(settings);
    WriteFileBytes(user + "/keyboard/ProfileList.ini", R"({"profilelist": [], "profileselect": 0})");
    WriteFileBytes(settings + "/settings.reg", "[SOFTWARE\\QV742-CORE]\nLANGUAGE=dword:2\n");

    ASSERT_EQ(library.Export(dir / "out.json", false), kProfileDone);
    EXPECT_EQ(Read(dir / "out.json"), Read(library.CurrentProfilePath()));
    WriteFileBytes(dir / "taken.json", "the user's own");
    // An existing file is kept unless the caller asks for it to be replaced.
    EXPECT_EQ(library.Export(dir / "taken.json", false), kProfileTargetTaken);
    EXPECT_EQ(ReadFileBytes(dir / "taken.json"), "the user's own");
    ASSERT_EQ(library.Export(dir / "taken.json", true), kProfileDone) << "replaced when the user asked for it";
    EXPECT_EQ(Read(dir / "taken.json"), Read(library.CurrentProfilePath()));

    // A directory link from outside leads into the user data folder. The last target reaches a
    // program file only through this link.
    std::filesystem::create_directory_symlink(user, dir / "shortcut");
    const auto mouseBefore = FolderSnapshot(folder);
    const auto keyboardBefore = FolderSnapshot(user + "/keyboard");
    const auto settingsBefore = FolderSnapshot(settings);
    // These targets are the list itself, a path that goes through ".." and back into folder,
    // another device's list, a new file directly in the user folder, the settings file, and the
    // path through the link.
    for (const std::string& target : {folder + "/ProfileList.ini", folder + "/../mouse/x.Json",
                                      user + "/keyboard/ProfileList.ini", user + "/new.json", settings + "/settings.reg",
                                      (dir / "shortcut") + "/keyboard/ProfileList.ini"}) {
        SCOPED_TRACE(target);
        // Each of these targets is refused with kProfileProgramFiles, even with replacement
        // allowed.
        EXPECT_EQ(library.Export(target, true), kProfileProgramFiles);
    }
    EXPECT_EQ(FolderSnapshot(folder), mouseBefore);
    EXPECT_EQ(FolderSnapshot(user + "/keyboard"), keyboardBefore);
    EXPECT_EQ(FolderSnapshot(settings), settingsBefore);
    // A refused export to a new name creates no file either.
    EXPECT_FALSE(std::filesystem::exists(user + "/new.json"));
}

// A file's name is no typed name: every name an import puts in the list passes the checks a
// typed one meets, and a list printed one name a line stays one name a line.
TEST_F(ProfileLibraryTest, ImportedNamesPassTheTypedNameRules)
{
    InitWith({"Mine"});
    // Each row pairs a file stem with the name the import must produce.
    const std::pair<std::string, std::string> rows[] = {
        {std::string(240, 'p'), std::string(16, 'p')},
        {" ", "Profile"},
        {"two\nlines", "twolines"},
        {"%[message_text_5]", "[message_text_5]"},
        {"a b:c", "abc"},
        {std::string(240, 'p'), std::string(13, 'p') + "(1)"},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97\xE5\xA4\x9A\xE4\xBA\x9B", "\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97\xE5\xA4\x9A"},
    };
    for (const auto& [fileName, expected] : rows) {
        SCOPED_TRACE(fileName);
        // The stem comes from the file name alone, so each row writes a copy of the current
        // profile under that name.
        WriteFileBytes(dir / (fileName + ".json"), ReadFileBytes(library.CurrentProfilePath()));
        ASSERT_EQ(library.Import(dir / (fileName + ".json")), kProfileDone);
        const std::string name = library.Names().back();
        EXPECT_EQ(name, expected);
        // The imported name passes the same CheckNameText a typed name must pass.
        EXPECT_EQ(ProfileLibrary::CheckNameText(name), kProfileDone);
        // The new profile's file carries the cleaned name, not the original stem.
        EXPECT_EQ(Read(library.ProfilePathAt(library.Count() - 1))["profilename"].asString(), name);
    }
}

// Files that are no profile: the import is refused and no file of the family changes.
TEST_F(ProfileLibraryTest, RefusedImportsChangeNothing)
{
    InitWith({"Mine", "Other"});
    // Each row is a file that is no usable profile: missing, empty, unparsable, wrongly shaped,
    // nested 5000 deep, another kind of document, or past the size limit.
    const std::pair<const char*, std::string> rows[] = {
        {"missing", ""},
        {"empty", ""},
        {"malformed", R"({"Device": [{)"},
        {"array", R"([{"Device": [{}]}])"},
        {"no device", R"({"profilename": "x", "profileUUID": "1"})"},
        {"device not array", R"({"profilename": "x", "profileUUID": "1", "Device": {"0": {}}})"},
        {"node not object", R"({"profilename": "x", "profileUUID": "1", "Device": ["LightInfo"]})"},
        {"no name", R"({"profileUUID": "1", "Device": [{}]})"},
        {"deep", std::string(5000, '[') + std::string(5000, ']')},
        {"macro", R"({"MacroName": "m", "Guid": "1", "Events": [], "Version": 64})"},
        {"too large", R"({"profilename": "x", "profileUUID": "1", "Device": [{}]})" + std::string(ProfileLibrary::kMaxImportBytes, ' ')},
    };
    // One snapshot before all rows, so no refused import may change the folder, not even briefly
    // between rows.
    auto before = FolderSnapshot(folder);
    for (const auto& [label, text] : rows) {
        std::string path = dir / (std::string(label) + ".json");
        // The missing row writes no file at all.
        if (std::string(label) != "missing")
            WriteFileBytes(path, text);
        EXPECT_EQ(library.Import(path), kProfileNotAProfile) << label;
        EXPECT_EQ(FolderSnapshot(folder), before) << label;
        EXPECT_EQ(library.Count(), 2) << label;
    }
}

// Damaged list files: the library starts with a sane list of real profile files, and the
// profile files that were there are untouched.
TEST_F(ProfileLibraryTest, DamagedListsStartWithTheProfilesThatExist)
{
    std::filesystem::create_directories(folder);
    // Two real profile files. The second has a number where its name belongs, so a rebuilt list
    // must invent a name for it.
    const std::string id1 = "2026_01_01_10_00_00_001", id2 = "2026_01_01_10_00_00_002";
    WriteFileBytes(folder + "/" + id1 + ".Json", R"({"profilename": "First", "Device": [{}]})");
    WriteFileBytes(folder + "/" + id2 + ".Json", R"({"profilename": 5, "Device": [{}]})");
    // notes.Json does not have the identifier shape, so a rebuild from the folder skips it.
    WriteFileBytes(folder + "/notes.Json", R"({"profilename": "not an id"})");
    // outside.Json sits one level above folder, where "../outside" would lead.
    WriteFileBytes(dir / "data/outside.Json", "{}");
    const std::string entry1 = R"({"profilename": "One", "profileUUID": ")" + id1 + R"("})";
    const std::string entry2 = R"({"profilename": "Two", "profileUUID": ")" + id2 + R"("})";
    struct Row {
        const char* label;
        std::string list;
        std::vector<std::string> names;
        int selected;
    } rows[] = {
        {"missing", "", {"First", "Profile2"}, 0},
        {"malformed", R"({"profilelist": [)", {"First", "Profile2"}, 0},
        {"list not array", R"({"profilelist": {"a": 1}, "profileselect": 1})", {"First", "Profile2"}, 0},
        {"select out of range", "{\"profilelist\": [" + entry1 + "," + entry2 + R"(], "profileselect": 7})", {"One", "Two"}, 0},
        {"select negative", "{\"profilelist\": [" + entry1 + "," + entry2 + R"(], "profileselect": -1})", {"One", "Two"}, 0},
        {"select text", "{\"profilelist\": [" + entry1 + "," + entry2 + R"(], "profileselect": "1"})", {"One", "Two"}, 0},
        // Entries that cannot name a file stay in the list; the first that can is selected.
        {"escaping ids", R"({"profilelist": [{"profilename": "Evil", "profileUUID": "../outside"},
                              {"profilename": "Abs", "profileUUID": "/etc/passwd"}, )" + entry2 + "]}", {"Evil", "Abs", "Two"}, 2},
        {"repeated id", "{\"profilelist\": [" + entry1 + "," + entry1 + "," + entry2 + R"(], "profileselect": 1})", {"One", "One", "Two"}, 0},
        {"wrong types", R"({"profilelist": [5, "x", null, {"profilename": ["n"], "profileUUID": ")" + id1 + R"("}]})",
         {"Profile1", "Profile2", "Profile3", "Profile4"}, 3},
    };
    auto profilesBefore = FolderSnapshot(folder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts from its own list file and a new library, so no state carries over
        // between rows.
        std::filesystem::remove(folder + "/ProfileList.ini");
        if (!row.list.empty())
            WriteFileBytes(folder + "/ProfileList.ini", row.list);
        ProfileLibrary fresh;
        fresh.SetFolders(folder, defaultPath);
        ASSERT_EQ(fresh.Init(), kProfileDone);
        EXPECT_EQ(fresh.Names(), row.names);
        EXPECT_EQ(fresh.CurrentIndex(), row.selected);
        EXPECT_TRUE(std::filesystem::exists(fresh.CurrentProfilePath()));
        // Rebuilding or repairing the list never rewrites a profile file.
        for (const auto& [name, bytes] : profilesBefore)
            EXPECT_EQ(ReadFileBytes(folder + "/" + name), bytes) << name;
        for (int i = 0; i < fresh.Count(); ++i) {
            const std::string path = fresh.ProfilePathAt(i);
            // Every path a library hands out is empty or directly inside folder, never outside it.
            EXPECT_TRUE(path.empty() || std::filesystem::path(path).parent_path() == folder) << path;
        }
    }
    EXPECT_EQ(ReadFileBytes(dir / "data/outside.Json"), "{}");
}

TEST_F(ProfileLibraryTest, EntriesTheProgramDoesNotUnderstandAreWrittenBackAsTheyWere)
{
    std::filesystem::create_directories(folder);
    const std::string id = "2026_01_01_10_00_00_001";
    WriteFileBytes(folder + "/" + id + ".Json", kDefaultProfile);
    Json::Value list;
    Json::Value& entries = list["profilelist"];
    // A bare number and an entry holding only a braced identifier are entries the library cannot
    // use, but it must still write them back.
    entries.append(Json::Value(5));
    entries.append(Json::Value(Json::objectValue))["profileUUID"] = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
    Json::Value& mine = entries.append(Json::Value(Json::objectValue));
    mine["profilename"] = "Mine";
    mine["profileUUID"] = id;
    mine["profileislink"] = 1;
    mine["cloud"] = "kept";
    // Twin copies Mine, identifier included, so one file is named twice.
    entries.append(mine)["profilename"] = "Twin"; // the same identifier once more
    // Fifty-one more name-only entries bring the list to 55, past kMaxProfiles.
    for (int i = 4; i < 55; ++i)
        entries.append(Json::Value(Json::objectValue))["profilename"] = "p" + std::to_string(i);
    // Index 2 is Mine, the first entry that names a file.
    list["profileselect"] = 2;
    list["sync"] = true;
    ASSERT_EQ(JsonFile().WriteJsonDocument(folder + "/ProfileList.ini", list), 0);

    ASSERT_EQ(library.Init(), kProfileDone);
    EXPECT_EQ(library.Count(), 55) << "a list past fifty is not cut";
    EXPECT_EQ(library.ProfilePathAt(3), "") << "a repeated identifier names no file";
    // A list already over the limit refuses new profiles rather than being cut.
    EXPECT_EQ(library.Add(), kProfileListFull);
    ASSERT_EQ(library.Rename("Renamed"), kProfileDone);

    // After the rename the whole file equals what was written, apart from the one changed name.
    Json::Value expected = list;
    expected["profilelist"][2]["profilename"] = "Renamed";
    EXPECT_EQ(List(), expected);
}

TEST_F(ProfileLibraryTest, FailedWritesLeaveListAndProfilesAsTheyWere)
{
    InitWith({"Mine", "Other"});
    auto before = FolderSnapshot(folder);
    // A folder in the list file's place makes every write of the list fail, even for root.
    std::string listBytes = ReadFileBytes(folder + "/ProfileList.ini");
    std::filesystem::remove(folder + "/ProfileList.ini");
    std::filesystem::create_directory(folder + "/ProfileList.ini");
    // Each call fails on the list write and reports it instead of changing anything.
    EXPECT_EQ(library.Add(), kProfileFileError);
    EXPECT_EQ(library.Copy(), kProfileFileError);
    EXPECT_EQ(library.Delete(), kProfileFileError);
    EXPECT_EQ(library.Rename("New"), kProfileFileError);
    // The in-memory names also stay as they were when the write fails.
    EXPECT_EQ(library.Names(), (std::vector<std::string> {"Mine", "Other"}));
    // The folder is put back in the list's place before the snapshot, so the comparison covers the
    // profile files and the list bytes together.
    std::filesystem::remove(folder + "/ProfileList.ini");
    WriteFileBytes(folder + "/ProfileList.ini", listBytes);
    EXPECT_EQ(FolderSnapshot(folder), before);
}

} // namespace

TEST_F(ProfileLibraryTest, ApplicationLinksFollowRenameCopyAndDelete)
{
    InitWith({"Desk", "Game", "Work"});
    // Each call links an application identifier to the profile at the given index.
    ASSERT_EQ(library.Link(1, "steam_app_570"), kProfileDone);
    ASSERT_EQ(library.Link(1, "Firefox"), kProfileDone);
    ASSERT_EQ(library.Link(2, "firefox"), kProfileDone) << "an application moves to the profile it is linked to last";
    ASSERT_EQ(library.SetDefaultProfile(0), kProfileDone);
    EXPECT_EQ(library.ApplicationsAt(1), std::vector<std::string> {"steam_app_570"});
    EXPECT_EQ(library.ApplicationsAt(2), std::vector<std::string> {"firefox"});
    EXPECT_EQ(library.LinkedIndex({"FIREFOX"}), 2) << "identifiers match without regard to case";
    // The first identifier of the given ones that is linked decides, and an empty identifier is
    // passed over.
    EXPECT_EQ(library.LinkedIndex({"", "org.gnome.Terminal", "steam_app_570"}), 1);
    EXPECT_EQ(library.LinkedIndex({"gedit"}), 0) << "an unlinked application gets the default";

    ASSERT_EQ(library.Select(1), kProfileDone);
    ASSERT_EQ(library.Rename("Dota"), kProfileDone);
    // The rename keeps the links. The copy at index 3 starts with none.
    ASSERT_EQ(library.Copy(), kProfileDone);
    EXPECT_EQ(library.LinkedIndex({"steam_app_570"}), 1) << "the copy does not take the links";
    EXPECT_TRUE(library.ApplicationsAt(3).empty());
    // Links are stored on their entry in the list file as an "applications" array.
    EXPECT_EQ(List()["profilelist"][1]["applications"][0].asString(), "steam_app_570");

    ASSERT_EQ(library.Select(0), kProfileDone);
    // Deleting index 0 removes the default and moves every later profile down one, so the linked
    // profile is now at index 0.
    ASSERT_EQ(library.Delete(), kProfileDone);
    EXPECT_EQ(library.LinkedIndex({"gedit"}), -1) << "the deleted default leaves none";
    EXPECT_EQ(library.LinkedIndex({"steam_app_570"}), 0);
    // Unlink matches without regard to case too. A second unlink finds nothing to remove.
    EXPECT_EQ(library.Unlink("STEAM_APP_570"), kProfileDone);
    EXPECT_EQ(library.Unlink("steam_app_570"), kProfileNothingToDo);
    // Once the last link is removed, the entry is written without an applications member.
    EXPECT_FALSE(List()["profilelist"][0].isMember("applications")) << "an entry without links has the old shape";
}

TEST_F(ProfileLibraryTest, ApplicationIdentifiersKeepTheTypedRules)
{
    InitWith({"Desk"});
    // The last value is built with an explicit length of 5, so it keeps the NUL inside it.
    const std::vector<std::string> bad = {"", "   ", "tab\there", std::string(256, 'a'), std::string("nul\0x", 5)};
    for (const std::string& text : bad)
        EXPECT_EQ(library.Link(0, text), kProfileBadApplication) << text;
    // An index past the list is refused with kProfileNothingToDo rather than an error.
    EXPECT_EQ(library.Link(5, "gedit"), kProfileNothingToDo);
    // 255 characters is accepted where 256 was refused, which places the limit.
    EXPECT_EQ(library.Link(0, std::string(255, 'a')), kProfileDone);
    EXPECT_EQ(ProfileResultMessageKey(kProfileBadApplication), std::string("profile_app_invalid"));
}

TEST_F(ProfileLibraryTest, StoredLinksAreReadWithTheirNeighboursKept)
{
    std::filesystem::create_directories(folder);
    const std::string id = "2026_01_01_10_00_00_001";
    const std::string other = "2026_01_01_10_00_00_002";
    WriteFileBytes(folder + "/" + id + ".Json", kDefaultProfile);
    WriteFileBytes(folder + "/" + other + ".Json", kDefaultProfile);
    // One entry as an older program wrote it, one with links, one member nobody knows.
    const std::string text = R"({"profilelist": [
        {"profilename": "Old", "profileUUID": ")" + id + R"(", "profileislink": 0, "profilelinkmame": ""},
        {"profilename": "Game", "profileUUID": ")" + other + R"(", "applications": ["mpv", 7, "bad\tone", "Steam"],
         "applicationdefault": "yes", "cloud": {"sync": 1}}],
        "profileselect": 0, "future": [1, 2]})";
    WriteFileBytes(folder + "/ProfileList.ini", text);
    ASSERT_EQ(library.Init(), kProfileDone);
    // The number and the text holding a tab are dropped when read; the other two keep their order.
    EXPECT_EQ(library.ApplicationsAt(1), (std::vector<std::string> {"mpv", "Steam"})) << "unusable identifiers are skipped";
    // Only the JSON value true makes a default; the text "yes" does not.
    EXPECT_FALSE(library.IsDefaultAt(1)) << "only true makes a default";
    EXPECT_EQ(library.LinkedIndex({"steam"}), 1);
    // Linking on entry 0 rewrites the list, and the untouched members must come through that
    // write.
    ASSERT_EQ(library.Link(0, "vlc"), kProfileDone);
    Json::Value list = List();
    EXPECT_EQ(list["future"].size(), 2u);
    EXPECT_EQ(list["profilelist"][1]["cloud"]["sync"].asInt(), 1);
    // Entry 1 was not changed, so all four stored values are written back, the unusable ones
    // included.
    EXPECT_EQ(list["profilelist"][1]["applications"].size(), 4u) << "a list not changed is written as read";
    EXPECT_EQ(list["profilelist"][0]["applications"][0].asString(), "vlc");
}
