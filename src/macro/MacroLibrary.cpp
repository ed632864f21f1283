/*
 * Keeps a device's macro index and its per-macro files in step on disk. Every change builds a copy
 * of the loaded index, writes it, and only then replaces m_config, so memory still matches disk
 * after a failed write. New macros write their file before the index names them, and deletions
 * remove the file after; LoadMacroList must run first so the positions callers pass refer to the
 * current index.
 */
#include "macro/MacroLibrary.h"

#include "macro/MacroFile.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "profile/FilePaths.h"
#include "profile/NameRules.h"
#include "profile/StringUtils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// A rebuilt index takes at most this many macro files of the folder.
constexpr size_t kMaxRebuiltEntries = 256;

} // namespace

// Results without a message of their own, such as kMacroDone, kMacroNameBlank and kMacroNoMacro,
// fall to the empty key.
const char* MacroResultMessageKey(int result)
{
    switch (result) {
    case kMacroListFull: return "message_text_33";
    case kMacroNotAMacro: return "message_text_39";
    case kMacroNameTaken: return "message_text_5";
    case kMacroFileError: return "message_text_38";
    case kMacroEventsDropped: return "message_text_26_1";
    case kMacroProgramFiles: return "message_text_51";
    default: return "";
    }
}

std::string MacroLibrary::ConfigPath() const
{
    return m_folder + "/macro.config";
}

std::string MacroLibrary::FilePath(const std::string& guid) const
{
    return m_folder + "/" + guid + ".mac";
}

int MacroLibrary::LoadMacroList()
{
    // Without a folder every file name would land in the root folder.
    if (m_folder.empty())
        m_config.entries.clear();
    else if (!m_config.Read(ConfigPath())) {
        // A fresh MacroConfigFile starts with mayWrite true; carrying the flag over keeps Write
        // refusing when the unusable index could not be kept aside.
        const bool mayWrite = m_config.mayWrite;
        m_config = ConfigFromMacroFiles();
        m_config.mayWrite = mayWrite;
    }
    return static_cast<int>(m_config.entries.size());
}

MacroConfigFile MacroLibrary::ConfigFromMacroFiles() const
{
    // Macros are only ever appended, so the oldest-first order is the lost index's own order.
    MacroConfigFile config;
    // Each macro file the folder yields becomes an appended entry, with kMaxRebuiltEntries passed
    // along as the cap.
    for (const auto& file : FilePaths::IdentifiedFiles(m_folder, ".mac", MacroFile::IsMacroDocument, "MacroName",
                                                       "macro_", kMaxRebuiltEntries))
        config.Append(file.name, file.id);
    return config;
}

std::vector<std::string> MacroLibrary::MacroNames() const
{
    std::vector<std::string> names;
    for (const MacroEntry& entry : m_config.entries)
        names.push_back(entry.name);
    return names;
}

std::string MacroLibrary::MacroFilePath(int index) const
{
    // A Guid that cannot name a file of the folder is refused here, where it would.
    std::string guid = index < 0 ? std::string() : m_config.FileGuid(static_cast<size_t>(index));
    return guid.empty() ? std::string() : FilePath(guid);
}

std::vector<MacroEvent> MacroLibrary::LoadMacro(int index) const
{
    std::string path = MacroFilePath(index);
    JsonFieldReader fields;
    return path.empty() ? std::vector<MacroEvent>() : MacroFile::ReadEvents(path, fields);
}

int MacroLibrary::SaveMacro(int index, const std::vector<MacroEvent>& events)
{
    std::string path = MacroFilePath(index);
    if (path.empty())
        return kMacroNoMacro;
    // For 75 steps, dropped is true and kept holds steps 1 to 60; for 60 or fewer every step is
    // kept.
    bool dropped = events.size() > kMaxSavedEvents;
    std::vector<MacroEvent> kept(events.begin(), events.begin() + std::min(events.size(), kMaxSavedEvents));
    Json::Value document = MacroFile::Document(m_config.entries[index].name, m_config.entries[index].guid, kept);
    // A macro file that cannot be read as it stands is kept aside before the save replaces it;
    // so is a whole one whose steps past the 60th this save leaves out.
    const UserDocument old = m_json.ReadUserDocument(path, MacroFile::IsMacroDocument);
    // Order matters: an unreplaceable old file stops the save; when steps are dropped and the old
    // file is usable, it is kept aside first and an empty KeepAside result stops the save; only
    // then is the new document written.
    if (!old.MayReplace() || (dropped && old.IsUsable() && platform::AtomicFile::KeepAside(path).empty()) ||
        m_json.WriteJsonDocument(path, document) != 0)
        return kMacroFileError;
    return dropped ? kMacroEventsDropped : kMacroDone;
}

