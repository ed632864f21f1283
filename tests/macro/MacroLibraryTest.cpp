/*
 * Exercises MacroLibrary, which keeps an index file, macro.config, holding a MacroInfo array of
 * MacroName and Guid entries. Next to the index sit per-macro .mac JSON files, reached through
 * MacroFilePath. The fixture calls SetFolder before LoadMacroList, and every test relies on that
 * order. The tests cover naming and the list limit, saving and reading events, how
 * MacroFile::EventsOf repairs loose JSON, import, export, rename and delete. They also cover
 * recovery from an index that is lost, damaged or partly foreign. FolderSnapshot comparisons prove
 * that refused calls leave the folder byte-for-byte unchanged.
 */
#include "macro/MacroFile.h"
#include "macro/MacroLibrary.h"
#include "profile/JsonFile.h"
#include "support/FolderSnapshot.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::FolderSnapshot;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Each test gets a fresh temporary folder with an empty "mouse" subfolder already loaded as the
// library's folder.
class MacroLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        library.SetFolder(folder);
        library.LoadMacroList();
    }
    Json::Value Read(const std::string& path) { return JsonFile().ReadJsonDocument(path); }
    // Reports a failure if creation is refused but still returns whatever name was produced, so
    // the test can go on.
    std::string NewMacro()
    {
        std::string name;
        EXPECT_EQ(library.NewMacro(name), kMacroDone);
        return name;
    }

    TempFolder dir;
    // Initialised from dir, which works only because dir is declared above. Members are built in
    // declaration order, so swapping them would read an unconstructed folder.
    std::string folder = dir / "mouse";
    MacroLibrary library;
};

TEST_F(MacroLibraryTest, NewMacrosTakeTheSmallestFreeNumberUpToFifty)
{
    EXPECT_EQ(NewMacro(), "macro_1");
    EXPECT_EQ(NewMacro(), "macro_2");
    EXPECT_EQ(NewMacro(), "macro_3");
    ASSERT_EQ(library.RenameMacro(1, "Reload"), kMacroDone);
    // Renaming index 1 frees "macro_2", so the fourth macro takes that number again but is
    // appended as index 3.
    EXPECT_EQ(NewMacro(), "macro_2");
    EXPECT_TRUE(library.LoadMacro(3).empty()); // no file until the first save
    Json::Value config = Read(folder + "/macro.config");
    // Four entries: macro_1, Reload, macro_3 and the new macro_2. The entry order stays the order
    // of creation, not the order of the numbers.
    ASSERT_EQ(config["MacroInfo"].size(), 4u);
    EXPECT_EQ(config["MacroInfo"][1]["MacroName"].asString(), "Reload");
    EXPECT_TRUE(JsonFile::IsProfileId(config["MacroInfo"][3]["Guid"].asString()));

    // Fills the list to kMaxMacros so that the next NewMacro must be refused.
    while (library.Entries().size() < MacroLibrary::kMaxMacros)
        NewMacro();
    auto before = FolderSnapshot(folder);
    std::string name;
    EXPECT_EQ(library.NewMacro(name), kMacroListFull);
    // A refused creation leaves the out-parameter empty and writes nothing.
    EXPECT_EQ(name, "");
    EXPECT_EQ(FolderSnapshot(folder), before);
}

TEST_F(MacroLibraryTest, WithoutAFolderNothingIsMade)
{
    MacroLibrary unset;
    std::string name;
    EXPECT_EQ(unset.LoadMacroList(), 0);
    EXPECT_EQ(unset.NewMacro(name), kMacroFileError);
    // With no folder set, the index path must not collapse to the filesystem root.
    EXPECT_FALSE(std::filesystem::exists("/macro.config"));
}

