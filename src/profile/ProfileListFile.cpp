/*
 * Holds the profile list document in memory. entries mirrors each element of its profilelist array
 * as a name, an identifier and the element itself, while m_document keeps every other member so
 * Write can put them back. Read or FromDocument fills it, the editing methods change entries and
 * their elements, and Write rebuilds profilelist from the elements in order, with profileselect
 * taken from select. Application links live in each element as an applications array and an
 * applicationdefault flag, compared without regard to letter case.
 */
#include "profile/ProfileListFile.h"

#include "profile/JsonFieldReader.h"
#include "profile/NameRules.h"

#include <algorithm>
#include <climits>

namespace {

const char kApplications[] = "applications";
const char kApplicationDefault[] = "applicationdefault";

bool IsListDocument(const Json::Value& document)
{
    return document.isObject() && document["profilelist"].isArray();
}

bool SameApplication(const std::string& a, const std::string& b)
{
    return NameRules::EqualIgnoringCase(a, b);
}

Json::Value& ObjectOf(ProfileListEntry& entry)
{
    if (!entry.element.isObject())
        entry.element = Json::Value(Json::objectValue);
    return entry.element;
}

} // namespace

bool ProfileListFile::Read(const std::string& path)
{
    // Everything is cleared before reading, so a failed read leaves an empty list with select 0.
    entries.clear();
    select = 0;
    m_document = Json::Value();
    UserDocument read = m_json.ReadUserDocument(path, IsListDocument);
    // mayWrite is taken from the read even when the read fails, and Write refuses to write while
    // it is false.
    mayWrite = read.MayReplace();
    return read.IsUsable() && FromDocument(read.document);
}

bool ProfileListFile::FromDocument(const Json::Value& document)
{
    entries.clear();
    select = 0;
    m_document = Json::Value();
    if (!IsListDocument(document))
        return false;
    m_document = document;
    JsonFieldReader fields;
    // Elements that are not objects still become entries, with a name by position ("Profile3" for
    // the third) and the element kept as read.
    for (const Json::Value& element : m_document["profilelist"]) {
        auto member = [&](const char* key) -> const Json::Value& {
            return element.isObject() ? element[key] : Json::Value::nullSingleton();
        };
        std::string fallbackName = "Profile" + std::to_string(entries.size() + 1);
        entries.push_back({fields.Text(member("profilename"), fallbackName), fields.Text(member("profileUUID")), element});
    }
    // Any int is accepted here; callers such as ProfileLibrary keep it within the entries.
    select = fields.Int(m_document["profileselect"], INT_MIN, INT_MAX);
    return true;
}

int ProfileListFile::Write(const std::string& path) const
{
    if (!mayWrite)
        return -1;
    // Members of the read document other than profilelist and profileselect are written back
    // unchanged.
    Json::Value document = m_document.isObject() ? m_document : Json::Value(Json::objectValue);
    Json::Value& list = document["profilelist"] = Json::Value(Json::arrayValue);
    for (const ProfileListEntry& entry : entries)
        list.append(entry.element);
    document["profileselect"] = select;
    return m_json.WriteJsonDocument(path, document);
}

void ProfileListFile::Append(const std::string& name, const std::string& id)
{
    Json::Value element(Json::objectValue);
    element["profilename"] = name;
    element["profileUUID"] = id;
    element["profileislink"] = 0;
    element["profilelinkmame"] = "";
    entries.push_back({name, id, element});
}

void ProfileListFile::SetName(size_t index, const std::string& name)
{
    // at() throws std::out_of_range for an index past the end.
    ProfileListEntry& entry = entries.at(index);
    entry.name = name;
    if (!entry.element.isObject())
        entry.element = Json::Value(Json::objectValue);
    entry.element["profilename"] = name;
}

std::string ProfileListFile::FileId(size_t index) const
{
    if (index >= entries.size() || !JsonFile::IsProfileId(entries[index].id))
        return {};
    const std::string& id = entries[index].id;
    // Only the first entry holding an identifier gets it, and only when IsProfileId accepts it.
    // With ids a, b, a, entry 2 gets an empty string, so two entries never both reach one file.
    bool earlier = std::any_of(entries.begin(), entries.begin() + static_cast<long>(index),
                               [&](const ProfileListEntry& entry) { return entry.id == id; });
    return earlier ? std::string() : id;
}

