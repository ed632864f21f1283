// The shipped language files against everything that asks for a text: every key a skin under
// data/skin uses, the light effect and area names of the default light data, the message keys
// the program shows, and every message key named in the sources.

#include "platform/SettingsStore.h"
#include "profile/JsonFile.h"
#include "support/TempFolder.h"
#include "ui/LanguageList.h"
#include "ui/LanguageText.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The build supplies this folder, so every path below points into the source tree and does not
// depend on the directory the test runs from.
const std::string kSource = QV742_TEST_SOURCE_DIR;
// Holds Language.config, the language XML files and default_light.json; each language file path
// below is this folder plus "/" plus an entry's file name.
const std::string kDefaultData = kSource + "/data/DefaultData";

// Keys the program shows in message boxes.
const char* const kMessageKeys[] = {
    "message_text_2",  "message_text_4",  "message_text_5",  "message_text_6",  "message_text_7",
    "message_text_16", "message_text_22", "message_text_25", "message_text_26", "message_text_27",
    "message_text_28", "message_text_29", "message_text_30", "message_text_32", "message_text_33",
    "message_text_34", "message_text_35", "message_text_36", "message_text_26_1", "message_text_37",
    "message_text_38", "message_text_39", "UpdateTiShiText", "UpdateTiShi",
};

using KeyUses = std::map<std::string, std::string>; // key -> where it is used first

// Walks the folder recursively and keeps the regular files whose extension, dot included, is in
// the set. The match is exact, so {".xml"} takes "a.xml" and not "a.XML". The order is the
// directory iteration order, which is unspecified, so callers must not depend on it.
std::vector<fs::path> FilesBelow(const std::string& folder, const std::set<std::string>& extensions)
{
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file() && extensions.count(item.path().extension().string()))
            files.push_back(item.path());
    return files;
}

// Every attribute whose whole value is "%[key]", the form the toolkit translates.
void AddSkinKeys(const fs::path& file, const pugi::xml_node& node, KeyUses& keys)
{
    // An attribute counts only when its value is longer than 3 characters, starts with "%[" and
    // ends with "]". For "%[msg_confirm]" (14 characters), substr(2, 11) gives "msg_confirm".
    // "%[]" is skipped, so an empty key is never recorded. emplace keeps the first file that uses
    // a key.
    for (pugi::xml_attribute attribute : node.attributes()) {
        std::string value = attribute.value();
        if (value.size() > 3 && value.rfind("%[", 0) == 0 && value.back() == ']')
            keys.emplace(value.substr(2, value.size() - 3), file.string());
    }
    // Recurses depth first into every child, so controls nested at any depth are read. It is
    // called with the document node, which has no attributes of its own, so the scan begins with
    // the root element.
    for (pugi::xml_node child : node.children())
        AddSkinKeys(file, child, keys);
}

// Collects every "%[key]" in every XML file under data/skin, each key paired with the first file
// that uses it.
KeyUses KeysUsedBySkins()
{
    KeyUses keys;
    for (const fs::path& file : FilesBelow(kSource + "/data/skin", {".xml"})) {
        pugi::xml_document doc;
        // A skin that fails to parse is reported but still passed on with no nodes, so the other
        // skins are scanned. ASSERT_* cannot be used in a function that returns a value, which is
        // why EXPECT is used here.
        EXPECT_TRUE(doc.load_file(file.c_str())) << file;
        AddSkinKeys(file, doc, keys);
    }
    return keys;
}

KeyUses KeysUsedByLightData()
{
    KeyUses keys;
    // Each of the two tables is a list of lists. Every entry's "LightName" string becomes a key
    // that must have a text, with the JSON file as its place of use.
    Json::Value root = JsonFile().ReadJsonDocument(kDefaultData + "/default_light.json");
    for (const char* table : {"DefaultLightName", "AreaLightName"})
        for (const Json::Value& list : root[table])
            for (const Json::Value& entry : list)
                keys.emplace(entry["LightName"].asString(), "default_light.json");
    return keys;
}

// Message keys written as string literals in the program's sources.
KeyUses KeysNamedInSources()
{
    KeyUses keys;
    // Matches a double-quoted literal of the form message_text_<digits>, optionally followed by
    // _<digits>. For example, "message_text_26_1" captures message_text_26_1. Because both quotes
    // are required, names built at run time or followed by more characters are not collected.
    const std::regex literal(R"re("(message_text_\d+(?:_\d+)?)")re");
    for (const fs::path& file : FilesBelow(kSource + "/src", {".cpp", ".h"})) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // The whole file is read into one string so the regex can match across it in a single
        // pass.
        std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
            keys.emplace((*it)[1].str(), file.string());
    }
    return keys;
}

// Maps the id of each <Text> child of the root element to its value. A repeated id keeps its last
// value, and a missing attribute reads as "". A file that fails to load yields an empty map, so
// every key then shows up as missing.
std::map<std::string, std::string> ReadLanguageFile(const std::string& path)
{
    std::map<std::string, std::string> texts;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    for (pugi::xml_node node : doc.document_element().children("Text"))
        texts[node.attribute("id").as_string()] = node.attribute("value").as_string();
    return texts;
}