TEST_F(MacroLibraryTest, SavedStepsReadBackAndOnlySixtyAreKept)
{
    NewMacro();
    // The delays reach both ends of the kept range, 0 and 65535, and each flag value appears.
    std::vector<MacroEvent> steps {{MacroEventType::Key, 0x04, true, 0},
                                   {MacroEventType::Modifier, 0x02, false, 65535},
                                   {MacroEventType::MoveVertical, 9, true, 15}};
    ASSERT_EQ(library.SaveMacro(0, steps), kMacroDone);
    EXPECT_EQ(library.LoadMacro(0), steps);
    Json::Value file = Read(library.MacroFilePath(0));
    EXPECT_EQ(file["Version"].asInt(), 64);
    EXPECT_EQ(file["MacroName"].asString(), "macro_1");
    // Delay is stored as a JSON string of decimal digits, not as a number, yet it still reads back
    // equal.
    EXPECT_EQ(file["Events"][0]["Delay"], Json::Value("0")); // written as decimal text

    // 61 copies go one over the limit. The save reports the loss, and 60 events come back.
    std::vector<MacroEvent> many(61, steps[0]);
    EXPECT_EQ(library.SaveMacro(0, many), kMacroEventsDropped);
    EXPECT_EQ(library.LoadMacro(0).size(), 60u);
    // Only index 0 exists, so index 7 names no macro.
    EXPECT_EQ(library.SaveMacro(7, steps), kMacroNoMacro);
}

TEST_F(MacroLibraryTest, StepsOfAFileAreReadAsTheyCanBe)
{
    JsonFieldReader fields;
    // Traced element by element, four events survive. The first is a clean Key down with delay 0.
    // The second has "Down", which is not exactly "down", so it is up, and its "70000" is capped
    // at 65535. In the third, Type 1 is a mouse button, 300 is capped at 255, a numeric Action
    // counts as up and "12ms" becomes 0. In the fourth, the negative Button and Delay become 0.
    // Type 7, a Type given as text, a nested array, a number and null are all dropped.
    std::vector<MacroEvent> events = MacroFile::EventsOf(JsonFile::ParseJson(R"({"Events": [
        {"Type": 10, "Button": 4, "Action": "down", "Delay": 0},
        {"Type": 10, "Button": 4, "Action": "Down", "Delay": "70000"},
        {"Type": 1, "Button": 300, "Action": 1, "Delay": "12ms"},
        {"Type": 3, "Button": -2, "Delay": -5},
        {"Type": 7, "Button": 1},
        {"Type": "10"},
        [1, 2], 5, null]})"),
                                                         fields);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], (MacroEvent {MacroEventType::Key, 4, true, 0}));
    EXPECT_EQ(events[1], (MacroEvent {MacroEventType::Key, 4, false, 65535})); // only "down" is down
    EXPECT_EQ(events[2], (MacroEvent {MacroEventType::MouseButton, 255, false, 0}));
    EXPECT_EQ(events[3], (MacroEvent {MacroEventType::Reserved3, 0, false, 0}));
    EXPECT_GT(fields.Repairs(), 0);
}

TEST_F(MacroLibraryTest, ImportNamesAfterTheFileAndRefusesWhatIsNoMacro)
{
    WriteFileBytes(dir / "Fire.mac", R"({"Events": [{"Type": 1, "Button": 1, "Action": "down", "Delay": "10"}, 7]})");
    // The name comes from the file's stem. Repeated imports of the same file get "(2)" and "(3)"
    // rather than a clash.
    for (const char* expected : {"Fire", "Fire(2)", "Fire(3)"}) {
        std::string name;
        ASSERT_EQ(library.ImportMacro(dir / "Fire.mac", name), kMacroDone);
        EXPECT_EQ(name, expected);
    }
    // The stray 7 in the Events array is skipped, so the third import holds just the one
    // mouse-button event.
    EXPECT_EQ(library.LoadMacro(2), (std::vector<MacroEvent> {{MacroEventType::MouseButton, 1, true, 10}}));

    // Each row must be refused as no macro. Among them are a top-level array, 5000 levels of
    // nesting, a profile-shaped document without Events, and a valid document padded past
    // kMaxImportBytes, which is refused on size even though it parses.
    const std::pair<const char*, std::string> rows[] = {
        {"missing", ""},
        {"empty", ""},
        {"malformed", R"({"Events": [)"},
        {"no events", R"({"MacroName": "x"})"},
        {"events not array", R"({"Events": {"0": {}}})"},
        {"array", R"([{"Events": []}])"},
        {"deep", std::string(5000, '{') + std::string(5000, '}')},
        {"profile", R"({"Device": [{}], "profilename": "p", "profileUUID": "1"})"},
        {"too large", R"({"Events": []})" + std::string(MacroLibrary::kMaxImportBytes, ' ')},
    };
    auto before = FolderSnapshot(folder);
    for (const auto& [label, text] : rows) {
        std::string path = dir / (std::string(label) + ".mac");
        // The "missing" row is left unwritten so that its path does not exist.
        if (std::string(label) != "missing")
            WriteFileBytes(path, text);
        std::string name = "unchanged";
        // A refusal leaves the out-parameter untouched instead of clearing it, and adds nothing to
        // the folder.
        EXPECT_EQ(library.ImportMacro(path, name), kMacroNotAMacro) << label;
        EXPECT_EQ(name, "unchanged") << label;
        EXPECT_EQ(FolderSnapshot(folder), before) << label;
    }
}

