/*
 * Keeps a device family's list file and its per-profile JSON files in step. m_list holds the list
 * as last read, m_selected the chosen entry and m_currentId that entry's file identifier. Most
 * operations first call RefreshList to re-read the list, then edit a copy of ProfileListFile,
 * write the copy, and only then take it into m_list, so a failed write leaves memory as it was.
 * Init needs SetFolders first; until an entry is selected, m_selected is -1 and the operations
 * that need a selection return kProfileNothingToDo.
 */
#include "profile/ProfileLibrary.h"

#include "platform/Folders.h"
#include "profile/FilePaths.h"
#include "profile/JsonFieldReader.h"
#include "profile/NameRules.h"
#include "profile/StringUtils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

// Sections: result messages; paths and queries; reading and rebuilding the list; select; add,
// copy and import; export; delete; rename; reset.

namespace {

const char kListFileName[] = "ProfileList.ini";
const char kProfileExtension[] = ".Json";

// A document that is not an object is replaced by an empty object first, so both members can
// always be set. The name and identifier given here overwrite whatever the default, copied or
// imported document held.
void SetNameAndId(Json::Value& document, const std::string& name, const std::string& id)
{
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    document["profilename"] = name;
    document["profileUUID"] = id;
}

// The user's own equaliser presets of the old profile document, carried into the new one.
void KeepCustomEqualiser(Json::Value old, Json::Value& document)
{
    Json::Value* oldDevices = JsonFieldReader::Member(old, "Device");
    // Nothing is carried over unless the old document's Device is a non-empty array whose first
    // element is an object.
    if (!oldDevices || !oldDevices->isArray() || oldDevices->empty() || !(*oldDevices)[0].isObject())
        return;
    const Json::Value& oldNode = (*oldDevices)[0];
    Json::Value& node = JsonFieldReader::ObjectElement(JsonFieldReader::ArrayMember(document, "Device"), 0);
    // A key is copied only when the old node has it, so a missing one keeps the value the new
    // document brought from the default.
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
        if (oldNode.isMember(key))
            node[key] = oldNode[key];
    }
}

// This is the import test. The document must be a JSON object whose profilename and profileUUID
// are present and not null (of any type), and whose Device is a non-empty array starting with an
// object.
bool IsProfileDocument(const Json::Value& document)
{
    if (!document.isObject() || document["profilename"].isNull() || document["profileUUID"].isNull())
        return false;
    const Json::Value& devices = document["Device"];
    return devices.isArray() && !devices.empty() && devices[0].isObject();
}

} // namespace

const char* ProfileResultMessageKey(int result)
{
    // kProfileDone, kProfileNothingToDo and any unknown number all map to the empty key.
    switch (result) {
    case kProfileListFull: return "message_text_32";
    case kProfileNameTaken: return "message_text_5";
    case kProfileNameBlank: return "message_text_25";
    case kProfileNameTooLong: return "message_text_34";
    case kProfileNameForbidden: return "message_text_35";
    case kProfileNotAProfile: return "message_text_37";
    case kProfileFileError: return "message_text_38";
    case kProfileTargetTaken: return "message_text_50";
    case kProfileProgramFiles: return "message_text_51";
    case kProfileBadApplication: return "profile_app_invalid";
    default: return "";
    }
}

std::string ProfileLibrary::FamilyFolder(const std::string& family)
{
    return platform::Folders::UserDataFolder() + "/" + family;
}

std::string ProfileLibrary::DefaultProfilePathFor(const std::string& family)
{
    return platform::Folders::ProgramFolder() + "/DefaultData/" + family + kProfileExtension;
}

int ProfileLibrary::CheckNameText(const std::string& name)
{
    // This counts bytes, not characters: six three-byte UTF-8 characters make 18 bytes, which is
    // over the 16-byte limit. Blank names are not checked here; Rename checks those first.
    if (name.size() > NameRules::kMaxProfileNameBytes)
        return kProfileNameTooLong;
    if (NameRules::HasForbiddenCharacter(name))
        return kProfileNameForbidden;
    return kProfileDone;
}

