// The recorder on a real sound server: a PulseAudio daemon of the test's own (private runtime
// folder and home, a null sink as the only output) plays a tone through pacat, and the levels
// the recorder sends rise in the tone's band and nowhere far from it.

#include "audiorecord/AudioAnalyser.h"
#include "platform/AudioRecorderProtocol.h"
#include "platform/MessageBus.h"
#include "platform/ReadinessWaiter.h"
#include "platform/ProcessLauncher.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

namespace ar = platform::audiorecorder;

namespace {

// Shared limit for the server start-up poll and for each wait on the bus: 15 s.
constexpr int kPatienceMs = 15000;
constexpr double kToneHz = 1000.0;

class PulseRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (platform::ProcessLauncher::FindInPath("pulseaudio").empty() || platform::ProcessLauncher::FindInPath("pacat").empty())
            GTEST_SKIP() << "pulseaudio and pacat are not installed (scripts/setup.sh installs them)";
        // The daemon's runtime folder is private to the test's home and kept owner-only.
        std::filesystem::create_directories(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        server = "unix:" + (home / "native");
        // The daemon runs in the foreground so its pid can be terminated and reaped in `TearDown`.
        // It serves anonymous clients on a socket in the temporary home and has a null sink as its
        // output.
        daemon = Spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                        "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
                        "--load=module-native-protocol-unix socket=" + (home / "native") + " auth-anonymous=1",
                        "--load=module-null-sink sink_name=qv742_test"});
        // The server counts as up once `pactl` can reach it and exits 0.
        ASSERT_TRUE(WaitFor([this] { return Run({"pactl", "--server=" + server, "get-default-sink"}) == 0; }))
            << "the sound server did not come up";
    }
    void TearDown() override
    {
        // Stops the player, then the recorder, then the daemon. Entries still -1 (never started,
        // or already reaped) are skipped.
        for (pid_t pid : {player, recorder, daemon}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    pid_t Spawn(const std::vector<std::string>& argv)
    {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        // The child gets only this environment, so `pactl`, `pacat` and the recorder find the
        // test's daemon instead of a user session.
        std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_RUNTIME_DIR=" + (home / "run"), "PULSE_SERVER=" + server,
                                        "PATH=/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only stdout is silenced; stderr is inherited, so the daemon's error log stays visible.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // Returns -1 when the spawn fails, so the callers' `pid > 0` checks skip it.
        return failed ? -1 : pid;
    }
    int Run(const std::vector<std::string>& argv)
    {
        const pid_t pid = Spawn(argv);
        int status = -1;
        if (pid > 0)
            waitpid(pid, &status, 0);
        // -1 when the spawn failed or the child did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static bool WaitFor(const std::function<bool()>& done)
    {
        // Polls every 50 ms, about 300 times within the patience.
        for (int waited = 0; waited < kPatienceMs; waited += 50) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The next frame on bus that passes accept, within the patience.
    static std::optional<platform::BusFrame> Next(platform::MessageBus& bus, const std::function<bool(const platform::BusFrame&)>& accept)
    {
        platform::ReadinessWaiter waiter;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (std::chrono::steady_clock::now() < until) {
            // Drains every queued frame before waiting again. Frames `accept` rejects are dropped.
            while (auto frame = bus.Receive()) {
                if (accept(*frame))
                    return frame;
            }
            // Wakes on new data or after 100 ms, so the deadline is still checked.
            waiter.Wait({bus.Fd()}, 100);
        }
        return std::nullopt;
    }

    testsupport::TempFolder home;
    std::string server;
    pid_t daemon = -1, recorder = -1, player = -1;
};

TEST_F(PulseRecorder, LevelsRiseInTheTonesBand)
{
#if defined(__SANITIZE_THREAD__)
    // libpulse is not built for ThreadSanitizer: its own mutexes, made on our thread and taken on
    // its loop's thread, read as races now and then. The capture thread's own code is covered by
    // the recorder's other tests.
    GTEST_SKIP() << "libpulse's threads are invisible to ThreadSanitizer";
#endif
    platform::MessageBus bus(home / "run/QV742-CORE");
    // Listening starts before the recorder is spawned, so its first state frame is not missed.
    ASSERT_TRUE(bus.Listen(ar::kProgramEndpoint));
    recorder = Spawn({std::string(QV742_TEST_BINARY_DIR) + "/qv742-audiorecord"});
    auto state = [](int64_t wanted) {
        // A state report is a frame without data whose `lParam` holds the state.
        return [wanted](const platform::BusFrame& f) { return !f.hasData && f.wParam == ar::kState && f.lParam == wanted; };
    };
    ASSERT_TRUE(Next(bus, state(ar::kIdle)));
    for (uint64_t code : {ar::kHello, ar::kReset, ar::kStart}) {
        platform::BusFrame command;
        command.message = ar::kMessage;
        command.wParam = code;
        // Only the hello carries a value: this test's pid.
        command.lParam = code == ar::kHello ? getpid() : 0;
        ASSERT_TRUE(bus.Send(ar::kEndpoint, command));
    }
    ASSERT_TRUE(Next(bus, state(ar::kCapturing)));

    // Nothing plays: the monitor is silent.
    auto samples = Next(bus, [](const platform::BusFrame& f) { return f.hasData && f.dataId == ar::kSamplesId; });
    ASSERT_TRUE(samples);
    // The size is checked first, so the `memcpy` below cannot read past the frame.
    ASSERT_EQ(samples->data.size(), sizeof(ar::SampleRecord));
    ar::SampleRecord record{};
    std::memcpy(&record, samples->data.data(), sizeof record);
    EXPECT_EQ(record.value[AudioAnalyser::BandOf(kToneHz)], 0);

    // Ten seconds of the tone into the null sink.
    std::vector<float> tone(48000 * 10);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * kToneHz * double(i) / 48000.0));
    testsupport::WriteFileBytes(home / "tone.raw", std::string(reinterpret_cast<const char*>(tone.data()), tone.size() * sizeof(float)));
    player = Spawn({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=1", home / "tone.raw"});
    const int band = AudioAnalyser::BandOf(kToneHz);
    // The tone's onset splashes over every band: a few blocks into it, only its band is loud.
    int loudBlocks = 0;
    auto loud = Next(bus, [&](const platform::BusFrame& f) {
        if (!f.hasData || f.dataId != ar::kSamplesId || f.data.size() != sizeof record)
            return false;
        std::memcpy(&record, f.data.data(), sizeof record);
        // Counts consecutive blocks with the tone's band above half full scale; a quiet block
        // resets the count to 0. `record` keeps the tenth loud block for the checks below, at 250
        // Hz and 8000 Hz.
        loudBlocks = record.value[band] > ar::kFullScale / 2 ? loudBlocks + 1 : 0;
        return loudBlocks == 10;
    });
    ASSERT_TRUE(loud) << "the tone never reached the recorder";
    EXPECT_LT(record.value[AudioAnalyser::BandOf(kToneHz / 4)], ar::kFullScale / 4);
    EXPECT_LT(record.value[AudioAnalyser::BandOf(kToneHz * 8)], ar::kFullScale / 4);

    platform::BusFrame quit;
    quit.message = ar::kMessage;
    quit.wParam = ar::kQuit;
    ASSERT_TRUE(bus.Send(ar::kEndpoint, quit));
    int status = -1;
    ASSERT_EQ(waitpid(recorder, &status, 0), recorder);
    // Set to -1 after a successful `waitpid`, so `TearDown` does not signal a reaped pid.
    recorder = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
