// The program and its recorder on the message bus: the program finds a running recorder and
// starts it, sends the style colour and the gains, takes its records down to the keyboard and
// stops it; a recorder the program launched announces itself and is started; without a sound
// server the program learns so; the program notices a recorder that ended, and the recorder
// ends with its program.

#include "app/AudioCapture.h"
#include "audiorecord/RecorderSession.h"
#include "device/COrlithUSBDevice.h"
#include "platform/AudioRecorderProtocol.h"
#include "platform/Event.h"
#include "platform/ReadinessWaiter.h"
#include "platform/SingleInstance.h"
#include "profile/AudioLightingFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ar = platform::audiorecorder;

namespace {

constexpr int kRate = 48000;
constexpr int kPatienceMs = 10000; // only a broken exchange waits this long

// What the keyboard would be handed.
class RecordingKeyboard : public COrlithUSBDevice {
public:
    void OnAudioLevels(const int32_t* levels, int count) override
    {
        levelCounts.push_back(count);
        lastLevels.assign(levels, levels + count);
    }
    void OnAudioValues(const int32_t* values, int count) override { lastValues.assign(values, values + count); }

    std::vector<int> levelCounts;
    std::vector<int32_t> lastLevels, lastValues;
};

// Samples the test hands over, as a sound server would.
struct ToneSource : CaptureSource {
    ToneSource(SampleSink sink, bool* available, int* starts) : sink(std::move(sink)), available(available), starts(starts) {}
    bool Start() override
    {
        ++*starts;
        return *available;
    }
    void Stop() override {}
    SampleSink sink;
    bool* available;
    int* starts;
};

std::vector<float> Tones(std::initializer_list<double> hz, int count)
{
    std::vector<float> samples(size_t(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        for (double f : hz)
            samples[size_t(i)] += static_cast<float>(0.25 * std::sin(2.0 * M_PI * f * i / kRate));
    }
    return samples;
}

// The program's side: its bus endpoint, its capture, the keyboard behind it.
class ProgramSide {
public:
    explicit ProgramSide(const std::string& folder) : bus(folder), capture(bus)
    {
        bus.Listen(ar::kProgramEndpoint);
        capture.SetTarget([this] { return &keyboard; });
    }

    // Hands every frame that arrives to the capture as the window does, until stop says so.
    bool Pump(const std::function<bool(const platform::BusFrame&)>& stop)
    {
        platform::ReadinessWaiter waiter;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (std::chrono::steady_clock::now() < until) {
            while (auto frame = bus.Receive()) {
                if (frame->hasData)
                    capture.OnRecord(frame->dataId, frame->data);
                else
                    capture.OnRecorderMessage(frame->wParam, frame->lParam);
                if (stop(*frame))
                    return true;
            }
            waiter.Wait({bus.Fd()}, 100);
        }
        return false;
    }
    bool PumpState(int64_t state)
    {
        return Pump([state](const platform::BusFrame& f) { return !f.hasData && f.wParam == ar::kState && f.lParam == state; });
    }
    bool PumpValues(int blocks)
    {
        int seen = 0;
        return Pump([&](const platform::BusFrame& f) { return f.hasData && f.dataId == ar::kValuesId && ++seen == blocks; });
    }

    platform::MessageBus bus;
    AudioCapture capture;
    RecordingKeyboard keyboard;
};

class RecorderExchange : public ::testing::Test {
protected:
    RecorderExchange()
    {
        RecorderSession::Options options;
        options.busFolder = folder.Path();
        options.helloTimeoutMs = 60000;
        session = std::make_unique<RecorderSession>(options, [this](int, CaptureSource::SampleSink sink, CaptureSource::LostSink) {
            auto made = std::make_unique<ToneSource>(std::move(sink), &available, &starts);
            source = made.get();
            return made;
        });
    }
    ~RecorderExchange() override
    {
        session->RequestEnd();
        if (runner.joinable())
            runner.join();
    }
    void StartRecorder()
    {
        ASSERT_TRUE(lock.Acquire());
        ASSERT_TRUE(session->Listen());
        runner = std::thread([this] { session->Run(); });
    }
    // Plays block by block, each block's records taken before the next, as in real time (the
    // bus holds only a few datagrams for a receiver that lags).
    bool Play(ProgramSide& program, const std::vector<float>& samples)
    {
        const size_t hop = kRate / 60;
        for (size_t at = 0; at + hop <= samples.size(); at += hop) {
            source->sink(samples.data() + at, hop);
            if (!program.PumpValues(1))
                return false;
        }
        return true;
    }

    testsupport::TempFolder folder;
    platform::SingleInstance lock{ar::kLockName, folder.Path()};
    bool available = true;
    int starts = 0;
    ToneSource* source = nullptr;
    std::unique_ptr<RecorderSession> session;
    std::thread runner;
};

TEST_F(RecorderExchange, StartStyleGainsRecordsAndStop)
{
    ProgramSide program(folder.Path());
    EXPECT_FALSE(program.capture.StartAudioCapture()); // nobody runs yet
    StartRecorder();
    ASSERT_TRUE(program.PumpState(ar::kIdle)); // it announces itself

    ASSERT_TRUE(program.capture.StartAudioCapture());
    ASSERT_TRUE(program.PumpState(ar::kCapturing));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(program.capture.CurrentStatus(), AudioCapture::Status::Capturing);

    // Style (0, 0, 5): red stays dark, a green of 0 travels as 1.
    AudioStyleSet styles;
    styles.selected = 2;
    styles.colours[2] = {0, 0, 5};
    program.capture.SendAudioStyle(styles);
    ASSERT_TRUE(program.capture.StartAudioCapture()); // its answer comes after the style was taken
    ASSERT_TRUE(program.PumpState(ar::kCapturing));

    ASSERT_TRUE(Play(program, Tones({100.0, 1000.0, 8000.0}, kRate / 2))); // 30 blocks
    ASSERT_EQ(program.keyboard.lastValues.size(), 6u);
    EXPECT_EQ(program.keyboard.lastValues[0], 0);
    EXPECT_GT(program.keyboard.lastValues[1], 0);
    EXPECT_GT(program.keyboard.lastValues[2], program.keyboard.lastValues[1] * 3);
    // Every third block of samples hands 25 levels to the keyboard.
    EXPECT_EQ(program.keyboard.levelCounts, std::vector<int>(10, 25));

    program.capture.SendGain(2, 0);
    ASSERT_TRUE(program.capture.StartAudioCapture());
    ASSERT_TRUE(program.PumpState(ar::kCapturing));
    ASSERT_TRUE(Play(program, Tones({8000.0}, 800)));
    EXPECT_EQ(program.keyboard.lastValues[2], 0);

    program.capture.StopAudioCapture();
    runner.join(); // the recorder ends
}

TEST_F(RecorderExchange, WithoutSoundServerTheProgramLearnsSo)
{
    available = false;
    ProgramSide program(folder.Path());
    StartRecorder();
    ASSERT_TRUE(program.capture.StartAudioCapture());
    ASSERT_TRUE(program.PumpState(ar::kNoSoundServer));
    EXPECT_EQ(program.capture.CurrentStatus(), AudioCapture::Status::NoSoundServer);
    EXPECT_STREQ(AudioCapture::StatusTextKey(program.capture.CurrentStatus()), "audio_no_sound_server");
}

TEST_F(RecorderExchange, BrokenRecordsChangeNothingHarmful)
{
    ProgramSide program(folder.Path());
    program.capture.OnRecord(ar::kSamplesId, std::string());             // no data: ignored
    program.capture.OnRecord(ar::kValuesId, std::string(100, '\x7f'));   // too long: cut to six
    ASSERT_EQ(program.keyboard.lastValues.size(), 6u);
    EXPECT_EQ(program.keyboard.lastValues[5], 0x7f7f7f7f);
    const std::string extreme(2000, '\x80');                            // INT32_MIN-ish everywhere
    for (int i = 0; i < 3; ++i)
        program.capture.OnRecord(ar::kSamplesId, extreme);
    ASSERT_EQ(program.keyboard.levelCounts, std::vector<int>{25});
    for (int32_t level : program.keyboard.lastLevels)
        EXPECT_GE(level, 0);
}

// The real program, in a runtime folder of the test's, with no sound server to reach.
class RecorderProgram : public ::testing::Test {
protected:
    pid_t Spawn(const std::vector<std::string>& argv)
    {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.Path(), "HOME=" + runtime.Path(),
                                        "PULSE_SERVER=unix:" + runtime.Path() + "/no-server", "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()), 0);
        return pid;
    }
    // True when pid ended within the patience; its exit status in status.
    static bool Ended(pid_t pid, int& status)
    {
        for (int waited = 0; waited < kPatienceMs; waited += 20) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string BusFolder() const { return runtime.Path() + "/QV742-CORE"; }

    const std::string recorder = std::string(QV742_TEST_BINARY_DIR) + "/qv742-audiorecord";
    testsupport::TempFolder runtime;
};

TEST_F(RecorderProgram, LaunchedAnnouncesItselfAndTheProgramNoticesItsEnd)
{
    ProgramSide program(BusFolder());
    pid_t pid = -1;
    program.capture.SetLauncher([&] { return (pid = Spawn({recorder})) > 0; });
    program.capture.SwitchOn();
    EXPECT_EQ(program.capture.CurrentStatus(), AudioCapture::Status::Starting);
    // Announces itself, is started by the program and finds no sound server.
    ASSERT_TRUE(program.PumpState(ar::kNoSoundServer));
    EXPECT_TRUE(program.capture.RecorderFound());
    EXPECT_EQ(program.capture.CurrentStatus(), AudioCapture::Status::NoSoundServer);

    platform::Event gone;
    program.capture.SetGoneNotice([&gone] { gone.Set(); });
    program.capture.StartWatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(AudioCapture::kWatchPeriodMs + 200)); // seen running once
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_TRUE(Ended(pid, status));
    EXPECT_TRUE(gone.Wait(kPatienceMs));
    program.capture.StopWatch();
    program.capture.OnRecorderMessage(ar::kState, AudioCapture::kRecorderGone);
    EXPECT_FALSE(program.capture.RecorderFound());
    EXPECT_STREQ(AudioCapture::StatusTextKey(program.capture.CurrentStatus()), "audio_recorder_gone");
}

TEST_F(RecorderProgram, EndsWithTheProgramItServes)
{
    platform::MessageBus bus(BusFolder());
    ASSERT_TRUE(bus.Listen(ar::kProgramEndpoint));
    const pid_t stand = Spawn({"/bin/sleep", "60"}); // the program it serves
    const pid_t pid = Spawn({recorder});
    platform::ReadinessWaiter waiter;
    ASSERT_FALSE(waiter.Wait({bus.Fd()}, kPatienceMs).empty()); // its announcement
    platform::BusFrame hello;
    hello.message = ar::kMessage;
    hello.wParam = ar::kHello;
    hello.lParam = stand;
    ASSERT_TRUE(bus.Send(ar::kEndpoint, hello));
    kill(stand, SIGKILL);
    int status = 0;
    ASSERT_TRUE(Ended(stand, status));
    ASSERT_TRUE(Ended(pid, status));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RecorderProgram, EndsWhenToldAndWhenNobodySaysHello)
{
    platform::MessageBus bus(BusFolder());
    ASSERT_TRUE(bus.Listen(ar::kProgramEndpoint));
    pid_t pid = Spawn({recorder});
    platform::ReadinessWaiter waiter;
    ASSERT_FALSE(waiter.Wait({bus.Fd()}, kPatienceMs).empty());
    platform::BusFrame quit;
    quit.message = ar::kMessage;
    quit.wParam = ar::kQuit;
    ASSERT_TRUE(bus.Send(ar::kEndpoint, quit));
    int status = 0;
    ASSERT_TRUE(Ended(pid, status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    pid = Spawn({recorder, "--hello-timeout", "200"});
    ASSERT_TRUE(Ended(pid, status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
