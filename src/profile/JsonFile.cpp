/*
 * Reads the program's JSON files whole and writes them back atomically in JsonCpp's styled form,
 * with non-ASCII text turned back into UTF-8. It also issues the time-stamp identifiers. Every
 * read goes through ReadText, which caps the size and cuts at the first zero byte, and ParseJson
 * turns the text into a document where null means failure. User files also get a shape check, and
 * AtomicFile keeps them aside when they are unusable. Writes are refused for an empty path or one
 * inside the program folder. MakeProfileId keeps a process-wide mutex and last-issued time, so its
 * identifiers only increase.
 */
#include "profile/JsonFile.h"

#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/FileAccess.h"
#include "platform/Folders.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace {

using platform::FileAccess;

// The file's bytes up to the first zero byte, and what the read found.
FileAccess::ReadStatus ReadText(const std::string& path, long maxBytes, FileAccess::Links links, std::string& text)
{
    // The status is logged and returned unchanged; each caller decides what a refused or short
    // read means.
    FileAccess::ReadStatus status = FileAccess::ReadWhole(path, maxBytes, links, text);
    platform::DebugOutput("readjsonFile status: " + std::to_string(static_cast<int>(status)) + " " + path);
    // Cutting at the first zero byte keeps embedded NULs away from the parser: "{}" followed by a
    // zero byte and junk becomes "{}".
    text.resize(std::strlen(text.c_str()));
    return status;
}

unsigned HexValue(char c)
{
    // Only called after isxdigit accepted c; OR-ing 0x20 lowercases 'A' to 'F', so 'B' gives 11
    // like 'b'.
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// The code unit of "\uXXXX" starting at text[at], or -1 when there is none.
long EscapedUnit(const std::string& text, size_t at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    unsigned unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return -1;
        unit = unit << 4 | HexValue(text[i]);
    }
    return unit;
}

void AppendUtf8(std::string& out, unsigned long code)
{
    // Callers pass only code points of 0x80 and above, so no one-byte form is needed; 0xE9 becomes
    // C3 A9 and 0x20AC becomes E2 82 AC.
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
}

// The styled writer escapes every character past ASCII; such escapes (and only those) become
// UTF-8 again. Outside strings the writer emits no backslash, so every backslash starts an escape.
std::string UnescapeNonAscii(const std::string& styled)
{
    std::string out;
    out.reserve(styled.size());
    for (size_t i = 0; i < styled.size();) {
        if (styled[i] != '\\') {
            out += styled[i++];
            continue;
        }
        long unit = EscapedUnit(styled, i);
        if (unit < 0x80) {
            out.append(styled, i, 2); // another escape, or a control character: kept as written
            i += 2;
            continue;
        }
        unsigned long code = static_cast<unsigned long>(unit);
        size_t length = 6;
        long low = EscapedUnit(styled, i + 6);
        if (unit >= 0xD800 && unit < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + static_cast<unsigned long>(low - 0xDC00);
            length = 12;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            out.append(styled, i, 6); // a lone surrogate has no UTF-8 form
            i += 6;
            continue;
        }
        AppendUtf8(out, code);
        i += length;
    }
    return out;
}

} // namespace

std::string JsonFile::readjsonFile(const std::string& path) const
{
    std::string text;
    // Every failure status is reduced to empty text; unlike InspectUserDocument, this read does
    // not refuse links outright.
    ReadText(path, kMaxFileSize, FileAccess::Links::FollowOutsideUserFolders, text);
    return text;
}

UserDocument JsonFile::InspectUserDocument(const std::string& path, const ShapeCheck& accept, long maxBytes) const
{
    UserDocument result;
    std::string text;
    // Links are refused here, so a link in the file's place ends as a non-Read status and the file
    // counts as unusable.
    FileAccess::ReadStatus status = ReadText(path, maxBytes, FileAccess::Links::Refused, text);
    if (status == FileAccess::ReadStatus::Missing)
        return result;
    // The document is filled whatever the status, but usability also needs a complete read, a
    // non-null parse and accept's approval.
    result.document = text.empty() ? Json::Value() : ParseJson(text);
    bool usable = status == FileAccess::ReadStatus::Read && !result.document.isNull() && accept(result.document);
    result.state = usable ? UserFileState::Usable : UserFileState::Unusable;
    return result;
}