// Returns the list even when loading fails, after recording the failure, so each test goes on and
// reports its own checks against whatever was loaded.
LanguageList ShippedList()
{
    LanguageList list;
    EXPECT_TRUE(list.Load(kDefaultData + "/Language.config"));
    return list;
}

TEST(LanguageFiles, TheListOffersChineseEnglishAndTraditionalChineseFirst)
{
    LanguageList list = ShippedList();
    // The three fixed entries below are read by index, so at least three entries must exist before
    // the loop.
    ASSERT_GE(list.Entries().size(), 3u);
    struct Expected {
        int id;
        const char* locale;
    };
    // Index 0, 1 and 2 must carry these ids and locales in this order.
    const Expected expected[] = {{2052, "zh_CN"}, {1033, "en_US"}, {1028, "zh_TW"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.EntryAt(i).id, expected[i].id);
        EXPECT_EQ(list.EntryAt(i).locale, expected[i].locale);
    }
    for (size_t i = 0; i < list.Entries().size(); ++i) {
        const LanguageEntry& entry = list.Entries()[i];
        EXPECT_FALSE(entry.name.empty() || entry.text.empty()) << i;
        // Each entry's file must exist beside Language.config, because every other test opens it
        // by that relative name.
        EXPECT_TRUE(fs::exists(kDefaultData + "/" + entry.file)) << entry.file;
        // The font rule gives Thai its face at index 15 only.
        if (entry.locale.rfind("th", 0) == 0) {
            EXPECT_EQ(i, 15u) << "Thai";
        }
    }
}

TEST(LanguageFiles, EveryListedFileHasATextForEveryKeyInUse)
{
    KeyUses used = KeysUsedBySkins();
    // Failing here means no skin was read at all, for example because the path is wrong. Without
    // this check the rest of the test would pass on too few keys.
    ASSERT_TRUE(used.count("msg_confirm")) << "the message box skin is read";
    // merge and emplace skip keys that are already present, so "where" keeps the first source in
    // this order: skins, light data, sources, message boxes.
    used.merge(KeysUsedByLightData());
    used.merge(KeysNamedInSources());
    for (const char* key : kMessageKeys)
        used.emplace(key, "message boxes");

    LanguageList list = ShippedList();
    for (const LanguageEntry& entry : list.Entries()) {
        std::map<std::string, std::string> texts = ReadLanguageFile(kDefaultData + "/" + entry.file);
        for (const auto& [key, where] : used) {
            auto it = texts.find(key);
            // A key fails both when the language file lacks it and when its text is empty.
            EXPECT_TRUE(it != texts.end() && !it->second.empty())
                << entry.file << " has no text for \"" << key << "\" used in " << where;
        }
    }
}

// A translation that loses the number (or adds one) shows a wrong or broken message.
TEST(LanguageFiles, TextsWithANumberHaveItInEveryLanguage)
{
    std::map<std::string, std::set<std::string>> numberedIn; // key -> files whose text takes a number
    std::vector<std::string> files;
    LanguageList list = ShippedList();
    for (const LanguageEntry& entry : list.Entries()) {
        files.push_back(entry.file);
        std::map<std::string, std::string> texts = ReadLanguageFile(kDefaultData + "/" + entry.file);
        // A key that a language file lacks is never added for that file, so it counts as not
        // taking a number there.
        for (const auto& [key, text] : texts)
            if (LanguageText::TakesNumber(text))
                numberedIn[key].insert(entry.file);
    }
    // Makes sure TakesNumber recognises at least one known numbered text, so the comparison below
    // cannot pass on an empty map.
    ASSERT_TRUE(numberedIn.count("message_text_16"));
    // Passes only when the number of files in which a key takes a number equals the number of
    // listed files. A text numbered in 15 of 16 languages fails.
    for (const auto& [key, inFiles] : numberedIn)
        EXPECT_EQ(inFiles.size(), files.size()) << key << " takes a number in some languages only";
}