TEST_F(MacroLibraryTest, RenameAndDeleteKeepIndexAndFilesInStep)
{
    NewMacro();
    NewMacro();
    library.SaveMacro(0, {{MacroEventType::Key, 5, true, 1}});
    std::string file0 = library.MacroFilePath(0);
    std::string bytes0 = ReadFileBytes(file0);
    // A name of only spaces counts as blank.
    EXPECT_EQ(library.RenameMacro(0, "  "), kMacroNameBlank);
    // Names are compared without regard to case.
    EXPECT_EQ(library.RenameMacro(0, "MACRO_1"), kMacroNameTaken); // its own name counts too
    EXPECT_EQ(library.RenameMacro(0, "macro_2"), kMacroNameTaken);
    ASSERT_EQ(library.RenameMacro(0, "Spray"), kMacroDone);
    // Renaming touches only the index: the macro file keeps its path and its bytes.
    EXPECT_EQ(library.MacroFilePath(0), file0);
    EXPECT_EQ(ReadFileBytes(file0), bytes0);

    ASSERT_EQ(library.DeleteMacro(0), kMacroDone);
    EXPECT_FALSE(std::filesystem::exists(file0));
    // Deleting index 0 shifts the remaining entry down to index 0.
    EXPECT_EQ(library.MacroNames(), std::vector<std::string> {"macro_2"});
    ASSERT_EQ(library.DeleteMacro(0), kMacroDone);
    // The list is now empty, so there is nothing at index 0 to delete.
    EXPECT_EQ(library.DeleteMacro(0), kMacroNoMacro);
    Json::Value config = Read(folder + "/macro.config");
    EXPECT_TRUE(config["MacroInfo"].isArray());
    // After the last delete, the index still holds an empty array rather than dropping the key.
    EXPECT_EQ(config["MacroInfo"].size(), 0u);
}

TEST_F(MacroLibraryTest, ExportWritesTheMacroButNeverAmongTheProgramsFiles)
{
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir.Path());
    // With XDG_DATA_HOME at dir, the program's data folder is dir/QV742-CORE. The library is
    // pointed at its mouse subfolder so that exports can be tested against that data folder.
    folder = dir / "QV742-CORE/mouse";
    std::filesystem::create_directories(folder);
    library.SetFolder(folder);
    library.LoadMacroList();
    NewMacro();
    library.SaveMacro(0, {{MacroEventType::Key, 5, true, 1}});
    ASSERT_EQ(library.ExportMacro(0, dir / "out.mac"), kMacroDone);
    // The export is compared as parsed JSON, not as bytes.
    EXPECT_EQ(Read(dir / "out.mac"), Read(library.MacroFilePath(0)));
    auto before = FolderSnapshot(folder);
    // Writing over the program's own index is refused.
    EXPECT_EQ(library.ExportMacro(0, folder + "/macro.config"), kMacroProgramFiles);
    // The refusal covers new files placed anywhere in the program's data folder, not only inside
    // the mouse subfolder.
    EXPECT_EQ(library.ExportMacro(0, dir / "QV742-CORE/keyboard.mac"), kMacroProgramFiles);
    EXPECT_EQ(FolderSnapshot(folder), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "QV742-CORE/keyboard.mac"));
}