void ProfileLibrary::SetFolders(const std::string& profileFolder, const std::string& defaultProfilePath)
{
    m_folder = profileFolder;
    m_defaultProfilePath = defaultProfilePath;
}

std::string ProfileLibrary::ListPath() const
{
    return m_folder + "/" + kListFileName;
}

std::string ProfileLibrary::ProfilePath(const std::string& id) const
{
    return m_folder + "/" + id + kProfileExtension;
}

std::string ProfileLibrary::LightConfigPath() const
{
    return m_folder + "/tavix_light.config";
}

int ProfileLibrary::CurrentIndex() const
{
    // IsSelected also covers -1 before Init and an index past the end of the list.
    return IsSelected() ? m_selected : -1;
}

std::string ProfileLibrary::CurrentProfilePath() const
{
    return IsSelected() ? ProfilePathAt(m_selected) : std::string();
}

std::vector<std::string> ProfileLibrary::Names() const
{
    std::vector<std::string> names;
    for (const ProfileListEntry& entry : m_list.entries)
        names.push_back(entry.name);
    return names;
}

int ProfileLibrary::ProfileCount()
{
    // The list is refreshed first, so the count follows changes another process made to the list
    // file.
    RefreshList();
    return Count();
}

std::vector<std::string> ProfileLibrary::OtherProfilePaths(const std::string& current)
{
    std::vector<std::string> paths;
    // ProfileCount re-reads the list on every pass. An entry without a usable file identifier
    // gives an empty path and is skipped, as is current.
    for (int i = 0; i < ProfileCount(); ++i) {
        std::string path = ProfilePathAt(i);
        if (!path.empty() && path != current)
            paths.push_back(path);
    }
    return paths;
}

std::string ProfileLibrary::ProfilePathAt(int index) const
{
    // An identifier that cannot name a file of the folder is refused here, where it would.
    std::string id = ProfileIdAt(index);
    return id.empty() ? std::string() : ProfilePath(id);
}

void ProfileLibrary::RefreshList()
{
    // The list is read into a fresh object so that a failed read leaves m_list and the selection
    // as they were.
    ProfileListFile fresh;
    // A list file that went missing or broken meanwhile (and was kept aside) is rewritten from
    // memory by the next write.
    if (!fresh.Read(ListPath()) || fresh.entries.empty()) {
        // Only mayWrite is carried over. Write returns -1 while it is false, so the next write
        // cannot replace a list file that the read did not allow to be replaced.
        m_list.mayWrite = fresh.mayWrite;
        return;
    }
    m_list = fresh;
    // A shorter list clamps the selection to its last entry: with 5 entries and m_selected 6, it
    // becomes 4.
    if (m_selected >= Count())
        m_selected = Count() - 1;
}

std::string ProfileLibrary::NewProfileId() const
{
    // Identifiers never repeat within this process; a file left by another one is skipped too.
    for (;;) {
        // The loop ends only once the identifier is free both in the list and among the files on
        // disk.
        std::string id = m_json.MakeProfileId();
        if (!m_list.HasId(id) && !platform::Folders::FileExists(ProfilePath(id)))
            return id;
    }
}

Json::Value ProfileLibrary::ReadDefaultDocument() const
{
    Json::Value document = m_json.ReadJsonDocument(m_defaultProfilePath);
    // An unreadable or non-object default becomes an empty object, which SetNameAndId then fills
    // with just a name and an identifier.
    return document.isObject() ? document : Json::Value(Json::objectValue);
}

int ProfileLibrary::Init()
{
    // Without a folder every file name would land in the root folder.
    if (m_folder.empty())
        return kProfileFileError;
    platform::Folders::CreateFolders(m_folder);
    // The selection and identifier are cleared first, so an Init that fails later leaves nothing
    // selected.
    m_selected = -1;
    m_currentId.clear();
    // An empty list counts as unusable too, so it is rebuilt just like a missing one.
    if (!m_list.Read(ListPath()) || m_list.entries.empty()) {
        // An unusable list that could not be kept aside stays as it is.
        if (!m_list.mayWrite)
            return kProfileFileError;
        if (int result = RebuildList(); result != kProfileDone)
            return result;
    }
    // FirstWithFile moves off a stored entry that names no file. Select then refreshes, turns an
    // out-of-range index into 0, and writes the list only if the selection changed.
    return Select(FirstWithFile(m_list.select));
}

