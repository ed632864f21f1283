/*
 * Tests LanguageList against a small config written into a temporary folder. SetUp writes and
 * loads the config, and each test then checks entries, stores and reads a language id through a
 * SettingsStore file in the same folder, or checks the static font rules. The stored value is a
 * language id. ReadStoredLanguage turns it back into a list index and gives 0 whenever there is no
 * key, no readable value or no matching id. CreateSettingsOnFirstStart maps the user's locale to
 * an index once.
 */
#include "ui/LanguageList.h"

#include "platform/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using platform::SettingsStore;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

const char kConfig[] = R"({ "Language": [
  { "Language_ID": 2052, "Language_name": "zh_CN", "Language_file": "lan_cn.xml", "Language_text": "简体中文", "Locale": "zh_CN" },
  { "Language_ID": 1033, "Language_name": "en", "Language_file": "lan_en.xml", "Language_text": "English", "Locale": "en_US" },
  { "Language_ID": 1028, "Language_name": "zh_TW", "Language_file": "lan_tw.xml", "Language_text": "繁體中文", "Locale": "zh_TW" },
  { "Language_ID": "not a number", "Language_name": 7 }
] })";

class LanguageListTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(dir / "Language.config", kConfig);
        // An ASSERT in SetUp ends the test before its body runs when the config fails to load.
        ASSERT_TRUE(list.Load(dir / "Language.config"));
    }

    TempFolder dir;
    LanguageList list;
    // Members initialise in declaration order, so dir exists before the settings file path is
    // taken from it.
    SettingsStore settings{dir / "settings.reg"};
};

TEST_F(LanguageListTest, LoadsEntriesAndRepairsWrongTypes)
{
    ASSERT_EQ(list.Entries().size(), 4u);
    EXPECT_EQ(list.EntryAt(1).file, "lan_en.xml");
    // The broken entry reads as id 0 and an empty name.
    EXPECT_EQ(list.EntryAt(3).id, 0);
    EXPECT_EQ(list.EntryAt(3).name, "");
    // An index past the four entries yields an entry with an empty file rather than failing.
    EXPECT_EQ(list.EntryAt(9).file, "");
}

TEST_F(LanguageListTest, StoredLanguageRules)
{
    EXPECT_EQ(list.ReadStoredLanguage(settings), 0); // no key
    // StoreLanguage only writes into an existing key. It returns false and leaves the key absent.
    EXPECT_FALSE(LanguageList::StoreLanguage(settings, 1033)); // the key is never created here
    EXPECT_FALSE(settings.KeyExists(LanguageList::kSettingsKey));

    settings.CreateKey(LanguageList::kSettingsKey);
    EXPECT_EQ(list.ReadStoredLanguage(settings), 0); // unreadable value: id 520, not listed
    EXPECT_TRUE(LanguageList::StoreLanguage(settings, 1028));
    EXPECT_EQ(list.ReadStoredLanguage(settings), 2);
    // Storing an id the list does not hold succeeds, but reading it back falls to index 0.
    EXPECT_TRUE(LanguageList::StoreLanguage(settings, 4242)); // an id the list does not know
    EXPECT_EQ(list.ReadStoredLanguage(settings), 0);
}

TEST_F(LanguageListTest, FirstStartStoresTheLanguageOfTheUsersLocale)
{
    struct Case {
        const char* locale;
        int expectedIndex;
    };
    // A language the list does not offer reads English.
    for (Case c : {Case{"zh_TW.UTF-8", 2}, Case{"zh_HK.UTF-8", 2}, Case{"zh_SG", 0}, Case{"en_GB.UTF-8", 1},
                   Case{"de_DE.UTF-8", 1}, Case{"C", 1}}) {
        TempFolder fresh;
        SettingsStore store(fresh / "settings.reg");
        ScopedEnv all("LC_ALL", c.locale);
        EXPECT_TRUE(list.CreateSettingsOnFirstStart(store));
        EXPECT_FALSE(list.CreateSettingsOnFirstStart(store)); // only once
        EXPECT_EQ(list.ReadStoredLanguage(store), c.expectedIndex) << c.locale;
    }
}

TEST_F(LanguageListTest, MissingOrBrokenListResolvesToIndexZero)
{
    LanguageList broken;
    WriteFileBytes(dir / "bad.config", "{ \"Language\": ");
    EXPECT_FALSE(broken.Load(dir / "bad.config"));
    EXPECT_FALSE(broken.Load(dir / "missing.config"));
    // Even with a listed id stored, a list that failed to load has no entry to match, so the index
    // is 0.
    settings.SetDword(LanguageList::kSettingsKey, LanguageList::kSettingsValue, 1033);
    EXPECT_EQ(broken.ReadStoredLanguage(settings), 0);
}

TEST(LanguageFonts, FaceAndRebuildRules)
{
    EXPECT_EQ(LanguageList::FaceForLanguage(0), "汉仪菱心体简");
    EXPECT_EQ(LanguageList::FaceForLanguage(2), "Noto Sans CJK TC Regular");
    EXPECT_EQ(LanguageList::FaceForLanguage(15), "Noto Sans Thai");
    EXPECT_EQ(LanguageList::FaceForLanguage(3), "Verdana Unicode MS");
    EXPECT_EQ(LanguageList::FaceForLanguage(12), "Noto Sans CJK JP");
    EXPECT_EQ(LanguageList::FaceForLanguage(13), "Noto Sans CJK KR");
    EXPECT_EQ(LanguageList::FaceForLanguage(14), "Verdana Unicode MS");
    // Every true case involves -1 or an index whose face differs from the face shared by 3 and 14.
    // Between 3 and 4 no rebuild is needed.
    EXPECT_TRUE(LanguageList::NeedsFontRebuild(11, 12));
    EXPECT_TRUE(LanguageList::NeedsFontRebuild(13, 14));
    EXPECT_TRUE(LanguageList::NeedsFontRebuild(15, 3));
    EXPECT_FALSE(LanguageList::NeedsFontRebuild(3, 4));
    EXPECT_TRUE(LanguageList::NeedsFontRebuild(-1, 1));
    EXPECT_TRUE(LanguageList::NeedsFontRebuild(1, 0));
}

} // namespace
