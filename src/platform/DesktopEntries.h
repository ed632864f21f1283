#pragma once

#include "platform/FocusWatcher.h"

#include <string>
#include <vector>

namespace platform {

// What an application's desktop entry (a ".desktop" file in a data folder's "applications")
// tells about it.
struct DesktopEntry {
    std::string id;          // the file's path below "applications", '/' as '-', without ".desktop"
    std::string name;        // Name
    std::string icon;        // Icon: a theme icon's name or a picture's absolute path; empty when unusable
    std::string program;     // the file name of the program Exec starts
    std::string windowClass; // StartupWMClass
};

// The desktop entries of the applications installed for the user, and the one a window's
// application belongs to, matched the way desktop shells match them.
class DesktopEntries {
public:
    // Reads the entries below the data folders (Folders::DataSearchFolders() when none are
    // given), most important first: an entry hides the entries of its id in later folders, and
    // a hidden entry ("Hidden=true") takes its id out. Only applications are kept.
    void Load();
    void Load(const std::vector<std::string>& dataFolders);
    // The entry of app's application: the one whose id is its app id; else whose StartupWMClass
    // is its class or instance; else whose id is its instance or ends in "." and its app id or
    // instance ("org.kde.dolphin" for "dolphin"); else whose program is its executable. Letter
    // case does not count. Null when none.
    const DesktopEntry* Match(const FocusedApplication& app) const;
    const std::vector<DesktopEntry>& Entries() const { return m_entries; }

    enum class Kind { Application, Hidden, Other };
    // What a desktop file's text describes; entry holds its fields when an application.
    static Kind Parse(const std::string& text, DesktopEntry& entry);

private:
    void LoadFolder(const std::string& folder, std::vector<std::string>& takenIds);

    std::vector<DesktopEntry> m_entries;
};

} // namespace platform