// A file's name is no typed name: what a typed macro name may not be never reaches the list.
TEST_F(MacroLibraryTest, ImportedNamesPassTheTypedNameRules)
{
    const std::string macro = R"({"Events": [{"Type": 1, "Button": 1, "Action": "down", "Delay": "10"}]})";
    // A 240-character stem is cut to 24 characters. A blank stem becomes "macro", and the line
    // break is removed. The bracketed text is kept verbatim. The second long stem collides with
    // the first, so its stem is cut to 21 so that "(2)" still fits in 24.
    const std::pair<std::string, std::string> rows[] = {
        {std::string(240, 'm'), std::string(24, 'm')},
        {" ", "macro"},
        {"two\nlines", "twolines"},
        {"%[message_text_5]", "%[message_text_5]"},
        {std::string(240, 'm'), std::string(21, 'm') + "(2)"},
    };
    for (const auto& [fileName, expected] : rows) {
        SCOPED_TRACE(fileName);
        WriteFileBytes(dir / (fileName + ".mac"), macro);
        std::string name;
        ASSERT_EQ(library.ImportMacro(dir / (fileName + ".mac"), name), kMacroDone);
        EXPECT_EQ(name, expected);
        // Each imported name is appended at the end of the list.
        EXPECT_EQ(library.MacroNames().back(), expected);
    }
}

TEST_F(MacroLibraryTest, ALostIndexComesBackFromTheSavedMacroFiles)
{
    for (int i = 0; i < 3; ++i)
        NewMacro();
    library.RenameMacro(1, "Spray");
    for (int i = 0; i < 3; ++i)
        library.SaveMacro(i, {{MacroEventType::Key, static_cast<uint8_t>(4 + i), true, 1}});
    // Only the index is removed; the three .mac files stay.
    std::filesystem::remove(folder + "/macro.config");

    MacroLibrary reopened;
    reopened.SetFolder(folder);
    ASSERT_EQ(reopened.LoadMacroList(), 3);
    // The names are read back from the macro files themselves, so the rename survives, and the
    // files come back in the order they were created here.
    EXPECT_EQ(reopened.MacroNames(), (std::vector<std::string> {"macro_1", "Spray", "macro_3"}));
    // Button 6 is 4 + 2, which shows that index 2 is still the third macro made.
    EXPECT_EQ(reopened.LoadMacro(2)[0].button, 6);
}

