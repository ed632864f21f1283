/*
 * Splits qv742-ctl's arguments into options and command words, then checks the words against
 * kShapes and, for "profile", kProfileShapes. Parse finishes the option pass before it looks up
 * the command, and it returns at the first problem. CheckProfile may rewrite an export or import
 * path in place, so the words handed on can differ from those typed.
 */
#include "tools/CtlCommandLine.h"

#include "platform/CtlFrames.h"

#include <charconv>

namespace {

// How many words may follow each command: at least, at most.
struct Shape {
    const char* command;
    size_t least;
    size_t most;
};
constexpr Shape kShapes[] = {
    {"list", 0, 0}, {"get", 0, 2}, {"set", 2, 3}, {"profile", 1, 3}, {"descriptor", 1, 1}, {"watch", 0, 0},
};

// What "profile" takes: its sub-command and how many words follow it.
struct ProfileShape {
    const char* sub;
    size_t args;
};
constexpr ProfileShape kProfileShapes[] = {{"list", 0}, {"select", 1}, {"export", 1},  {"import", 1},
                                           {"link", 2}, {"unlink", 1}, {"default", 1}, {"links", 0}};

// Reached only with "profile" and one to three more words, so words[1] exists. Returns the error
// text, empty when the line fits. A relative export or import path becomes absolute: "out.json"
// typed in /home/u becomes "/home/u/out.json".
std::string CheckProfile(std::vector<std::string>& words, const std::string& workingFolder)
{
    for (const ProfileShape& shape : kProfileShapes) {
        if (words[1] != shape.sub)
            continue;
        // The count is exact here, and args is at most 2, which keeps the index into count in
        // bounds.
        if (words.size() != 2 + shape.args) {
            const char* count[] = {" takes no argument", " takes one argument", " takes two arguments"};
            return std::string("profile ") + shape.sub + count[shape.args];
        }
        const bool path = words[1] == "export" || words[1] == "import";
        if (path && words[2].empty())
            return "profile " + words[1] + " needs a file name";
        if (path && words[2][0] != '/')
            words[2] = workingFolder + "/" + words[2];
        return {};
    }
    return "unknown profile command \"" + words[1] + "\"";
}

} // namespace

CtlCommand CtlCommandLine::Parse(const std::vector<std::string>& args, const std::string& workingFolder)
{
    CtlCommand command;
    // Options may stand anywhere among the words; a later malformed option overwrites the error of
    // an earlier one.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            command.json = true;
        } else if (arg == platform::kCtlForceWord) {
            command.force = true;
        } else if (arg == "-h" || arg == "--help") {
            command.help = true;
        } else if (arg == "--timeout") {
            // A missing value reads as empty and fails below. The value is consumed even when it
            // is bad, so it never becomes a command word.
            const std::string value = i + 1 < args.size() ? args[++i] : std::string();
            const char* end = value.data() + value.size();
            auto [at, error] = std::from_chars(value.data(), end, command.timeoutMs);
            // from_chars must use the whole text: "15s" stops at 's' and fails, as do 0 and values
            // above kMaxTimeoutMs.
            if (value.empty() || error != std::errc() || at != end || command.timeoutMs < 1 ||
                command.timeoutMs > kMaxTimeoutMs)
                command.error = "--timeout takes milliseconds from 1 to " + std::to_string(kMaxTimeoutMs);
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            // A dash before a digit, as in "-5", and a lone "-" fall through to the words, so
            // negative values still reach the program.
            command.error = "unknown option " + arg;
        } else {
            command.words.push_back(arg);
        }
    }
    // main prints the usage for help even when error is also set.
    if (!command.error.empty() || command.help)
        return command;
    if (command.words.empty()) {
        command.error = "no command";
        return command;
    }
    for (const Shape& shape : kShapes) {
        if (command.words[0] != shape.command)
            continue;
        // For "set dpi 2 800" count is 3, inside set's range of 2 to 3.
        const size_t count = command.words.size() - 1;
        if (count < shape.least || count > shape.most)
            command.error = "wrong number of arguments for " + command.words[0];
        else if (command.words[0] == "profile")
            command.error = CheckProfile(command.words, workingFolder);
        // Checked after CheckProfile has counted the words, since the force word appended here
        // would otherwise count as an extra argument.
        if (command.force && command.error.empty()) {
            if (command.words[0] != "profile" || command.words[1] != "export")
                command.error = "--force goes only with profile export";
            else
                command.words.push_back(platform::kCtlForceWord);
        }
        return command;
    }
    command.error = "unknown command \"" + command.words[0] + "\"";
    return command;
}

const char* CtlCommandLine::Usage()
{
    return "usage: qv742-ctl [--json] [--timeout MS] [--force] COMMAND\n"
           "  list                              products present: family, connection, firmware, battery\n"
           "  get [SETTING]                     one setting of the mouse, or all\n"
           "  get dpi STAGE                     one DPI stage (1-7)\n"
           "  set dpi STAGE VALUE               STAGE 1-7; VALUE a step of the mouse's sensor\n"
           "  set dpi-enabled STAGE on|off\n"
           "  set stage STAGE                   the current DPI stage\n"
           "  set rate HZ                       report rate, as the page offers it\n"
           "  set liftoff low|high\n"
           "  set debounce MS\n"
           "  set sleep|deep-sleep|wireless-sleep|wireless-deep-sleep MINUTES\n"
           "  set light-mode MODE               e.g. static, breathing, spectrum\n"
           "  set light-colour RRGGBB\n"
           "  profile list | select NAME|N | export FILE | import FILE\n"
           "                                    export replaces an existing FILE only with --force\n"
           "  profile link NAME|N APP-ID        the profile follows the application in focus\n"
           "  profile unlink APP-ID | default NAME|N|none | links\n"
           "                                    APP-ID: the Wayland app id, X11 WM_CLASS or program\n"
           "  watch                             one line per event: focus, profile, plugged, gone\n"
           "  descriptor PATH                   a report descriptor from a hidraw node or a file\n"
           "exit codes: 0 done, 1 failed, 2 qv742-core is not running, 64 wrong command line\n";
}
