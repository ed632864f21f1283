/*
 * Reads the offered interface languages from a JSON document, keeps the user's choice as a
 * Language_ID in the settings store, and picks the interface face for a language. LoadDocument
 * fills the entry list that IdForLocale, IndexOfId and ReadStoredLanguage search, so it must run
 * before first-start creation or reading the stored choice; with an empty list those give 0.
 * Stored values are ids, while ReadStoredLanguage and the face functions work with list indexes.
 */
#include "ui/LanguageList.h"

#include "platform/SettingsStore.h"
#include "profile/JsonFile.h"

#include <cstdlib>

namespace {

// A key that is absent or not a string yields an empty string, so a malformed entry still loads
// with blank fields.
std::string StringMember(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string();
}

// "zh_CN.UTF-8@variant" -> "zh_CN"
std::string LanguageAndTerritory(const std::string& localeName)
{
    return localeName.substr(0, localeName.find_first_of(".@"));
}

// Cuts at the first of '_', '.' or '@': "zh_TW.UTF-8" gives "zh", and "en" stays "en".
std::string LanguageOnly(const std::string& localeName)
{
    return localeName.substr(0, localeName.find_first_of("_.@"));
}

// Takes the first of these variables that is set and non-empty, in the usual locale precedence;
// when none is set the result is an empty string.
std::string UserLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

// Languages with a face of their own: Chinese (0, 2), Japanese (12), Korean (13) and Thai (15).
bool HasOwnFace(int index)
{
    // These indexes must stay in step with the cases of FaceForLanguage.
    return index == 0 || index == 2 || index == 12 || index == 13 || index == 15;
}

// Locales of one language whose written form is another territory's.
struct LocaleAlias {
    const char* locale;
    const char* writtenAs;
};
constexpr LocaleAlias kLocaleAliases[] = {{"zh_HK", "zh_TW"}, {"zh_MO", "zh_TW"}, {"zh_SG", "zh_CN"}};

std::string WrittenLocale(const std::string& languageAndTerritory)
{
    for (const LocaleAlias& alias : kLocaleAliases)
        if (languageAndTerritory == alias.locale)
            return alias.writtenAs;
    return languageAndTerritory;
}

// The language of last resort for a locale the list does not offer.
constexpr const char* kFallbackLanguage = "en";

} // namespace

bool LanguageList::Load(const std::string& path)
{
    return LoadDocument(JsonFile().ReadJsonDocument(path));
}

bool LanguageList::LoadDocument(const Json::Value& root)
{
    // Cleared first so a document that fails the checks below leaves an empty list rather than the
    // previous one.
    m_entries.clear();
    if (!root.isObject() || !root["Language"].isArray())
        return false;
    for (const Json::Value& item : root["Language"]) {
        if (!item.isObject())
            continue;
        LanguageEntry entry;
        // A missing or non-integer id becomes 0.
        entry.id = item["Language_ID"].isInt() ? item["Language_ID"].asInt() : 0;
        entry.name = StringMember(item, "Language_name");
        entry.file = StringMember(item, "Language_file");
        entry.text = StringMember(item, "Language_text");
        entry.locale = StringMember(item, "Locale");
        m_entries.push_back(entry);
    }
    return true;
}

LanguageEntry LanguageList::EntryAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return {};
    return m_entries[static_cast<size_t>(index)];
}

int LanguageList::IndexOfId(int id) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return static_cast<int>(i);
    }
    // 0 is the first index, so an unknown id selects the first language.
    return 0;
}

int LanguageList::IdForLocale(const std::string& localeName) const
{
    if (m_entries.empty())
        return 0;
    // "zh_HK.UTF-8" becomes "zh_HK" and then "zh_TW", which the exact pass compares with each
    // entry's locale.
    std::string full = WrittenLocale(LanguageAndTerritory(localeName));
    for (const LanguageEntry& entry : m_entries) {
        if (!entry.locale.empty() && entry.locale == full)
            return entry.id;
    }
    // Second pass by language alone, e.g. "de_AT" gives "de" and matches an entry with locale
    // "de_DE"; the third pass does the same for "en". Entries without a locale never match.
    for (const std::string& language : {LanguageOnly(full), std::string(kFallbackLanguage)}) {
        for (const LanguageEntry& entry : m_entries) {
            if (!entry.locale.empty() && LanguageOnly(entry.locale) == language)
                return entry.id;
        }
    }
    return m_entries.front().id;
}

int LanguageList::ReadStoredLanguage(const platform::SettingsStore& settings) const
{
    if (!settings.KeyExists(kSettingsKey))
        return 0;
    auto stored = settings.QueryDword(kSettingsKey, kSettingsValue);
    // The result is an index, not an id; an unreadable value becomes kUnreadableId and so index 0,
    // unless an entry carries that id.
    int id = stored ? static_cast<int>(*stored) : kUnreadableId;
    return m_entries.empty() ? 0 : IndexOfId(id);
}

bool LanguageList::StoreLanguage(platform::SettingsStore& settings, int id)
{
    if (!settings.KeyExists(kSettingsKey))
        return false;
    return settings.SetDword(kSettingsKey, kSettingsValue, static_cast<uint32_t>(id));
}

bool LanguageList::CreateSettingsOnFirstStart(platform::SettingsStore& settings) const
{
    if (settings.KeyExists(kSettingsKey))
        return false;
    // Uses IdForLocale on the loaded list, so calling this before Load stores 0.
    return settings.SetDword(kSettingsKey, kSettingsValue, static_cast<uint32_t>(IdForLocale(UserLocale())));
}

std::string LanguageList::FaceForLanguage(int index)
{
    switch (index) {
    case 0:
        return "汉仪菱心体简";
    case 2:
        return "Noto Sans CJK TC Regular";
    case 12:
        return "Noto Sans CJK JP";
    case 13:
        return "Noto Sans CJK KR";
    case 15:
        return "Noto Sans Thai";
    default:
        return "Verdana Unicode MS";
    }
}

bool LanguageList::NeedsFontRebuild(int current, int next)
{
    // A current of -1 always rebuilds; otherwise only a switch into or out of a language with its
    // own face does, e.g. 3 to 5 keeps the table and 3 to 12 rebuilds it.
    return HasOwnFace(next) || HasOwnFace(current) || current == -1;
}
