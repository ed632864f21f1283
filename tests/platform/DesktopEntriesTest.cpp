// The names and icons of running applications: their desktop entries in the XDG data folders,
// matched as desktop shells match windows, and the icon files the entries name.

#include "platform/DesktopEntries.h"
#include "platform/IconLookup.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using platform::DesktopEntries;
using platform::FocusedApplication;
using platform::IconLookup;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Creates the parent folders first, so entries can go into nested applications folders such as the
// kde subfolder.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    testsupport::WriteFileBytes(path, text);
}

// Builds the smallest application entry: the main group, Type=Application and a Name, with any
// extra lines appended after it.
std::string Entry(const std::string& name, const std::string& more = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + more;
}

// Fills only the three fields that identify a window. The Match cases set one or more of them.
FocusedApplication App(const std::string& appId, const std::string& instance = "", const std::string& executable = "")
{
    FocusedApplication app;
    app.appId = appId;
    app.instance = instance;
    app.executable = executable;
    return app;
}

// Parse reads only the [Desktop Entry] group, so the later action group's Name and Icon are
// ignored. Name[de] does not replace Name, spaces around "=" are allowed, and \s becomes a space.
// From Exec it keeps the base name of the program after env and its VAR=value settings, with
// quotes removed: "/opt/edit/bin/edit-bin" becomes "edit-bin".
TEST(DesktopEntries, ReadsTheMainGroupOfApplicationsOnly)
{
    platform::DesktopEntry entry;
    EXPECT_EQ(DesktopEntries::Parse("# c\n[Desktop Entry]\nType = Application\nName=Text\\sEditor\nName[de]=Editor\n"
                                    "Icon=org.example.Edit\nExec=env LANG=C \"/opt/edit/bin/edit-bin\" %U\n"
                                    "StartupWMClass=Edit\n[Desktop Action New]\nName=New window\nIcon=other\n",
                                    entry),
              DesktopEntries::Kind::Application);
    EXPECT_EQ(entry.name, "Text Editor");
    EXPECT_EQ(entry.icon, "org.example.Edit");
    EXPECT_EQ(entry.program, "edit-bin");
    EXPECT_EQ(entry.windowClass, "Edit");

    struct Case {
        const char* text;
        DesktopEntries::Kind kind;
        const char* icon;
    };
    // A Link entry is Other but still reads its icon. A line outside any group gives Other, and
    // Hidden=true gives Hidden. An icon containing ".." or an escaped newline is dropped to empty.
    // An absolute icon path with a space is kept as written.
    for (const Case& c : {Case {"[Desktop Entry]\nType=Link\nIcon=a\n", DesktopEntries::Kind::Other, "a"},
                          Case {"Type=Application\n", DesktopEntries::Kind::Other, ""},
                          Case {"[Desktop Entry]\nType=Application\nHidden=true\n", DesktopEntries::Kind::Hidden, ""},
                          Case {"[Desktop Entry]\nType=Application\nIcon=../../etc/x\n", DesktopEntries::Kind::Application, ""},
                          Case {"[Desktop Entry]\nType=Application\nIcon=/opt/a b/icon.png\n",
                                DesktopEntries::Kind::Application, "/opt/a b/icon.png"},
                          Case {"[Desktop Entry]\nType=Application\nIcon=a\\nb\n", DesktopEntries::Kind::Application, ""}}) {
        platform::DesktopEntry parsed;
        EXPECT_EQ(DesktopEntries::Parse(c.text, parsed), c.kind) << c.text;
        EXPECT_EQ(parsed.icon, c.icon) << c.text;
    }
}