// Sixteen languages, each where the font rule looks for it: Japanese, Korean and Thai have faces
// of their own by index.
TEST(LanguageFiles, SixteenLanguagesSitWhereTheFontRuleLooksForThem)
{
    LanguageList list = ShippedList();
    // The index table below and the font rule both assume exactly sixteen entries.
    ASSERT_EQ(list.Entries().size(), 16u);
    struct Expected {
        int index;
        int id;
        const char* locale;
        const char* face;
    };
    const Expected expected[] = {{3, 1031, "de_DE", "Verdana Unicode MS"},   {9, 1049, "ru_RU", "Verdana Unicode MS"},
                                 {12, 1041, "ja_JP", "Noto Sans CJK JP"},    {13, 1042, "ko_KR", "Noto Sans CJK KR"},
                                 {14, 1066, "vi_VN", "Verdana Unicode MS"}, {15, 1054, "th_TH", "Noto Sans Thai"}};
    for (const Expected& e : expected) {
        EXPECT_EQ(list.EntryAt(e.index).id, e.id) << e.index;
        EXPECT_EQ(list.EntryAt(e.index).locale, e.locale) << e.index;
        // FaceForLanguage is keyed by list index, not by id or locale. Moving an entry in
        // Language.config changes the face it gets.
        EXPECT_EQ(LanguageList::FaceForLanguage(e.index), e.face) << e.index;
    }
    std::set<int> ids;
    std::set<std::string> files;
    for (const LanguageEntry& entry : list.Entries()) {
        // set::insert returns false for a value already present, which flags a repeated id or
        // file.
        EXPECT_TRUE(ids.insert(entry.id).second) << "Language_ID " << entry.id << " twice";
        EXPECT_TRUE(files.insert(entry.file).second) << entry.file << " twice";
    }
}

// The first start picks the language of the user's locale: LC_ALL over LC_MESSAGES over LANG,
// the territory's written form first, English for a language that is not offered.
TEST(LanguageFiles, FirstStartMapsTheUsersLocaleToItsLanguage)
{
    LanguageList list = ShippedList();
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        int index;
    };
    // Each case sets LC_ALL, LC_MESSAGES and LANG in that order. The expected results show the
    // precedence: LC_ALL wins even over LC_MESSAGES (th over ja over de gives 15). Other things
    // the cases show: zh_HK maps to traditional Chinese at 2, both Portuguese variants map to 6,
    // and a language not offered (nl, sr), "C" or nothing at all maps to English at 1.
    const Case cases[] = {
        {"", "", "zh_CN.UTF-8", 0},   {"", "", "en_US.UTF-8", 1},   {"", "", "zh_TW.UTF-8", 2},
        {"", "", "zh_HK.UTF-8", 2},   {"", "", "de_AT.UTF-8", 3},   {"", "", "fr_CA.UTF-8", 4},
        {"", "", "es_MX.UTF-8", 5},   {"", "", "pt_BR.UTF-8", 6},   {"", "", "pt_PT.UTF-8", 6},
        {"", "", "it_IT.UTF-8", 7},   {"", "", "pl_PL.UTF-8", 8},   {"", "", "ru_RU.UTF-8", 9},
        {"", "", "uk_UA.UTF-8", 10},  {"", "", "tr_TR.UTF-8", 11},  {"", "", "ja_JP.UTF-8", 12},
        {"", "", "ko_KR.UTF-8", 13},  {"", "", "vi_VN.UTF-8", 14},  {"", "", "th_TH.UTF-8", 15},
        {"", "", "nl_NL.UTF-8", 1},   {"", "", "C", 1},             {"", "", "", 1},
        {"", "ja_JP.UTF-8", "de_DE.UTF-8", 12}, {"th_TH.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", 15},
        {"", "", "sr_RS@latin", 1},
    };
    for (const Case& c : cases) {
        // Each case gets a new folder and store, so no language key exists yet and the first-start
        // mapping runs again. A second call on the same store returns false, as LanguageListTest
        // shows.
        testsupport::TempFolder folder;
        platform::SettingsStore settings(folder / "settings.reg");
        testsupport::ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_TRUE(list.CreateSettingsOnFirstStart(settings));
        EXPECT_EQ(list.ReadStoredLanguage(settings), c.index)
            << "LC_ALL=" << c.all << " LC_MESSAGES=" << c.messages << " LANG=" << c.lang;
    }
}

// Every text with a placeholder keeps the same placeholders in the same order in every language.
TEST(LanguageFiles, PlaceholdersMatchTheEnglishTextInOrder)
{
    // Matches %, optional flags, width and precision, then one letter or %. For example "%5.2f"
    // and "%d" match, and "%%" is one token.
    const std::regex placeholder(R"(%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z%])");
    auto placeholdersOf = [&](const std::string& text) {
        std::vector<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
            found.push_back(it->str());
        return found;
    };
    // English is the reference. Every English key must exist in each file, while keys that only
    // other languages have are not checked.
    std::map<std::string, std::string> english = ReadLanguageFile(kDefaultData + "/lan_en.xml");
    LanguageList list = ShippedList();
    for (const LanguageEntry& entry : list.Entries()) {
        std::map<std::string, std::string> texts = ReadLanguageFile(kDefaultData + "/" + entry.file);
        for (const auto& [key, text] : english) {
            auto it = texts.find(key);
            EXPECT_TRUE(it != texts.end()) << entry.file << " has no \"" << key << "\"";
            // Only compares when the key exists, so a missing key reports once and the end
            // iterator is never dereferenced.
            if (it != texts.end())
                EXPECT_EQ(placeholdersOf(it->second), placeholdersOf(text)) << entry.file << " " << key;
        }
    }
}

} // namespace
