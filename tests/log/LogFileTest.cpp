/*
 * Checks how log lines are written, using two entry points. WriteLogLine appends one timestamped
 * line to a given path at a given time. WriteLog finds the log under $XDG_DATA_HOME and stamps the
 * line itself. Each test works in its own TempFolder, and ScopedEnv points XDG_DATA_HOME somewhere
 * for that test only. The cases pin down the line format, when an oversized file is emptied, what
 * happens when the folder is missing, and how a symbolic link sitting at the log's path is moved
 * aside.
 */
#include "log/LogFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Builds a broken-down time without consulting any clock, so each expected line can be spelled out
// exactly. tm_year counts from 1900 and tm_mon from zero, so year 2000 and month 1 become 100 and
// 0. The value-initialisation leaves every other field, tm_isdst included, at zero.
std::tm At(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(LogFile, LineIsTimestampColonMessage)
{
    TempFolder dir;
    // Both calls append to the same file in call order. The message is copied byte for byte, runs
    // of spaces included, after a 19-character dash-separated timestamp and a colon.
    WriteLogLine(dir / "Vintor.log", "Open>pNoDeviceLinkLyout    true", At(2026, 12, 10, 9, 5, 3));
    WriteLogLine(dir / "Vintor.log", "Hid2_4GDeviceIsLink>0xAA    false", At(2026, 12, 10, 9, 5, 4));
    EXPECT_EQ(ReadFileBytes(dir / "Vintor.log"),
              "2026-12-10-09-05-03:Open>pNoDeviceLinkLyout    true\n"
              "2026-12-10-09-05-04:Hid2_4GDeviceIsLink>0xAA    false\n");
}

TEST(LogFile, SizeLimitEmptiesOnlyAFileLargerThanTheLimit)
{
    struct Case {
        size_t existing;
        bool emptied;
    };
    // 4194304 bytes is 4 MiB. A file of exactly that size is kept, while one byte more gets it
    // emptied. This shows the limit is tested against the size before the new line is added, since
    // 4194304 plus the new line would also be over 4 MiB.
    for (Case c : {Case{4194304, false}, Case{4194305, true}}) {
        TempFolder dir;
        WriteFileBytes(dir / "Vintor.log", std::string(c.existing, 'x'));
        WriteLogLine(dir / "Vintor.log", "m", At(2026, 1, 2, 3, 4, 5));
        auto size = std::filesystem::file_size(dir / "Vintor.log");
        std::string line = "2026-01-02-03-04-05:m\n";
        // The line is 19 + 1 + 2 = 22 bytes. A kept file therefore grows to 4194326 bytes, and an
        // emptied one holds only those 22.
        EXPECT_EQ(size, c.emptied ? line.size() : c.existing + line.size()) << c.existing;
    }
}

TEST(LogFile, MissingFolderIsNotCreatedAndStandardErrorSaysSo)
{
    TempFolder dir;
    // The data folder does not exist, so WriteLog has nowhere to open the file. It must report on
    // standard error rather than create directories, and the check that follows proves no folder
    // was made.
    ScopedEnv data("XDG_DATA_HOME", dir / "nowhere");
    testing::internal::CaptureStderr();
    WriteLog("ReadDeviceData>WM_USB_MAINMESS_DEVICE_IS_INITUI    1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unable to open log file\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST(LogFile, ALinkInItsPlaceIsKeptAsideNotWrittenThrough)
{
    TempFolder dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    std::filesystem::create_directories(dir / "data/QV742-CORE");
    WriteFileBytes(dir / "outside", "precious");
    // The log's path is a link to a file outside the folder. The assertions below show the link is
    // neither followed nor deleted: it is renamed within the folder, and a regular file takes its
    // place.
    std::filesystem::create_symlink(dir / "outside", dir / "data/QV742-CORE/Vintor.log");
    WriteLog("hello");
    EXPECT_EQ(ReadFileBytes(dir / "outside"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "data/QV742-CORE/Vintor.log"));
    EXPECT_EQ(ReadFileBytes(dir / "data/QV742-CORE/Vintor.log").substr(19), ":hello\n");
    int keptLinks = 0;
    // symlink_status examines the entry itself rather than its target, so only the kept-aside link
    // is counted, and exactly one such entry must exist.
    for (const auto& item : std::filesystem::directory_iterator(dir / "data/QV742-CORE"))
        keptLinks += std::filesystem::is_symlink(item.symlink_status()) && std::filesystem::read_symlink(item.path()) == dir / "outside";
    EXPECT_EQ(keptLinks, 1);

    // A link to another file of the folder is not written through either: log lines never land
    // in a profile list.
    std::filesystem::create_directories(dir / "data/QV742-CORE/keyboard");
    WriteFileBytes(dir / "data/QV742-CORE/keyboard/ProfileList.ini", "{}");
    std::filesystem::remove(dir / "data/QV742-CORE/Vintor.log");
    // The target is relative, so it resolves against the log's folder to the profile list. The
    // regular log file from the first half has to be removed first so that the link can be created
    // at that name.
    std::filesystem::create_symlink("keyboard/ProfileList.ini", dir / "data/QV742-CORE/Vintor.log");
    WriteLog("inside");
    EXPECT_EQ(ReadFileBytes(dir / "data/QV742-CORE/keyboard/ProfileList.ini"), "{}");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "data/QV742-CORE/Vintor.log"));
    EXPECT_EQ(ReadFileBytes(dir / "data/QV742-CORE/Vintor.log").substr(19), ":inside\n");
}

TEST(LogFile, WriteLogGoesToTheUserDataFolder)
{
    TempFolder dir;
    ScopedEnv data("XDG_DATA_HOME", dir.Path());
    // WriteLog does not create the program folder, so the test makes it before writing.
    std::filesystem::create_directory(dir / "QV742-CORE");
    WriteLog("hello");
    std::string text = ReadFileBytes(dir / "QV742-CORE/Vintor.log");
    // 20 is the 19-character timestamp plus the colon; 6 is "hello" plus the newline.
    ASSERT_EQ(text.size(), 20 + 6u);
    EXPECT_EQ(text.substr(19), ":hello\n");
}

} // namespace
