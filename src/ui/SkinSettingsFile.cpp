/*
 * Stores the chosen skin, a colour or an image, in an INI-style text file under one section, as
 * FLAGS (0 default image, 1 own image, 2 colour) with COLOR or IMAGE beside it. Every lookup reads
 * the file again through a bounded read that refuses links; writes read it, edit the lines in
 * place and replace the whole file atomically. Section and key names match without regard to case.
 */
#include "ui/SkinSettingsFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/Folders.h"
#include "toolkit/UIParse.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// A settings file larger than this is not ours.
constexpr long kMaxBytes = 64 * 1024;

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r");
    // Trimming '\r' makes files with CRLF endings read like LF ones.
    return text.substr(first, last - first + 1);
}

// "[NAME]" gives NAME; anything else gives nothing.
std::optional<std::string> SectionOf(const std::string& line)
{
    std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return std::nullopt;
    return Trim(trimmed.substr(1, trimmed.size() - 2));
}

bool SplitKeyValue(const std::string& line, std::string& key, std::string& value)
{
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    // Lines whose key starts with ';' or '#' are treated as comments and never match.
    return !key.empty() && key.front() != ';' && key.front() != '#';
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string ColourText(uint32_t argb)
{
    char text[10];
    // '#', eight hex digits and the terminator fill the ten bytes: 0xFF102030 gives "#FF102030".
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(argb));
    return text;
}

std::optional<uint32_t> ParseColour(const std::string& text)
{
    // Only the exact form ColourText writes is accepted: '#' followed by eight characters, all of
    // which strtoul must consume.
    if (text.size() != 9 || text[0] != '#')
        return std::nullopt;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (!end || *end != '\0')
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace

SkinSettingsFile::SkinSettingsFile(std::string path) : m_path(std::move(path)) {}

std::string SkinSettingsFile::DefaultPath()
{
    return platform::Folders::UserDataFolder() + "/main.ini";
}

std::optional<std::string> SkinSettingsFile::ReadText() const
{
    std::string text;
    using platform::FileAccess;
    if (FileAccess::ReadWhole(m_path, kMaxBytes, FileAccess::Links::Refused, text) == FileAccess::ReadStatus::Unreadable)
        return std::nullopt;
    return text;
}

std::optional<std::string> SkinSettingsFile::Value(const std::string& section, const std::string& key) const
{
    std::optional<std::string> text = ReadText();
    if (!text)
        return std::nullopt;
    std::string current;
    std::optional<std::string> found;
    // Keys before any header belong to the section named ""; a key repeated in the section is read
    // from its last line.
    for (const std::string& line : Lines(*text)) {
        std::string name, value;
        if (std::optional<std::string> header = SectionOf(line))
            current = *header;
        else if (EqualsNoCase(current, section) && SplitKeyValue(line, name, value) && EqualsNoCase(name, key))
            found = value;
    }
    return found;
}

std::optional<SkinChangedParam> SkinSettingsFile::Read() const
{
    std::optional<std::string> flags = Value(kSection, "FLAGS");
    if (!flags)
        return std::nullopt;
    SkinChangedParam choice;
    // Any FLAGS value other than 0, 1 or 2, or a colour or image that is missing or malformed,
    // gives no choice at all.
    if (*flags == "2") {
        std::optional<std::string> colourText = Value(kSection, "COLOR");
        std::optional<uint32_t> colour = colourText ? ParseColour(*colourText) : std::nullopt;
        if (!colour)
            return std::nullopt;
        choice.isColour = true;
        choice.colour = *colour;
        return choice;
    }
    if (*flags == "0") {
        choice.image = kDefaultImage;
        return choice;
    }
    std::optional<std::string> image = Value(kSection, "IMAGE");
    if (*flags != "1" || !image || image->empty())
        return std::nullopt;
    choice.image = *image;
    return choice;
}

bool SkinSettingsFile::Write(const SkinChangedParam& choice) const
{
    if (choice.isColour)
        return SetValues(kSection, {{"FLAGS", "2"}, {"COLOR", ColourText(choice.colour)}});
    // The default image is always written as FLAGS 0, so Read returns kDefaultImage for it without
    // consulting IMAGE.
    if (choice.image == kDefaultImage)
        return WriteDefault();
    return SetValues(kSection, {{"FLAGS", "1"}, {"IMAGE", choice.image}});
}

bool SkinSettingsFile::WriteDefault() const
{
    return SetValues(kSection, {{"FLAGS", "0"}, {"IMAGE", kDefaultImage}});
}

bool SkinSettingsFile::SetValues(const std::string& section,
                                 const std::initializer_list<std::pair<std::string, std::string>>& values) const
{
    std::optional<std::string> text = ReadText();
    // Not a settings file of ours (too large, a pipe, a link): kept aside whole rather than cut.
    if (!text && platform::AtomicFile::KeepAside(m_path).empty())
        return false;
    std::vector<std::string> lines = Lines(text.value_or(std::string()));
    std::vector<bool> written(values.size(), false);
    std::string current;
    int sectionEnd = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string key, value;
        if (std::optional<std::string> header = SectionOf(lines[i])) {
            current = *header;
            continue;
        }
        if (!EqualsNoCase(current, section))
            continue;
        // Records the last line seen in the section, blank and comment lines included, so missing
        // keys go right after its content and before the next header.
        sectionEnd = static_cast<int>(i);
        if (!SplitKeyValue(lines[i], key, value))
            continue;
        size_t index = 0;
        for (const auto& [name, newValue] : values) {
            if (EqualsNoCase(key, name)) {
                // Every matching line is rewritten, duplicates included, using the key spelling
                // given in values.
                lines[i] = name + "=" + newValue;
                written[index] = true;
            }
            ++index;
        }
    }
    std::vector<std::string> missing;
    size_t index = 0;
    for (const auto& [name, newValue] : values) {
        if (!written[index++])
            missing.push_back(name + "=" + newValue);
    }
    if (!missing.empty()) {
        if (sectionEnd < 0) {
            // Look for an empty section header to append under.
            for (size_t i = 0; i < lines.size(); ++i) {
                if (std::optional<std::string> header = SectionOf(lines[i]); header && EqualsNoCase(*header, section))
                    sectionEnd = static_cast<int>(i);
            }
        }
        if (sectionEnd < 0) {
            lines.push_back("[" + section + "]");
            sectionEnd = static_cast<int>(lines.size()) - 1;
        }
        // For lines [S], FLAGS=1, IMAGE=a.png, a blank line and [T], with values FLAGS=2 and
        // COLOR=#FF102030, FLAGS is replaced in place, IMAGE stays, sectionEnd is the blank line
        // at 3, and COLOR goes in at 4, before [T].
        lines.insert(lines.begin() + sectionEnd + 1, missing.begin(), missing.end());
    }
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    // The folder is created first so the write does not fail for a missing user data folder.
    platform::Folders::EnsureUserDataFolder();
    return platform::AtomicFile::WriteWhole(m_path, out);
}