ProfileListFile ProfileLibrary::ListFromProfileFiles() const
{
    // Copying m_list keeps its document and mayWrite; only the entries are built again from the
    // files found.
    ProfileListFile list = m_list;
    list.entries.clear();
    // Any JSON object counts as a profile file for this scan.
    auto isDocument = [](const Json::Value& document) { return document.isObject(); };
    for (const auto& file : FilePaths::IdentifiedFiles(m_folder, kProfileExtension, isDocument, "profilename",
                                                       "Profile", ProfileListFile::kMaxProfiles))
        list.Append(file.name, file.id);
    return list;
}

int ProfileLibrary::RebuildList()
{
    ProfileListFile rebuilt = ListFromProfileFiles();
    // When no profile file was found, one is made from the default profile and written before the
    // list names it.
    if (rebuilt.entries.empty()) {
        std::string id = NewProfileId();
        Json::Value document = ReadDefaultDocument();
        SetNameAndId(document, "Profile1", id);
        if (m_json.WriteJsonDocument(ProfilePath(id), document) != 0)
            return kProfileFileError;
        rebuilt.Append("Profile1", id);
    }
    m_list = rebuilt;
    // m_list takes the rebuilt list even when the list write fails; the result then reports
    // kProfileFileError.
    return m_list.Write(ListPath()) == 0 ? kProfileDone : kProfileFileError;
}

int ProfileLibrary::FirstWithFile(int index) const
{
    // For example, a stored index 3 whose entry names no file, while entry 1 does, gives 1.
    if (index >= 0 && index < Count() && !m_list.FileId(static_cast<size_t>(index)).empty())
        return index;
    for (int i = 0; i < Count(); ++i) {
        if (!m_list.FileId(static_cast<size_t>(i)).empty())
            return i;
    }
    // When no entry names a file, index comes back unchanged, and Select treats an out-of-range
    // value as 0.
    return index;
}

int ProfileLibrary::Select(int index)
{
    RefreshList();
    if (m_list.entries.empty())
        return kProfileNothingToDo;
    // Any index outside the list, -1 included, selects entry 0.
    m_selected = index >= 0 && index < Count() ? index : 0;
    m_currentId = m_list.FileId(static_cast<size_t>(m_selected));
    // The list file is written only when the stored selection differs, so selecting the same entry
    // again writes nothing.
    if (m_list.select == m_selected)
        return kProfileDone;
    m_list.select = m_selected;
    return m_list.Write(ListPath()) == 0 ? kProfileDone : kProfileFileError;
}

int ProfileLibrary::AddProfile(const std::string& name, Json::Value document)
{
    // Without a folder, the new file's path would start at the root folder.
    if (m_folder.empty())
        return kProfileFileError;
    std::string id = NewProfileId();
    SetNameAndId(document, name, id);
    if (m_json.WriteJsonDocument(ProfilePath(id), document) != 0)
        return kProfileFileError;
    ProfileListFile next = m_list;
    // The selection stays on the profile the page and the product have.
    next.Append(name, id);
    if (next.Write(ListPath()) != 0) {
        std::error_code error;
        // The profile file just written is removed again when the list cannot name it. The
        // error_code overload keeps a failed removal from throwing.
        std::filesystem::remove(ProfilePath(id), error);
        return kProfileFileError;
    }
    m_list = next;
    return kProfileDone;
}

int ProfileLibrary::Add()
{
    RefreshList();
    if (Count() >= kMaxProfiles)
        return kProfileListFull;
    std::vector<std::string> names = Names();
    std::string name = "Profile1";
    // Names run Profile1, profile2, profile3 and so on. IsTaken ignores case, so with Profile1 and
    // profile2 listed the loop stops at profile3.
    for (int n = 2; NameRules::IsTaken(name, names); ++n)
        name = "profile" + std::to_string(n);
    return AddProfile(name, ReadDefaultDocument());
}

