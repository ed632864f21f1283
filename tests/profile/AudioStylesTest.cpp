// The audio styles in "AudioFile.json": read with repairs, written into the "Device" member
// without losing its other members, saved into the user's file without losing the document's
// other members, restored from the default file.

#include "profile/AudioLightingFile.h"
#include "profile/JsonFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// names[1] is read from nStyleName2, while colours[0][0] comes from nStyleR0 and colours[3][1]
// from nStyleG3. So names count from 1 in the file and colours from 0. A missing or non-object
// AudioLightInfo gives zeros. A wrong type gives the default, and out-of-range values are
// replaced: red 42 reads as 9, green -1 as 0, and selected 9 as 3.
TEST(AudioStyles, ReadRepairsWhatIsMissingOrDamaged)
{
    struct Case {
        const char* device;
        int selected;
        const char* name2;
        int red0, green3;
    } cases[] = {
        {R"({"AudioMode": 1})", 0, "", 0, 0},                                   // no styles at all
        {R"({"AudioLightInfo": 5})", 0, "", 0, 0},                              // not an object
        {R"({"AudioLightInfo": {"nAudioStyle": 3, "nStyleName2": "Ocean", "nStyleR0": 4, "nStyleG3": 9}})", 3, "Ocean", 4, 9},
        {R"({"AudioLightInfo": {"nAudioStyle": "x", "nStyleName2": 7, "nStyleR0": 42, "nStyleG3": -1}})", 0, "", 9, 0},
        {R"({"AudioLightInfo": {"nAudioStyle": 9}})", 3, "", 0, 0},
    };
    for (const Case& c : cases) {
        const AudioStyleSet styles = AudioLightingFile::ReadStyles(JsonFile::ParseJson(c.device));
        EXPECT_EQ(styles.selected, c.selected) << c.device;
        EXPECT_EQ(styles.names[1], c.name2) << c.device;
        EXPECT_EQ(styles.colours[0][0], c.red0) << c.device;
        EXPECT_EQ(styles.colours[3][1], c.green3) << c.device;
    }
}

// The file has unknown members at three levels: the document, Device and AudioLightInfo. After
// WriteStyles and SaveDevice, all three survive, and the styles read back equal to what was
// written. The non-ASCII name checks that text comes back unchanged.
TEST(AudioStyles, WriteAndSaveKeepWhatTheyDoNotOwn)
{
    testsupport::TempFolder folder;
    const std::string user = folder / "AudioFile.json";
    testsupport::WriteFileBytes(user, R"({"Device": {"AudioMode": 2, "AudioLightInfo": {"Extra": 1}}, "Other": [1, 2]})");
    AudioStyleSet styles;
    styles.selected = 1;
    styles.names = {"第一组", "Ocean", "Ember", "Frost"};
    styles.colours[1] = {0, 4, 9};
    Json::Value device = JsonFile().ReadJsonDocument(user)["Device"];
    AudioLightingFile::WriteStyles(device, styles);
    // SaveDevice returns 0 on success.
    ASSERT_EQ(AudioLightingFile::SaveDevice(user, device), 0);

    const Json::Value saved = JsonFile().ReadJsonDocument(user);
    EXPECT_EQ(saved["Other"].size(), 2u);
    EXPECT_EQ(saved["Device"]["AudioMode"].asInt(), 2);
    EXPECT_EQ(saved["Device"]["AudioLightInfo"]["Extra"].asInt(), 1);
    EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nStyleName1"].asString(), "第一组");
    const AudioStyleSet back = AudioLightingFile::ReadStyles(saved["Device"]);
    EXPECT_EQ(back.selected, 1);
    EXPECT_EQ(back.names, styles.names);
    EXPECT_EQ(back.colours, styles.colours);
}

// A user file that will not parse is replaced by the default file's Device, and Restore returns
// that Device.
TEST(AudioStyles, RestoreWritesTheDefaultAndKeepsADamagedFileAside)
{
    testsupport::TempFolder folder;
    const std::string user = folder / "AudioFile.json", defaults = folder / "default.json";
    testsupport::WriteFileBytes(defaults, R"({"Device": {"AudioLightInfo": {"nAudioStyle": 2}}})");
    testsupport::WriteFileBytes(user, "{ damaged");
    const Json::Value device = AudioLightingFile::Restore(user, defaults);
    EXPECT_EQ(AudioLightingFile::ReadStyles(device).selected, 2);
    EXPECT_EQ(JsonFile().ReadJsonDocument(user)["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 2);
    int kept = 0;
    // Counts files other than the user file whose names start with "AudioFile.json". Exactly one
    // such file, the damaged copy set aside, must be left.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        kept += entry.path().filename().string().rfind("AudioFile.json", 0) == 0 && entry.path() != user;
    EXPECT_EQ(kept, 1);
}

} // namespace
