#pragma once

// The command line of qv742-ctl: its options and the command words it hands to the program
// (or runs itself, for "descriptor"). Only the shape is checked here; the values are checked
// by the program, which knows what the mouse and its page offer.

#include <string>
#include <vector>

struct CtlCommand {
    bool json = false;        // --json: replies as JSON on standard output
    bool help = false;        // -h, --help
    int timeoutMs = 10000;    // --timeout MS: how long to wait for the program's reply
    bool force = false;       // --force: "profile export" replaces a file already at its path
    std::vector<std::string> words; // the command and its arguments
    std::string error;        // why the line is malformed; empty when it is not

    bool RunsWithoutProgram() const { return !words.empty() && words[0] == "descriptor"; }
};

class CtlCommandLine {
public:
    static constexpr int kMaxTimeoutMs = 600000;

    // Parses the arguments after the program name. Relative paths of "profile export|import"
    // are made whole against workingFolder, since the program runs in a folder of its own.
    // --force goes with "profile export" only and travels as its last word, platform::kCtlForceWord.
    static CtlCommand Parse(const std::vector<std::string>& args, const std::string& workingFolder);
    static const char* Usage();
};