int ProfileLibrary::Copy()
{
    RefreshList();
    if (!IsSelected())
        return kProfileNothingToDo;
    if (Count() >= kMaxProfiles)
        return kProfileListFull;
    std::vector<std::string> names = Names();
    // IsSelected has checked m_selected against the refreshed list, so it indexes names. With "A"
    // and "A copy" both taken, the result is "A copy copy".
    std::string name = names[m_selected] + " copy";
    while (NameRules::IsTaken(name, names))
        name += " copy";
    Json::Value document = m_json.InspectUserDocument(CurrentProfilePath()).document;
    // A selected profile whose file is gone or broken would be repaired from the default on
    // load; its copy starts from the default at once.
    if (!document.isObject())
        document = ReadDefaultDocument();
    return AddProfile(name, document);
}

int ProfileLibrary::Import(const std::string& path)
{
    // The size check runs before ReadJsonDocument, so an oversized file is refused without being
    // parsed.
    if (!FilePaths::IsFileOfAtMost(path, kMaxImportBytes))
        return kProfileNotAProfile;
    Json::Value document = m_json.ReadJsonDocument(path);
    if (!IsProfileDocument(document))
        return kProfileNotAProfile;
    // The list is refreshed only after the file passed both checks, so a refused file changes
    // nothing.
    RefreshList();
    if (Count() >= kMaxProfiles)
        return kProfileListFull;
    // A base name that is already listed gets "(k)" counting from 1, and a blank result becomes
    // "Profile".
    const std::string name = NameRules::NameFromText(JsonFile::BaseFileName(path), Names(), NameRules::kProfileNames, "Profile");
    return AddProfile(name, document);
}

int ProfileLibrary::Export(const std::string& path, bool replace) const
{
    if (!IsSelected() || path.empty())
        return kProfileNothingToDo;
    if (FilePaths::IsAmongProgramFiles(path))
        return kProfileProgramFiles;
    if (!replace && FilePaths::IsTaken(path))
        return kProfileTargetTaken;
    ProfileListFile list;
    // The identifier comes from a fresh read of the list, so the file exported is the one the list
    // now names at the selected position. m_list serves when that read fails or the list has
    // become shorter.
    std::string id = list.Read(ListPath()) && m_selected < static_cast<int>(list.entries.size())
                         ? list.FileId(static_cast<size_t>(m_selected))
                         : m_list.FileId(static_cast<size_t>(m_selected));
    if (id.empty())
        return kProfileFileError;
    UserDocument profile = m_json.InspectUserDocument(ProfilePath(id));
    // A missing or broken profile file is not exported, and nothing is written to path.
    if (!profile.IsUsable())
        return kProfileFileError;
    return m_json.WriteJsonDocument(path, profile.document) == 0 ? kProfileDone : kProfileFileError;
}

int ProfileLibrary::Delete()
{
    RefreshList();
    // Count() < 2 keeps the last profile.
    if (!IsSelected() || Count() < 2)
        return kProfileNothingToDo;
    ProfileListFile next = m_list;
    std::string id = next.FileId(static_cast<size_t>(m_selected));
    next.entries.erase(next.entries.begin() + m_selected);
    // The selection moves to the entry before: deleting entry 3 selects 2, and deleting entry 0
    // selects 0, the former entry 1.
    next.select = m_selected == 0 ? 0 : m_selected - 1;
    if (next.Write(ListPath()) != 0)
        return kProfileFileError;
    // A file that another entry still names stays.
    if (!id.empty() && !next.HasId(id)) {
        std::error_code error;
        // A removal error is ignored, since the list written above no longer names the file.
        std::filesystem::remove(ProfilePath(id), error);
    }
    m_list = next;
    m_selected = next.select;
    m_currentId = m_list.FileId(static_cast<size_t>(m_selected));
    return kProfileDone;
}

