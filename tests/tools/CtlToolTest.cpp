// qv742-ctl as a user runs it: against the running program with the simulated mouse, against
// no program, against a program that answers badly or not at all, and on descriptor files.

#include "platform/CtlFrames.h"
#include "platform/MessageBus.h"
#include "platform/SingleInstance.h"
#include "profile/JsonFile.h"
#include "sim/SimDescriptors.h"
#include "sim/SimulatedDevices.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::ProgramRun;

// Only keeps a broken run from hanging the suite; far above what a start needs.
constexpr auto kStartDeadline = std::chrono::seconds(60);

// Each test gets its own temporary folder. Its run folder is made owner-only, the access mode the
// XDG base directory rules require for XDG_RUNTIME_DIR.
class CtlTool : public testing::Test {
protected:
    CtlTool()
    {
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
    }

    // Every XDG folder points into the temporary folder, so a run reads and writes nothing outside
    // it. The offscreen Qt platform lets the program start without a display.
    std::map<std::string, std::string> Environment()
    {
        return {{"XDG_RUNTIME_DIR", dir / "run"},   {"XDG_DATA_HOME", dir / "data"},
                {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_STATE_HOME", dir / "state"},
                {"QV742_SIM", "mouse"},              {"QT_QPA_PLATFORM", "offscreen"}};
    }

    // Runs qv742-ctl with args to its end: its exit code, its output in output.
    int Ctl(std::vector<std::string> args, std::string& output)
    {
        // The program name goes first as the argument vector's first word.
        args.insert(args.begin(), "qv742-ctl");
        ProgramRun run(dir.Path(), Environment(), args, "ctl-output.txt");
        std::optional<int> status = run.WaitForEnd();
        output = run.Output();
        // A run that gives no status or ends without exiting normally returns -1, which no exit
        // code can be confused with.
        if (!status || !WIFEXITED(*status))
            return -1;
        return WEXITSTATUS(*status);
    }

    // Holds both the single-instance lock and the bus socket QV742-CORE.sock, under the runtime
    // folder.
    std::string BusFolder() { return dir / "run/QV742-CORE"; }

    testsupport::TempFolder dir;
};

TEST_F(CtlTool, WithoutTheProgramItSaysSoAndEndsWithTwo)
{
    std::string output;
    EXPECT_EQ(Ctl({"get", "dpi"}, output), 2);
    EXPECT_NE(output.find("qv742-core is not running"), std::string::npos) << output;

    // A socket a program left behind when it was killed: nobody answers there.
    fs::create_directories(BusFolder());
    fs::permissions(BusFolder(), fs::perms::owner_all);
    int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string stale = BusFolder() + "/QV742-CORE.sock";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_EQ(Ctl({"list"}, output), 2);
    EXPECT_NE(output.find("qv742-core is not running"), std::string::npos) << output;

    // Exit code 64 (EX_USAGE in sysexits.h) comes before any bus contact, so the usage error shows
    // even without a program.
    EXPECT_EQ(Ctl({"set", "dpi"}, output), 64) << "the command line is checked first";
    EXPECT_NE(output.find("usage: qv742-ctl"), std::string::npos) << output;
}

TEST_F(CtlTool, RepliesThatDoNotFitArePassedOverAndSilenceEndsInATimeOut)
{
    // The fake holds the lock and listens under the program's name, so the tool takes it for the
    // running program.
    platform::SingleInstance running("QV742-CORE", BusFolder());
    ASSERT_TRUE(running.Acquire());
    platform::MessageBus fake(BusFolder());
    ASSERT_TRUE(fake.Listen("QV742-CORE"));
    // The fake program: to the first request junk, a reply for another request, then its
    // answer; the second request gets nothing.
    std::thread program([&] {
        // The 30-second wait keeps the thread from blocking forever if the tool never sends.
        pollfd watch{fake.Fd(), POLLIN, 0};
        if (::poll(&watch, 1, 30000) <= 0)
            return;
        auto frame = fake.Receive();
        auto request = frame ? platform::CtlRequest::Unpack(frame->data) : std::nullopt;
        if (!request)
            return;
        platform::BusFrame answer;
        answer.message = platform::kCtlReplyMessage;
        answer.hasData = true;
        answer.data = "junk";
        fake.Send(request->replyTo, answer);
        // This reply carries a request id one higher, as though it answered another request; the
        // tool must skip it like the junk.
        answer.data = platform::CtlReply{request->id + 1, 0, R"({"rate": 1})"}.Pack();
        fake.Send(request->replyTo, answer);
        // Status 1 with an error reply makes the tool print the error and exit with 1.
        answer.data = platform::CtlReply{request->id, 1, R"({"error": "refused by the fake"})"}.Pack();
        fake.Send(request->replyTo, answer);
    });
    std::string output;
    EXPECT_EQ(Ctl({"get", "rate"}, output), 1);
    // Joined before the output is checked, so all three frames have been sent.
    program.join();
    EXPECT_EQ(output, "qv742-ctl: refused by the fake\n");

    // No thread answers this time, so the 200 ms time-out is the only way out.
    EXPECT_EQ(Ctl({"--timeout", "200", "get", "rate"}, output), 1);
    EXPECT_EQ(output, "qv742-ctl: qv742-core did not answer within 200 ms\n");
}

// A program that runs but takes nothing (stopped, or its queue full) is no missing program: the
// answer is a time-out (1), and "not running" (2) only without a program holding the lock.
TEST_F(CtlTool, ABusyProgramIsNotAMissingOne)
{
    platform::SingleInstance running("QV742-CORE", BusFolder());
    ASSERT_TRUE(running.Acquire());
    std::string output;
    // The lock is held but no one listens, which gives exit 1 and "does not listen" rather than
    // "not running".
    EXPECT_EQ(Ctl({"--timeout", "300", "list"}, output), 1) << "holding the lock, not yet listening";
    EXPECT_NE(output.find("does not listen"), std::string::npos) << output;

    platform::MessageBus stopped(BusFolder());
    ASSERT_TRUE(stopped.Listen("QV742-CORE"));
    platform::MessageBus filler(BusFolder());
    platform::BusFrame frame;
    frame.message = "QV742-FILL";
    // Sends until Send fails, that is, until the queue of the listener that never reads is full.
    while (filler.Send("QV742-CORE", frame)) {
    }
    EXPECT_EQ(Ctl({"--timeout", "300", "list"}, output), 1);
    EXPECT_NE(output.find("took no request within 300 ms"), std::string::npos) << output;
    // qv742-msg reports the same full queue as "busy or stopped", with exit 1.
    std::vector<std::string> args = {"qv742-msg", "sim", "ui", "click anything", "--timeout", "300"};
    ProgramRun msg(dir.Path(), Environment(), args, "msg-output.txt");
    std::optional<int> status = msg.WaitForEnd();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(msg.Output().find("busy or stopped"), std::string::npos) << msg.Output();
}

TEST_F(CtlTool, SetDpiOnTheRunningProgramReachesTheProfileAndTheMouseFlash)
{
    ProgramRun program(dir.Path(), Environment());
    ASSERT_GT(program.Pid(), 0);
    std::string output;
    // Ready once the program lists its mouse.
    bool ready = false;
    // Asks for the list every 100 ms until the wired mouse shows, the deadline passes or the
    // program ends.
    for (auto until = Clock::now() + kStartDeadline; !ready && Clock::now() < until && program.Running();) {
        ready = Ctl({"list"}, output) == 0 && output.find("mouse  wired") != std::string::npos;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ready) << output << program.Output();

    ASSERT_EQ(Ctl({"set", "dpi", "1", "1600"}, output), 0) << output;
    EXPECT_NE(output.find("dpi 1 1600 on"), std::string::npos) << output;
    // Steps of 50 are accepted: 1625 lies between the valid 1600 and 1650, so it is refused with
    // exit 1.
    EXPECT_EQ(Ctl({"set", "dpi", "1", "1625"}, output), 1);
    EXPECT_EQ(output, "qv742-ctl: dpi: 1625 is not a step of this mouse's sensor; the nearest are 1600 and 1650\n");

    ASSERT_EQ(Ctl({"--json", "get", "dpi"}, output), 0) << output;
    const Json::Value reply = JsonFile::ParseJson(output);
    EXPECT_EQ(reply["dpi"][0]["value"].asInt(), 1600) << output;

    const std::string exported = dir / "Game.json";
    // The path is absolute, so the printed message can be compared as an exact string.
    ASSERT_EQ(Ctl({"profile", "export", exported}, output), 0) << output;
    EXPECT_EQ(output, "exported to " + exported + "\n* 1 Profile1\n");
    ASSERT_EQ(Ctl({"profile", "import", exported}, output), 0) << output;
    EXPECT_EQ(output, "imported as Game\n* 1 Profile1\n  2 Game\n");

    // qv742-msg's user actions report whether the program played them.
    auto msg = [&](const std::string& action) {
        ProgramRun run(dir.Path(), Environment(), {"qv742-msg", "sim", "ui", action}, "msg-output.txt");
        std::optional<int> ended = run.WaitForEnd();
        output = run.Output();
        return ended && WIFEXITED(*ended) ? WEXITSTATUS(*ended) : -1;
    };
    // The msg helper returns 0 when the program played the action and 1 with "did nothing" when it
    // did not.
    EXPECT_EQ(msg("value DPI_slider_2 40"), 0) << output;
    EXPECT_EQ(msg("click no_such_control"), 1);
    EXPECT_NE(output.find("did nothing"), std::string::npos) << output;

    // The program is ended with SIGTERM and must exit with 0; the flash file checked next is read
    // only after that.
    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    std::optional<int> status = program.WaitForEnd();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.Output();

    // The mouse's memory as the program left it in the flash file.
    SimulatedDevices devices;
    ASSERT_EQ(devices.KeepFlashIn(dir / "state/QV742-CORE/simulated-devices.flash"), SimFlashFile::LoadResult::Loaded);
    const std::vector<uint8_t> region = devices.Mouse().Firmware().ProfileRegion();
    // Reads a little-endian 16-bit value from offsets 16 and 17 and checks it against the
    // message's formula: (1600 - 50) / 50 = 31.
    EXPECT_EQ(region.at(14 + 2) | region.at(14 + 3) << 8, 31) << "stage 1's index: (1600 - 50) / 50";
    // With the program gone, list is back to exit 2.
    EXPECT_EQ(Ctl({"list"}, output), 2) << "the program has ended";
}

TEST_F(CtlTool, DescriptorOfAFileWithoutTheProgram)
{
    const std::vector<uint8_t> bytes = NotificationInterfaceDescriptor();
    std::ofstream(dir / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string output;
    ASSERT_EQ(Ctl({"descriptor", dir / "report_descriptor"}, output), 0) << output;
    EXPECT_NE(output.find("collection 2: usage page 0x0001 (Generic Desktop), usage 0x0006 (Keyboard)\n"
                          "  report ids: 2\n"),
              std::string::npos)
        << output;
    ASSERT_EQ(Ctl({"--json", "descriptor", dir / "report_descriptor"}, output), 0);
    EXPECT_EQ(JsonFile::ParseJson(output)["collections"].size(), 3u) << output;

    // The tool's parser does not accept these bytes, so the tool exits with 1 and names the file
    // in its message.
    std::ofstream(dir / "garbage") << "\xff\xff\xff\xff";
    EXPECT_EQ(Ctl({"descriptor", dir / "garbage"}, output), 1);
    EXPECT_EQ(output, "qv742-ctl: " + (dir / "garbage") + ": not a report descriptor that the parser accepts\n");
}

} // namespace