// Loads two folders plus one that does not exist. Four entries remain: the user's Player replaces
// the system one, the user's hidden removed.desktop hides the system one, and readme.txt is
// skipped because it lacks the .desktop suffix.
TEST(DesktopEntries, MatchWindowsAsDesktopShellsDoAndEarlierFoldersWin)
{
    TempFolder dir;
    Write(dir / "user/applications/org.example.Player.desktop", Entry("My Player", "Exec=player\n"));
    Write(dir / "user/applications/removed.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
    Write(dir / "system/applications/org.example.Player.desktop", Entry("Player"));
    Write(dir / "system/applications/removed.desktop", Entry("Removed"));
    Write(dir / "system/applications/kde/org.kde.dolphin.desktop", Entry("Dolphin"));
    Write(dir / "system/applications/steam_app_42.desktop", Entry("Game", "StartupWMClass=steam_app_42\n"));
    Write(dir / "system/applications/editor.desktop", Entry("Editor", "Exec=/usr/bin/edit-bin %F\n"));
    Write(dir / "system/applications/readme.txt", Entry("Not an entry"));
    DesktopEntries entries;
    entries.Load({dir / "user", dir / "system", dir / "missing"});
    EXPECT_EQ(entries.Entries().size(), 4u) << "hidden, overridden and other files left out";

    struct Case {
        FocusedApplication app;
        const char* name; // null: no entry
    };
    // The lowercase "org.example.player" finds org.example.Player, so the id is compared without
    // case. The instance finds the entry through StartupWMClass, "dolphin" finds the id ending in
    // ".dolphin", and with no app id the executable finds the entry through Exec. A hidden id and
    // a partial prefix find nothing.
    for (const Case& c : {Case {App("org.example.player"), "My Player"}, Case {App("Steam", "steam_app_42"), "Game"},
                          Case {App("dolphin"), "Dolphin"}, Case {App("", "", "edit-bin"), "Editor"},
                          Case {App("removed"), nullptr}, Case {App("kde-org.kde"), nullptr},
                          Case {App("Unknown", "unknown", "unknown-bin"), nullptr}}) {
        const platform::DesktopEntry* entry = entries.Match(c.app);
        ASSERT_EQ(entry != nullptr, c.name != nullptr) << c.app.appId << c.app.instance << c.app.executable;
        if (entry)
            EXPECT_EQ(entry->name, c.name);
    }
    // The subfolder is joined to the file name with a dash, so the full id "kde-org.kde.dolphin"
    // also matches.
    EXPECT_EQ(entries.Match(App("kde-org.kde.dolphin"))->name, "Dolphin") << "a subfolder is part of the id";
}

// A FIFO named like an entry would block a plain open and read, and the other file is padded past
// 100 KiB. Load must skip both and return without hanging, leaving only good.desktop.
TEST(DesktopEntries, UnreadableEntriesAreSkippedWithoutBlocking)
{
    TempFolder dir;
    Write(dir / "applications/good.desktop", Entry("Good"));
    ASSERT_EQ(::mkfifo((dir / "applications/pipe.desktop").c_str(), 0600), 0);
    Write(dir / "applications/huge.desktop", Entry("Huge", std::string(100 * 1024, '#') + "\n"));
    DesktopEntries entries;
    entries.Load({dir.Path()});
    ASSERT_EQ(entries.Entries().size(), 1u);
    EXPECT_EQ(entries.Entries()[0].name, "Good");
}

// Points HOME, XDG_DATA_HOME and XDG_DATA_DIRS into the temporary folder, so Find sees only the
// files Put creates. Members are built in declaration order, so dir exists before the ScopedEnv
// members use its path, and the variables are restored before the folder goes.
class IconLookupTest : public testing::Test {
protected:
    IconLookupTest() : home("HOME", dir / "home"), data("XDG_DATA_HOME", dir / "user"),
                       dirs("XDG_DATA_DIRS", dir / "system")
    {
    }

    // Writes a placeholder file under the test folder and returns its full path, which is the
    // value Find should return.
    std::string Put(const std::string& path)
    {
        Write(dir / path, "picture");
        return dir / path;
    }

    TempFolder dir;
    ScopedEnv home;
    ScopedEnv data;
    ScopedEnv dirs;
};

// Each Put adds a better candidate, and the next Find must move to it. Only 16x16 gives the
// smaller picture. Adding 256x256 wins, because larger beats smaller. Scalable then beats both.
// The exact 32x32 in the user folder wins, even when the name carries ".png". A named theme beats
// hicolor. A theme name with a path falls back to hicolor. The theme under ~/.icons beats the one
// in the data folders.
TEST_F(IconLookupTest, ThemeFirstThenHicolorNearestSizeThenPixmaps)
{
    const std::string small = Put("system/icons/hicolor/16x16/apps/app.png");
    EXPECT_EQ(IconLookup::Find("app", "", 32), small) << "a smaller picture when there is nothing else";
    const std::string large = Put("system/icons/hicolor/256x256/apps/app.png");
    EXPECT_EQ(IconLookup::Find("app", "", 32), large) << "a larger picture before a smaller one";
    const std::string scalable = Put("system/icons/hicolor/scalable/apps/app.svg");
    EXPECT_EQ(IconLookup::Find("app", "", 32), scalable);
    const std::string exact = Put("user/icons/hicolor/32x32/apps/app.png");
    EXPECT_EQ(IconLookup::Find("app.png", "", 32), exact) << "the size itself, in any data folder";
    const std::string themed = Put("system/icons/Papirus/apps/48/app.svg");
    EXPECT_EQ(IconLookup::Find("app", "Papirus", 32), themed) << "the desktop's theme before hicolor";
    EXPECT_EQ(IconLookup::Find("app", "../hicolor", 32), exact) << "a theme name is no path";
    const std::string home = Put("home/.icons/Papirus/32x32/apps/app.png");
    EXPECT_EQ(IconLookup::Find("app", "Papirus", 32), home);

    // A name found in no theme falls back to the pixmaps folder, where an .xpm file counts.
    const std::string pixmap = Put("system/pixmaps/old.xpm");
    EXPECT_EQ(IconLookup::Find("old", "Papirus", 32), pixmap);
    EXPECT_EQ(IconLookup::Find(pixmap, "", 32), pixmap) << "an absolute path is the file itself";
    fs::create_directories(dir / "system/pixmaps/folder.png");
    // Each of these gives "": an unknown name, a relative path with a slash, an absolute path to a
    // missing file, a folder with an image suffix, and an empty name.
    for (const std::string missing : {std::string("nothing"), std::string("pixmaps/old"), dir / "system/none.png",
                                      dir / "system/pixmaps/folder.png", std::string()})
        EXPECT_EQ(IconLookup::Find(missing, "", 32), "") << missing;
}

} // namespace
