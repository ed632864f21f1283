/*
 * Finds installed applications from desktop entry files and matches a focused window to one of
 * them. Load walks the "applications" folder of each data folder in the order given and reads
 * every ".desktop" file. It builds each file's id from its relative path and keeps only visible
 * Application entries. An id already claimed by an earlier folder shadows the same id in later
 * ones. Parse reads only the [Desktop Entry] group, and Match tries four rules, strictest first,
 * against the loaded list.
 */
#include "platform/DesktopEntries.h"

#include "platform/FileAccess.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>

namespace platform {

namespace {

constexpr long kMaxEntryBytes = 64 * 1024;
constexpr size_t kMaxEntries = 4096;
constexpr int kMaxDepth = 3; // "applications/kde4/…" and the like
constexpr size_t kMaxValueBytes = 1024;
const std::string kSuffix = ".desktop";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    // "\r" is trimmed only at the end, so CRLF files parse like LF ones.
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A string value with the escapes desktop entries use (\s \n \t \r \\); empty when it holds
// control characters or is longer than any name needs.
std::string Unescape(const std::string& value)
{
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A backslash as the last character stays as it is. An unknown escape such as "\;" yields
        // the character after the backslash.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            c = next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        }
        text += c;
    }
    // The check runs after unescaping, so a "\n" in a name empties the whole value rather than
    // adding a line break.
    const bool usable = text.size() <= kMaxValueBytes &&
                        std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    return usable ? text : std::string();
}

// The file name of the program an Exec line starts: the first word that is no "env" and no
// variable setting, its quotes removed.
std::string ProgramOf(const std::string& exec)
{
    std::istringstream words(exec);
    std::string word;
    // Example: `env LANG=C "/usr/bin/foo" %U` skips "env" and "LANG=C" and gives "foo". A word
    // without '/' is kept whole, since npos + 1 is 0.
    while (words >> word) {
        word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
        if (word == "env" || word.find('=') != std::string::npos)
            continue;
        return word.substr(word.find_last_of('/') + 1);
    }
    return {};
}

// An icon a theme can name (no folder in it) or a picture's absolute path.
std::string UsableIcon(const std::string& icon)
{
    // "firefox" and "/usr/share/pixmaps/x.png" are kept; "icons/x.png" and "/" both give an empty
    // string.
    const bool named = !icon.empty() && icon.find('/') == std::string::npos && icon != "." && icon != "..";
    return named || (icon.size() > 1 && icon.front() == '/') ? icon : std::string();
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // An empty a never matches, so an entry without a window class cannot match an application
    // that reports none.
    return !a.empty() && a.size() == b.size() && Lower(a) == Lower(b);
}

bool EndsWithComponent(const std::string& id, const std::string& name)
{
    // Example: id "org.gnome.Terminal" ends with the component "terminal" because the character
    // before it is '.'. The id "Terminal" itself does not, since id must be longer than name.
    return !name.empty() && id.size() > name.size() && id[id.size() - name.size() - 1] == '.' &&
           Lower(id.substr(id.size() - name.size())) == Lower(name);
}

} // namespace

DesktopEntries::Kind DesktopEntries::Parse(const std::string& text, DesktopEntry& entry)
{
    std::istringstream lines(text);
    bool inMainGroup = false;
    bool application = false;
    bool hidden = false;
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other group, such as an action group, switches reading off until "[Desktop
            // Entry]" appears again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        // Localised keys like "Name[de]" match none of these and are ignored. A repeated key
        // overwrites the earlier value.
        if (key == "Type")
            application = value == "Application";
        else if (key == "Hidden")
            hidden = value == "true";
        else if (key == "Name")
            entry.name = Unescape(value);
        else if (key == "Icon")
            entry.icon = UsableIcon(Unescape(value));
        else if (key == "Exec")
            entry.program = ProgramOf(Unescape(value));
        else if (key == "StartupWMClass")
            entry.windowClass = Unescape(value);
    }
    // Hidden=true wins over the type, so a hidden entry never becomes an application.
    if (hidden)
        return Kind::Hidden;
    return application ? Kind::Application : Kind::Other;
}

void DesktopEntries::Load()
{
    Load(Folders::DataSearchFolders());
}

void DesktopEntries::Load(const std::vector<std::string>& dataFolders)
{
    m_entries.clear();
    std::vector<std::string> takenIds;
    for (const std::string& folder : dataFolders)
        LoadFolder(folder + "/applications", takenIds);
}

void DesktopEntries::LoadFolder(const std::string& folder, std::vector<std::string>& takenIds)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A missing folder sets error, and the loop below then never runs. An error during the walk
    // ends only this folder.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator() && m_entries.size() < kMaxEntries; it.increment(error)) {
        // A directory at depth three, such as "a/b/c/d", is listed but not entered.
        if (it.depth() >= kMaxDepth)
            it.disable_recursion_pending();
        const std::string relative = it->path().lexically_relative(folder).string();
        const bool isEntry = relative.size() > kSuffix.size() &&
                             relative.compare(relative.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
        if (!isEntry)
            continue;
        DesktopEntry entry;
        entry.id = relative.substr(0, relative.size() - kSuffix.size());
        // "kde4/konsole.desktop" gets the id "kde4-konsole".
        std::replace(entry.id.begin(), entry.id.end(), '/', '-');
        if (std::find(takenIds.begin(), takenIds.end(), entry.id) != takenIds.end())
            continue;
        std::string text;
        if (FileAccess::ReadWhole(it->path().string(), kMaxEntryBytes, FileAccess::Links::FollowOutsideUserFolders,
                                  text) != FileAccess::ReadStatus::Read)
            continue;
        const Kind kind = Parse(text, entry);
        // Hidden entries claim their id too, which keeps a later folder's entry of that id out.
        // Unreadable files and non-application types claim nothing.
        if (kind != Kind::Other)
            takenIds.push_back(entry.id);
        if (kind == Kind::Application)
            m_entries.push_back(std::move(entry));
    }
}

const DesktopEntry* DesktopEntries::Match(const FocusedApplication& app) const
{
    using Rule = std::function<bool(const DesktopEntry&)>;
    // Each rule is tried over the whole list before the next one, so an id match anywhere beats a
    // window-class match that appears earlier in the list.
    const Rule rules[] = {
        [&](const DesktopEntry& e) { return EqualNoCase(e.id, app.appId); },
        [&](const DesktopEntry& e) {
            return EqualNoCase(e.windowClass, app.appId) || EqualNoCase(e.windowClass, app.instance);
        },
        [&](const DesktopEntry& e) {
            return EqualNoCase(e.id, app.instance) || EndsWithComponent(e.id, app.appId) ||
                   EndsWithComponent(e.id, app.instance);
        },
        [&](const DesktopEntry& e) { return EqualNoCase(e.program, app.executable); },
    };
    for (const Rule& rule : rules) {
        auto found = std::find_if(m_entries.begin(), m_entries.end(), rule);
        if (found != m_entries.end())
            return &*found;
    }
    return nullptr;
}

} // namespace platform
