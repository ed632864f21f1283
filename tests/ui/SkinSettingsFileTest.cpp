/*
 * Tests SkinSettingsFile's reading of a [SKINIMAGE] section into an optional SkinChangedParam, its
 * rewriting of only that section's keys, and its handling of paths that are not plain settings
 * files. Each test writes raw bytes into a fresh TempFolder, builds a SkinSettingsFile on the
 * path, calls Read, Write, WriteDefault or Value, and compares the result or the file's bytes.
 */
#include "ui/SkinSettingsFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

TEST(SkinSettingsFile, ReadsOnlyCompleteChoices)
{
    testsupport::TempFolder dir;
    // Each row pairs file text with the expected outcome; isColour, image and colour are checked
    // only when found is true.
    const struct {
        const char* text;
        bool found;
        bool isColour;
        const char* image;
        uint32_t colour;
    } cases[] = {
        {"[SKINIMAGE]\nFLAGS=1\nIMAGE=skin/bg_ember.svg\n", true, false, "skin/bg_ember.svg", 0},
        {"[SKINIMAGE]\r\nFLAGS = 1\r\nIMAGE = skin/bg_ember.svg\r\n", true, false, "skin/bg_ember.svg", 0},
        {"[SKINIMAGE]\nFLAGS=0\n", true, false, "common/background.png", 0},
        {"[SKINIMAGE]\nFLAGS=2\nCOLOR=#FF201417\n", true, true, "", 0xFF201417},
        {"[SKINIMAGE]\nFLAGS=2\nCOLOR=red\n", false, false, "", 0},
        {"[SKINIMAGE]\nFLAGS=7\nIMAGE=x.png\n", false, false, "", 0},
        {"[SKINIMAGE]\nFLAGS=1\n", false, false, "", 0},
        {"[OTHER]\nFLAGS=1\nIMAGE=x.png\n", false, false, "", 0},
        {"\x01\x02garbage", false, false, "", 0},
    };
    for (const auto& c : cases) {
        testsupport::WriteFileBytes(dir / "main.ini", c.text);
        std::optional<SkinChangedParam> choice = SkinSettingsFile(dir / "main.ini").Read();
        // ASSERT ends the test on a wrong presence, so the field checks below never run on a row
        // whose presence mismatched.
        ASSERT_EQ(choice.has_value(), c.found) << c.text;
        if (!choice)
            continue;
        EXPECT_EQ(choice->isColour, c.isColour) << c.text;
        EXPECT_EQ(choice->image, c.image) << c.text;
        EXPECT_EQ(choice->colour, c.colour) << c.text;
    }
    EXPECT_FALSE(SkinSettingsFile(dir / "missing.ini").Read());
}

TEST(SkinSettingsFile, RewritesChangeOnlyItsOwnKeys)
{
    testsupport::TempFolder dir;
    // The comment, the other sections and the unknown EXTRA key surround SKINIMAGE to show that
    // Write keeps them in place.
    testsupport::WriteFileBytes(dir / "main.ini", "; kept\n[WINDOW]\nX=4\n[SKINIMAGE]\nFLAGS=1\nIMAGE=a.png\nEXTRA=yes\n[TAIL]\nY=5\n");
    SkinSettingsFile file(dir / "main.ini");
    SkinChangedParam colour;
    colour.isColour = true;
    colour.colour = 0xFF101820;
    ASSERT_TRUE(file.Write(colour));
    // FLAGS becomes 2 in place, IMAGE stays, and COLOR is added at the end of SKINIMAGE, before
    // [TAIL].
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "main.ini"),
              "; kept\n[WINDOW]\nX=4\n[SKINIMAGE]\nFLAGS=2\nIMAGE=a.png\nEXTRA=yes\nCOLOR=#FF101820\n[TAIL]\nY=5\n");
    ASSERT_TRUE(file.WriteDefault());
    EXPECT_EQ(*file.Value("SKINIMAGE", "FLAGS"), "0");
    EXPECT_EQ(*file.Value("SKINIMAGE", "IMAGE"), "common/background.png");
    EXPECT_EQ(*file.Value("TAIL", "Y"), "5");

    // With no file present, WriteDefault creates one holding only the section.
    ASSERT_TRUE(SkinSettingsFile(dir / "fresh.ini").WriteDefault());
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "fresh.ini"), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");
}

TEST(SkinSettingsFile, WhatIsNoSettingsFileIsNeitherWaitedOnNorWrittenThrough)
{
    namespace fs = std::filesystem;
    testsupport::TempFolder dir;
    const std::string path = dir / "main.ini";
    testsupport::WriteFileBytes(dir / "other.ini", "[SKINIMAGE]\nFLAGS=0\n");
    const struct {
        const char* label;
        std::function<void()> make;
    } cases[] = {
        {"pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"link to another file", [&] { fs::create_symlink(dir / "other.ini", path); }},
        {"oversized", [&] { testsupport::WriteFileBytes(path, "[SKINIMAGE]\nFLAGS=0\n" + std::string(70000, ';')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clearing everything but other.ini keeps the damaged-copy count per case.
        for (const auto& item : fs::directory_iterator(dir.Path()))
            if (item.path().filename() != "other.ini")
                fs::remove(item.path());
        c.make();
        SkinSettingsFile file(path);
        EXPECT_FALSE(file.Read()) << "read at once, without waiting for a writer";
        ASSERT_TRUE(file.WriteDefault());
        // symlink_status does not follow links, so a surviving symlink fails this check.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(testsupport::ReadFileBytes(path), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");
        // An unchanged other.ini shows the write did not go through the link.
        EXPECT_EQ(testsupport::ReadFileBytes(dir / "other.ini"), "[SKINIMAGE]\nFLAGS=0\n");
        int keptAside = 0;
        for (const auto& item : fs::directory_iterator(dir.Path()))
            keptAside += item.path().filename().string().rfind("main.ini.damaged-", 0) == 0;
        EXPECT_EQ(keptAside, 1);
    }
}

} // namespace