std::string MacroLibrary::NewGuid() const
{
    // Tries new ids until one is neither named by the index nor already a file in the folder, so
    // an orphaned file is never overwritten.
    for (;;) {
        std::string guid = m_json.MakeProfileId();
        if (!m_config.HasGuid(guid) && !platform::Folders::FileExists(FilePath(guid)))
            return guid;
    }
}

int MacroLibrary::AddMacro(const std::string& name, const std::vector<MacroEvent>* events)
{
    if (m_folder.empty())
        return kMacroFileError;
    std::string guid = NewGuid();
    // With events, the macro file is written before the index; NewMacro passes none, leaving the
    // file to the first save.
    if (events && m_json.WriteJsonDocument(FilePath(guid), MacroFile::Document(name, guid, *events)) != 0)
        return kMacroFileError;
    MacroConfigFile next = m_config;
    next.Append(name, guid);
    // The new index failed to write, so the file just written is removed, errors ignored, and
    // m_config keeps the old list.
    if (next.Write(ConfigPath()) != 0) {
        std::error_code error;
        std::filesystem::remove(FilePath(guid), error);
        return kMacroFileError;
    }
    m_config = next;
    return kMacroDone;
}

int MacroLibrary::NewMacro(std::string& name)
{
    // Reloads so the limit and the taken names reflect the index on disk.
    LoadMacroList();
    if (m_config.entries.size() >= kMaxMacros)
        return kMacroListFull;
    std::vector<std::string> names = MacroNames();
    int n = 1;
    // Finds the smallest free suffix: with macro_1 and macro_3 taken, n stops at 2.
    while (NameRules::IsTaken("macro_" + std::to_string(n), names))
        ++n;
    std::string candidate = "macro_" + std::to_string(n);
    int result = AddMacro(candidate, nullptr);
    if (result == kMacroDone)
        name = candidate;
    return result;
}

int MacroLibrary::ImportMacro(const std::string& path, std::string& name)
{
    // The size check comes before parsing, so files over kMaxImportBytes are never read.
    if (!FilePaths::IsFileOfAtMost(path, kMaxImportBytes))
        return kMacroNotAMacro;
    Json::Value document = m_json.ReadJsonDocument(path);
    if (!MacroFile::IsMacroDocument(document))
        return kMacroNotAMacro;
    LoadMacroList();
    if (m_config.entries.size() >= kMaxMacros)
        return kMacroListFull;
    JsonFieldReader fields;
    std::vector<MacroEvent> events = MacroFile::EventsOf(document, fields);
    const std::string candidate =
        NameRules::NameFromText(JsonFile::BaseFileName(path), MacroNames(), NameRules::kMacroNames, "macro");
    int result = AddMacro(candidate, &events);
    if (result == kMacroDone)
        name = candidate;
    return result;
}

int MacroLibrary::ExportMacro(int index, const std::string& path) const
{
    if (!IsMacro(index) || path.empty())
        return kMacroNoMacro;
    if (FilePaths::IsAmongProgramFiles(path))
        return kMacroProgramFiles;
    const MacroEntry& entry = m_config.entries[index];
    // A macro never saved loads no steps, so its export holds an empty step list.
    Json::Value document = MacroFile::Document(entry.name, entry.guid, LoadMacro(index));
    return m_json.WriteJsonDocument(path, document) == 0 ? kMacroDone : kMacroFileError;
}

int MacroLibrary::DeleteMacro(int index)
{
    if (!IsMacro(index))
        return kMacroNoMacro;
    // The path and Guid are taken before the erase shifts later entries down one position.
    std::string path = MacroFilePath(index);
    const std::string guid = m_config.entries[index].guid;
    MacroConfigFile next = m_config;
    next.entries.erase(next.entries.begin() + index);
    if (next.Write(ConfigPath()) != 0)
        return kMacroFileError;
    m_config = next;
    // A file that another entry still names stays.
    if (!path.empty() && !next.HasGuid(guid)) {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    return kMacroDone;
}

int MacroLibrary::RenameMacro(int index, const std::string& name)
{
    if (!IsMacro(index))
        return kMacroNoMacro;
    if (IsBlankName(name))
        return kMacroNameBlank;
    // All names are checked, the macro's own included, so renaming to its current name returns
    // kMacroNameTaken.
    if (NameRules::IsTaken(name, MacroNames()))
        return kMacroNameTaken;
    MacroConfigFile next = m_config;
    next.SetName(static_cast<size_t>(index), name);
    if (next.Write(ConfigPath()) != 0)
        return kMacroFileError;
    m_config = next;
    return kMacroDone;
}