UserDocument JsonFile::ReadUserDocument(const std::string& path, const ShapeCheck& accept, long maxBytes) const
{
    UserDocument result = InspectUserDocument(path, accept, maxBytes);
    if (result.state == UserFileState::Unusable) {
        // KeepAside returns where the bytes went, or empty when it failed; MayReplace then stays
        // false.
        result.keptAside = platform::AtomicFile::KeepAside(path);
        platform::DebugOutput("unusable file " + path + " kept as " + result.keptAside);
    }
    return result;
}

Json::Value JsonFile::ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    // Past this depth the reader throws instead of recursing further; the catch below turns that
    // into null.
    builder["stackLimit"] = kMaxNesting;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        // Any syntax error returns null, so a file holding only "null" cannot be told apart from a
        // broken one.
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return Json::Value();
    } catch (const std::exception&) {
        return Json::Value(); // nesting past the stack limit
    }
    return root;
}

Json::Value JsonFile::ReadJsonDocument(const std::string& path) const
{
    std::string text = readjsonFile(path);
    // Empty covers a missing, refused or zero-length file alike; only the path is logged.
    if (text.empty()) {
        platform::DebugOutput(path);
        return Json::Value();
    }
    return ParseJson(text);
}

std::string JsonFile::StyledText(const Json::Value& value)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The files' form since their first version; StreamWriterBuilder indents and breaks differently.
    Json::StyledWriter writer;
    return UnescapeNonAscii(writer.write(value));
#pragma GCC diagnostic pop
}

bool JsonFile::IsInProgramFolder(const std::string& path)
{
    std::error_code error;
    auto program = std::filesystem::weakly_canonical(platform::Folders::ProgramFolder(), error);
    // Without a resolvable program folder, no path counts as inside it.
    if (error || program.empty())
        return false;
    auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error).parent_path(), error);
    // True only when every component of the program folder prefixes the target's folder, compared
    // whole: with program /opt/app, /opt/app/data/x.json matches but /opt/application/x.json does
    // not.
    auto [end, unused] = std::mismatch(program.begin(), program.end(), target.begin(), target.end());
    (void)unused;
    return !error && end == program.end();
}

int JsonFile::WriteJsonDocument(const std::string& path, const Json::Value& value) const
{
    if (path.empty() || IsInProgramFolder(path)) {
        platform::DebugOutput("WriteJsonDocument refused: " + path);
        return -1;
    }
    std::string text = StyledText(value) + "\n";
    if (platform::AtomicFile::WriteWhole(path, text))
        return 0;
    platform::DebugOutput("WriteJsonDocument failed: " + path);
    return -1;
}

std::string JsonFile::MakeProfileId() const
{
    using namespace std::chrono;
    static std::mutex lock;
    static milliseconds lastIssued{0};

    std::lock_guard guard(lock);
    milliseconds now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    // Two calls in millisecond 5000 give 5000 and 5001; a clock stepped back keeps counting on
    // from lastIssued.
    if (now <= lastIssued)
        now = lastIssued + milliseconds(1);
    lastIssued = now;

    // The date and time fields come from whole seconds in local time, and the milliseconds are
    // added separately as the last field.
    std::time_t seconds = static_cast<std::time_t>(duration_cast<std::chrono::seconds>(now).count());
    std::tm t {};
    localtime_r(&seconds, &t);
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "%d_%02d_%02d_%02d_%02d_%02d_%03d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(now.count() % 1000));
    return buffer;
}

bool JsonFile::IsProfileId(const std::string& id)
{
    if (id.empty() || id.size() > 64 || id.front() == '_' || id.back() == '_')
        return false;
    for (size_t i = 0; i < id.size(); ++i) {
        char c = id[i];
        bool digit = c >= '0' && c <= '9';
        // Only digits and single underscores pass: "12_34" is accepted, "12__34" and "12a" are
        // refused. id[i - 1] is never read at i = 0, because the first character is not '_'.
        if (!digit && (c != '_' || id[i - 1] == '_'))
            return false;
    }
    return true;
}

std::string JsonFile::BaseFileName(const std::string& path)
{
    auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    // A dot at position 0 keeps a hidden name whole: ".config" stays ".config", and "a/b.tar.gz"
    // gives "b.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