int ProfileLibrary::Rename(const std::string& name)
{
    // The checks that need no list come before RefreshList, so a refused name touches no file.
    if (IsBlankName(name))
        return kProfileNameBlank;
    if (int result = CheckNameText(name); result != kProfileDone)
        return result;
    RefreshList();
    if (!IsSelected())
        return kProfileNothingToDo;
    // The selected entry is skipped, so a change of case alone, such as profile1 to Profile1, is
    // allowed.
    if (NameRules::IsTaken(name, Names(), m_selected))
        return kProfileNameTaken;
    ProfileListFile next = m_list;
    next.SetName(static_cast<size_t>(m_selected), name);
    if (next.Write(ListPath()) != 0)
        return kProfileFileError;
    m_list = next;
    // The file's own name is informative; a profile file that is missing or broken stays so.
    UserDocument profile = m_json.InspectUserDocument(CurrentProfilePath());
    if (profile.IsUsable()) {
        profile.document["profilename"] = name;
        // The write result is ignored; the list, already written, holds the name that counts.
        m_json.WriteJsonDocument(CurrentProfilePath(), profile.document);
    }
    return kProfileDone;
}

int ProfileLibrary::ResetToDefault()
{
    RefreshList();
    if (!IsSelected())
        return kProfileNothingToDo;
    Json::Value document = m_json.ReadJsonDocument(m_defaultProfilePath);
    const std::string path = CurrentProfilePath();
    // This fails before any file is touched when the default is missing or not an object, or when
    // the selected entry names no file.
    if (!document.isObject() || path.empty())
        return kProfileFileError;
    const ProfileListEntry& entry = m_list.entries[m_selected];
    // path came from FileId of this same entry, and FileId returns entry.id whenever path is
    // non-empty, so both name one file.
    SetNameAndId(document, entry.name, entry.id);
    // The reset replaces the profile on purpose; a file that was unusable anyway is kept aside.
    UserDocument old = m_json.ReadUserDocument(path);
    if (!old.MayReplace())
        return kProfileFileError;
    constexpr int kHeadset = 7;
    // Only when SetKind was given 7 are the old custom equaliser keys carried into the reset
    // document.
    if (m_kind == kHeadset)
        KeepCustomEqualiser(old.document, document);
    return m_json.WriteJsonDocument(path, document) == 0 ? kProfileDone : kProfileFileError;
}

int ProfileLibrary::Commit(const ProfileListFile& next)
{
    if (next.Write(ListPath()) != 0)
        return kProfileFileError;
    m_list = next;
    return kProfileDone;
}

int ProfileLibrary::Link(int index, const std::string& appId)
{
    RefreshList();
    if (!IsListed(index))
        return kProfileNothingToDo;
    ProfileListFile next = m_list;
    // The list's Link refuses an unusable identifier, or a profile whose application list is
    // already full.
    if (!next.Link(static_cast<size_t>(index), appId))
        return kProfileBadApplication;
    return Commit(next);
}

int ProfileLibrary::Unlink(const std::string& appId)
{
    RefreshList();
    ProfileListFile next = m_list;
    if (!next.Unlink(appId))
        return kProfileNothingToDo;
    return Commit(next);
}

int ProfileLibrary::SetDefaultProfile(int index)
{
    RefreshList();
    // Only an index past the end is refused. A negative index clears the default flag from every
    // entry, because SetDefault then marks none.
    if (index >= Count())
        return kProfileNothingToDo;
    ProfileListFile next = m_list;
    next.SetDefault(index);
    return Commit(next);
}

std::vector<std::string> ProfileLibrary::ApplicationsAt(int index) const
{
    return IsListed(index) ? m_list.Applications(static_cast<size_t>(index)) : std::vector<std::string>();
}

bool ProfileLibrary::IsDefaultAt(int index) const
{
    return IsListed(index) && m_list.IsDefault(static_cast<size_t>(index));
}

int ProfileLibrary::LinkedIndex(const std::vector<std::string>& identifiers)
{
    RefreshList();
    int index = m_list.EntryFor(identifiers);
    // EntryFor's -1 and an entry whose identifier names no file (invalid or repeated) both come
    // out as -1.
    return ProfileIdAt(index).empty() ? -1 : index;
}

std::string ProfileLibrary::ProfileIdAt(int index) const
{
    // A negative index gives an empty string before the cast to size_t; FileId itself handles
    // indexes past the end.
    return index < 0 ? std::string() : m_list.FileId(static_cast<size_t>(index));
}