// Damaged indexes: every element keeps its position (key assignments count on it), but only
// identifiers that name a file in the folder are used.
TEST_F(MacroLibraryTest, DamagedIndexesKeepPositionsAndNeverReachOutsideTheFolder)
{
    const std::string good = "2026_01_01_10_00_00_001";
    WriteFileBytes(folder + "/" + good + ".mac", R"({"Events": [{"Type": 10, "Button": 4, "Action": "down", "Delay": "1"}]})");
    WriteFileBytes(dir / "outside.mac", R"({"Events": []})");
    struct Row {
        const char* label;
        std::string config;
        std::vector<std::string> guids;
    } rows[] = {

        {"escaping guid", R"({"MacroInfo": [{"MacroName": "a", "Guid": "../outside"}, {"MacroName": "b", "Guid": ")" + good + R"("}]})",
         {"", good}},
        {"wrong types", R"({"MacroInfo": [7, {"MacroName": 3, "Guid": 2026}, {"Guid": ")" + good + R"("}]})", {"", "", good}},
        {"repeated guid", R"({"MacroInfo": [{"Guid": ")" + good + R"("}, {"Guid": ")" + good + R"("}]})", {good, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        WriteFileBytes(folder + "/macro.config", row.config);
        auto before = FolderSnapshot(folder);
        MacroLibrary damaged;
        damaged.SetFolder(folder);
        damaged.LoadMacroList();
        std::vector<std::string> guids;
        for (int i = 0; i < static_cast<int>(damaged.Entries().size()); ++i)
            guids.push_back(JsonFile::BaseFileName(damaged.MacroFilePath(i)));
        EXPECT_EQ(guids, row.guids);
        for (int i = 0; i < static_cast<int>(guids.size()); ++i) {
            // An entry with a usable file loads its one event. A refused entry loads nothing and
            // cannot be saved to, so no file appears.
            EXPECT_EQ(damaged.LoadMacro(i).size(), guids[i].empty() ? 0u : 1u);
            if (guids[i].empty()) {
                EXPECT_EQ(damaged.SaveMacro(i, {}), kMacroNoMacro);
            }
        }
        // Merely loading a damaged index rewrites nothing.
        EXPECT_EQ(FolderSnapshot(folder), before);
    }
    EXPECT_EQ(ReadFileBytes(dir / "outside.mac"), R"({"Events": []})");
}

// An unusable index is kept aside and rebuilt from the macro files; the panel and the device
// upload then see the same macros.
TEST_F(MacroLibraryTest, UnusableIndexesAreKeptAsideAndRebuiltFromTheMacroFiles)
{
    const std::string good = "2026_01_01_10_00_00_001";
    WriteFileBytes(folder + "/" + good + ".mac", R"({"MacroName": "Fire", "Events": []})");
    // One index is cut off mid-array, and the other has MacroInfo as an object. Neither can be
    // used, so both are rebuilt from the single .mac file.
    for (const char* config : {R"({"MacroInfo": [)", R"({"MacroInfo": {"MacroName": "a"}})"}) {
        SCOPED_TRACE(config);
        WriteFileBytes(folder + "/macro.config", config);
        MacroLibrary damaged;
        damaged.SetFolder(folder);
        ASSERT_EQ(damaged.LoadMacroList(), 1);
        EXPECT_EQ(damaged.MacroFilePath(0), folder + "/" + good + ".mac");
        std::string name;
        // Creating a macro writes a fresh index. By then the unusable one must exist as exactly
        // one "macro.config.damaged-" copy holding its original bytes.
        ASSERT_EQ(damaged.NewMacro(name), kMacroDone);
        int copies = 0;
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            if (item.path().filename().string().rfind("macro.config.damaged-", 0) == 0) {
                EXPECT_EQ(ReadFileBytes(item.path().string()), config);
                // Removing the copy lets the next iteration count only its own. The macro created
                // here has no file yet, so the next load again finds one.
                std::filesystem::remove(item.path());
                ++copies;
            }
        }
        EXPECT_EQ(copies, 1);
    }
}

TEST_F(MacroLibraryTest, EntriesTheProgramDoesNotUnderstandAreWrittenBackAndGuidsNeverBlanked)
{
    const std::string good = "2026_01_01_10_00_00_001";
    Json::Value config;
    Json::Value& list = config["MacroInfo"];
    // A bare string entry, which still occupies a position.
    list.append(Json::Value("odd"));
    Json::Value& foreign = list.append(Json::Value(Json::objectValue));
    foreign["MacroName"] = "Foreign";
    // A braced identifier, which the library keeps but never turns into a file name.
    foreign["Guid"] = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
    Json::Value& mine = list.append(Json::Value(Json::objectValue));
    mine["MacroName"] = "Fire";
    mine["Guid"] = good;
    mine["Colour"] = "red";
    // Appends a copy of the entry named Twin. It keeps the same Guid and the extra Colour field.
    list.append(mine)["MacroName"] = "Twin";
    // Fifty-six entries without a Guid bring the list to 60.
    for (int i = 4; i < 60; ++i)
        list.append(Json::Value(Json::objectValue))["MacroName"] = "m" + std::to_string(i);
    config["Owner"] = "other tool";
    ASSERT_EQ(JsonFile().WriteJsonDocument(folder + "/macro.config", config), 0);

    ASSERT_EQ(library.LoadMacroList(), 60);
    EXPECT_EQ(library.Entries()[1].guid, foreign["Guid"].asString());
    EXPECT_EQ(library.MacroFilePath(1), "") << "refused where it would become a file name";
    EXPECT_EQ(library.MacroFilePath(3), "") << "a repeated Guid names no second file";
    EXPECT_EQ(library.SaveMacro(1, {}), kMacroNoMacro);
    std::string name;
    // The loaded list already has 60 entries, so no macro can be added.
    EXPECT_EQ(library.NewMacro(name), kMacroListFull);
    ASSERT_EQ(library.RenameMacro(2, "Spray"), kMacroDone);

    // Only the renamed entry differs. Odd entries, unknown fields, the foreign and repeated Guids
    // and the top-level Owner key are all written back as they were.
    Json::Value expected = config;
    expected["MacroInfo"][2]["MacroName"] = "Spray";
    EXPECT_EQ(JsonFile().ReadJsonDocument(folder + "/macro.config"), expected);
}

} // namespace