bool ProfileListFile::HasId(const std::string& id) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const ProfileListEntry& entry) { return entry.id == id; });
}

bool ProfileListFile::IsApplicationId(const std::string& text)
{
    if (text.empty() || text.size() > kMaxApplicationIdBytes)
        return false;
    // This refuses a control byte (below 0x20 or 0x7f), an empty text, one over the byte limit, or
    // a text made only of spaces.
    bool control = std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' '; });
    return !control && !blank;
}

std::vector<std::string> ProfileListFile::Applications(size_t index) const
{
    std::vector<std::string> ids;
    const Json::Value& element = entries.at(index).element;
    const Json::Value& list = element.isObject() ? element[kApplications] : Json::Value::nullSingleton();
    if (!list.isArray())
        return ids;
    for (const Json::Value& id : list) {
        // Non-strings and unusable identifiers are dropped, and at most kMaxApplicationsPerProfile
        // are kept, so a longer stored array reads as cut short.
        if (id.isString() && IsApplicationId(id.asString()) && ids.size() < kMaxApplicationsPerProfile)
            ids.push_back(id.asString());
    }
    return ids;
}

bool ProfileListFile::Link(size_t index, const std::string& appId)
{
    if (index >= entries.size() || !IsApplicationId(appId))
        return false;
    std::vector<std::string> ids = Applications(index);
    // An appId already linked here does not count against the limit; it is removed and appended
    // again, which moves it to the end.
    bool held = std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return SameApplication(id, appId); });
    if (!held && ids.size() >= kMaxApplicationsPerProfile)
        return false;
    // Unlink removes appId from every entry that lists it, this one included, so it is taken from
    // any other profile.
    Unlink(appId);
    Json::Value list(Json::arrayValue);
    // Applications is read again after Unlink, so the rewritten array holds only usable
    // identifiers, with appId last.
    for (const std::string& id : Applications(index))
        list.append(id);
    list.append(appId);
    ObjectOf(entries[index])[kApplications] = list;
    return true;
}

bool ProfileListFile::Unlink(const std::string& appId)
{
    bool removed = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::string> ids = Applications(i);
        auto end = std::remove_if(ids.begin(), ids.end(), [&](const std::string& id) { return SameApplication(id, appId); });
        if (end == ids.end())
            continue;
        removed = true;
        ids.erase(end, ids.end());
        Json::Value& element = ObjectOf(entries[i]);
        // An entry left with no applications loses the member rather than keeping an empty array.
        if (ids.empty()) {
            element.removeMember(kApplications);
            continue;
        }
        Json::Value list(Json::arrayValue);
        for (const std::string& id : ids)
            list.append(id);
        element[kApplications] = list;
    }
    return removed;
}

bool ProfileListFile::IsDefault(size_t index) const
{
    const Json::Value& element = entries.at(index).element;
    return element.isObject() && element[kApplicationDefault].isBool() && element[kApplicationDefault].asBool();
}

void ProfileListFile::SetDefault(int index)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (static_cast<int>(i) == index)
            ObjectOf(entries[i])[kApplicationDefault] = true;
        else if (entries[i].element.isObject())
            entries[i].element.removeMember(kApplicationDefault);
    }
}

int ProfileListFile::EntryFor(const std::vector<std::string>& identifiers) const
{
    for (const std::string& wanted : identifiers) {
        // Identifiers are tried in the given order, and for each one the entries in order, so the
        // first identifier with any link wins; empty identifiers are skipped.
        for (size_t i = 0; !wanted.empty() && i < entries.size(); ++i) {
            for (const std::string& id : Applications(i)) {
                if (SameApplication(id, wanted))
                    return static_cast<int>(i);
            }
        }
    }
    // Without a link, the first entry flagged as default is taken; -1 when there is none.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (IsDefault(i))
            return static_cast<int>(i);
    }
    return -1;
}
