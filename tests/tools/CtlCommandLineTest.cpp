// qv742-ctl's command line: options anywhere, the shape of each command, whole paths for the
// profile files. Values are the program's to check (CtlRequestTest).

#include "tools/CtlCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(CtlCommandLine, ShapesOptionsAndPaths)
{
    // In each case, a non-null says means the parse must fail with that fragment in its error. The
    // json and timeoutMs members default to false and 10000, so only cases that change them give
    // them. "-5" after "set dpi 1" stays a word, while "-x" is an unknown option; checking values
    // is left to the program.
    const struct {
        Words args;
        Words words;      // when the line is good
        const char* says; // part of the error when it is not
        bool json = false;
        int timeoutMs = 10000;
    } kCases[] = {
        {{"list"}, {"list"}, nullptr},
        {{"--json", "get", "dpi"}, {"get", "dpi"}, nullptr, true},
        {{"get", "dpi", "--json"}, {"get", "dpi"}, nullptr, true},
        {{"--timeout", "500", "set", "dpi", "1", "1600"}, {"set", "dpi", "1", "1600"}, nullptr, false, 500},
        {{"set", "dpi", "1", "-5"}, {"set", "dpi", "1", "-5"}, nullptr},
        {{"profile", "export", "out.json"}, {"profile", "export", "/home/u/out.json"}, nullptr},
        {{"profile", "import", "/tmp/in.json"}, {"profile", "import", "/tmp/in.json"}, nullptr},
        {{"--force", "profile", "export", "a.json"}, {"profile", "export", "/home/u/a.json", "--force"}, nullptr},
        {{"profile", "export", "/a.json", "--force"}, {"profile", "export", "/a.json", "--force"}, nullptr},
        {{"profile", "import", "/a.json", "--force"}, {}, "--force goes only with profile export"},
        {{"list", "--force"}, {}, "--force goes only with profile export"},
        {{"profile", "select", "Game"}, {"profile", "select", "Game"}, nullptr},
        {{"descriptor", "/dev/hidraw3"}, {"descriptor", "/dev/hidraw3"}, nullptr},
        {{}, {}, "no command"},
        {{"--timeout", "0", "list"}, {}, "--timeout takes"},
        {{"--timeout", "5s", "list"}, {}, "--timeout takes"},
        {{"list", "--timeout"}, {}, "--timeout takes"},
        {{"-x", "list"}, {}, "unknown option -x"},
        {{"list", "--verbose"}, {}, "unknown option --verbose"},
        {{"list", "all"}, {}, "wrong number of arguments for list"},
        {{"get", "dpi", "1"}, {"get", "dpi", "1"}, nullptr},
        {{"get", "dpi", "1", "2"}, {}, "wrong number of arguments for get"},
        {{"set", "dpi"}, {}, "wrong number of arguments for set"},
        {{"set", "dpi", "1", "2", "3"}, {}, "wrong number of arguments for set"},
        {{"profile"}, {}, "wrong number of arguments for profile"},
        {{"profile", "select"}, {}, "profile select takes one argument"},
        {{"profile", "list", "x"}, {}, "profile list takes no argument"},
        {{"profile", "export", ""}, {}, "needs a file name"},
        {{"profile", "rename", "x"}, {}, "unknown profile command"},
        {{"descriptor"}, {}, "wrong number of arguments for descriptor"},
        {{"frobnicate"}, {}, "unknown command \"frobnicate\""},
    };
    // Joins the arguments into one line for SCOPED_TRACE, so a failure names the command line that
    // caused it.
    for (const auto& entry : kCases) {
        std::string line;
        for (const std::string& arg : entry.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        // "/home/u" is the folder that relative profile paths are joined to, so "out.json" becomes
        // "/home/u/out.json". A --force, wherever it stood, ends up as the last word.
        const CtlCommand command = CtlCommandLine::Parse(entry.args, "/home/u");
        if (entry.says) {
            EXPECT_NE(command.error.find(entry.says), std::string::npos) << command.error;
            continue;
        }
        EXPECT_EQ(command.error, "");
        EXPECT_EQ(command.words, entry.words);
        EXPECT_EQ(command.json, entry.json);
        EXPECT_EQ(command.timeoutMs, entry.timeoutMs);
        // Of all the good lines, only a descriptor command runs without the program.
        EXPECT_EQ(command.RunsWithoutProgram(), entry.words[0] == "descriptor");
    }
    // A help option sets help even when the command around it is incomplete, as "set" without its
    // arguments is here.
    EXPECT_TRUE(CtlCommandLine::Parse({"--help"}, "/").help);
    EXPECT_TRUE(CtlCommandLine::Parse({"set", "-h"}, "/").help);
}

} // namespace
