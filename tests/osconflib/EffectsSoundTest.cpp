#include "LoadedLibrary.h"
#include "PipeWireServer.h"
#include "PropertyCalls.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <cmath>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// PipeWire's modules allocate through frames without frame pointers; the leak checker walks the
// whole stack so that its suppression for the module loader can match.
extern "C" const char* __lsan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {

constexpr const char* kEffectSink = "qv742-effects-sink";
constexpr const char* kEffectOutput = "qv742-effects-output";
constexpr const char* kMicrophoneInput = "qv742-effects-microphone-input";
constexpr const char* kEffectMicrophone = "qv742-effects-microphone";
constexpr const char* kSpeaker = "qv742-test-speaker";
constexpr const char* kPython = "/usr/bin/python3";
constexpr std::array<double, 10> kCentres = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr double kSampleRate = 48000;
constexpr double kBandQ = 1.414;

using Levels = std::array<double, kCentres.size()>;

std::string Tones()
{
    return std::string(QV742_TEST_SOURCE_DIR) + "/tests/osconflib/tones.py";
}

bool NumpyInstalled()
{
    return std::system((std::string(kPython) + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0;
}

// The gain in dB at frequency of a peaking filter as Robert Bristow-Johnson's audio EQ cookbook
// gives it, digital at 48 kHz.
double PeakingResponse(double centre, double gain, double frequency)
{
    const double w0 = 2 * M_PI * centre / kSampleRate;
    const double a = std::pow(10.0, gain / 40);
    const double alpha = std::sin(w0) / (2 * kBandQ);
    const std::array<double, 3> b = {1 + alpha * a, -2 * std::cos(w0), 1 - alpha * a};
    const std::array<double, 3> d = {1 + alpha / a, -2 * std::cos(w0), 1 - alpha / a};
    const double w = 2 * M_PI * frequency / kSampleRate;
    auto magnitude = [w](const std::array<double, 3>& c) {
        double re = c[0] + c[1] * std::cos(w) + c[2] * std::cos(2 * w);
        double im = -c[1] * std::sin(w) - c[2] * std::sin(2 * w);
        return std::hypot(re, im);
    };
    return 20 * std::log10(magnitude(b) / magnitude(d));
}

// The library on a PipeWire of the test's own with the headset's stand-ins, a simulated headset
// and a fresh store; both chains are up and linked to the headset's nodes before a test starts.
class EffectsSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PipeWireServer::Installed() || !NumpyInstalled())
            GTEST_SKIP() << "pipewire, wireplumber, pipewire-bin, dbus-daemon or python3-numpy is not installed";
        ASSERT_TRUE(m_lib.AllBound()) << dlerror();
        m_server = std::make_unique<PipeWireServer>();
        ASSERT_TRUE(m_server->Ready()) << m_server->Logs();
        for (const auto& [name, value] : m_server->Environment())
            SetEnv(name, value);
        SetEnv("XDG_DATA_HOME", m_server->Folder() + "/data");
        SetEnv("QV742_SIM", "headset");
        if (!m_libraryHere)
            return;
        ASSERT_EQ(m_lib.init(), OSCONF_RESULT_OK);
        m_playback = m_lib.Device(OSCONF_LIST_PLAYBACK);
        m_capture = m_lib.Device(OSCONF_LIST_CAPTURE);
        ASSERT_TRUE(PipeWireServer::PollUntil([this] {
            return m_server->Linked(std::string(kEffectOutput) + ":output_FL",
                                    std::string(osconf::HeadsetNodes::kSimulatedSink) + ":playback_FL") &&
                   m_server->Linked(std::string(osconf::HeadsetNodes::kSimulatedSource) + ":capture_MONO",
                                    std::string(kMicrophoneInput) + ":input_MONO");
        })) << m_server->Logs();
        m_tones = m_server->Folder() + "/tones.wav";
        // Three seconds: the loudest second is measured, and one clear of a dropout of a busy
        // machine's sound server is then at hand.
        std::vector<std::string> make = {kPython, Tones(), "make", m_tones, "3", "0.02"};
        for (double centre : kCentres)
            make.push_back(std::to_string(centre));
        m_server->Tool(make);
    }
    void TearDown() override
    {
        if (m_server && m_server->Ready() && m_libraryHere)
            m_lib.unInit();
    }

    // Sets the bands to levels (dB) and the equaliser on or off, and waits until the chain's
    // controls read them back.
    void SetEqualiser(bool on, const std::array<int32_t, kCentres.size()>& levels)
    {
        PropertyCalls<OsConfPropertyControlFn> calls(m_lib.propertyControl);
        for (size_t band = 0; band < levels.size(); ++band) {
            std::u16string name = u"EQ_Slider" + std::u16string(band == 9 ? u"10" : std::u16string(1, u'1' + band));
            ASSERT_EQ(calls.WriteInteger(m_playback, name.c_str(), levels[band]), OSCONF_RESULT_OK);
        }
        ASSERT_EQ(calls.WriteInteger(m_playback, u"Enable_EQ_GFX", on ? 1 : 0), OSCONF_RESULT_OK);
        for (size_t band = 0; band < levels.size(); ++band) {
            const double wanted = on ? levels[band] : 0;
            const std::string control = "eq_" + std::to_string(band + 1) + ":Gain";
            ASSERT_TRUE(PipeWireServer::PollUntil([&] { return ControlValue(kEffectSink, control) == wanted; }))
                << control << " never reached " << wanted;
        }
    }

    // A chain's control as the server shows it on node; NaN when not found.
    double ControlValue(const char* node, const std::string& control) const
    {
        const std::string dump = m_server->Tool({"pw-dump", node});
        const std::string key = "\"" + control + "\",";
        size_t at = dump.rfind(key);
        return at == std::string::npos ? NAN : std::strtod(dump.c_str() + at + key.size(), nullptr);
    }

    // What node gave out while play() ran: a 32-bit float WAV file of channels, recorded from
    // a sink's monitor or from a source.
    std::string Record(const std::string& node, int channels, const std::function<void()>& play)
    {
        const std::string recording = m_server->Folder() + "/heard.wav";
        std::vector<std::string> record = {"pw-record", "--target", node, "--format", "f32", "--rate", "48000",
                                           "--channels", std::to_string(channels), recording};
        if (channels == 2)
            record.insert(record.begin() + 1, {"-P", "{ stream.capture.sink = true }"});
        auto recorder = m_server->Start(record, "record.txt");
        EXPECT_TRUE(PipeWireServer::PollUntil([&] {
            return m_server->Linked("", channels == 2 ? "pw-record:input_FL" : "pw-record:input_MONO");
        }));
        play();
        kill(recorder->Pid(), SIGINT);
        recorder->WaitForEnd();
        return recording;
    }

    // The tones played into target as the headset's output gave them out: per channel, the
    // level of each band's centre in dBFS.
    std::array<Levels, 2> Heard(const std::string& target)
    {
        const std::string recording = Record(osconf::HeadsetNodes::kSimulatedSink, 2,
                                             [&] { m_server->Tool({"pw-play", "--target", target, m_tones}); });
        std::array<Levels, 2> heard{};
        for (int channel = 0; channel < 2; ++channel) {
            std::vector<std::string> measure = {kPython, Tones(), "levels", recording, std::to_string(channel)};
            for (double centre : kCentres)
                measure.push_back(std::to_string(centre));
            std::istringstream lines(m_server->Tool(measure));
            for (double& level : heard[channel])
                lines >> level;
            EXPECT_FALSE(lines.fail()) << "no levels measured";
        }
        return heard;
    }

    // The strongest frequency the applications hear from the headset's microphone while
    // someone sings file into it.
    double MicrophonePitch(const std::string& file)
    {
        const std::string recording = Record(kEffectMicrophone, 1, [&] { Speak(file); });
        return Measured({kPython, Tones(), "pitch", recording, "0"});
    }

    // The number a measuring tool printed; NaN, and a failure, when it printed none.
    double Measured(const std::vector<std::string>& tool)
    {
        const std::string output = m_server->Tool(tool);
        char* end = nullptr;
        const double value = std::strtod(output.c_str(), &end);
        if (end == output.c_str()) {
            ADD_FAILURE() << "nothing measured: " << output;
            return NAN;
        }
        return value;
    }

    // Plays file into the microphone's stand-in: a stream linked by hand, as the session
    // manager links playback only to sinks.
    void Speak(const std::string& file)
    {
        auto speaker =
            m_server->Start({"pw-play", "--target", "0", "-P", std::string("{ node.name = ") + kSpeaker + " }", file},
                            "speaker.txt");
        const std::string from = std::string(kSpeaker) + ":output_FL";
        const std::string to = std::string(osconf::HeadsetNodes::kSimulatedSource) + ":input_MONO";
        EXPECT_TRUE(PipeWireServer::PollUntil([&] {
            m_server->Tool({"pw-link", from, to});
            return m_server->Linked(from, to);
        }));
        speaker->WaitForEnd();
    }

    void SetEnv(const std::string& name, const std::string& value)
    {
        m_names.push_back(name);
        m_env.push_back(std::make_unique<testsupport::ScopedEnv>(m_names.back().c_str(), value));
    }

    const LoadedLibrary& m_lib = LoadedLibrary::Get();
    std::unique_ptr<PipeWireServer> m_server;
    std::list<std::string> m_names;
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> m_env;
    OsConfDeviceRecord m_playback{};
    OsConfDeviceRecord m_capture{};
    std::string m_tones;
    // False: the test runs the library in a process of its own.
    bool m_libraryHere = true;
};

TEST_F(EffectsSound, EffectsOffLeaveTheSoundAsItWas)
{
    PropertyCalls<OsConfPropertyControlFn> calls(m_lib.propertyControl);
    EXPECT_EQ(calls.Read(m_playback, u"GetUnavailableFeature"), "0") << "every effect is heard on PipeWire";
    const std::array<Levels, 2> direct = Heard(osconf::HeadsetNodes::kSimulatedSink);
    SetEqualiser(false, {12, -12, 6, -24, 24, -6, 12, -12, 9, 12});
    const std::array<Levels, 2> through = Heard(kEffectSink);
    for (int channel = 0; channel < 2; ++channel) {
        for (size_t tone = 0; tone < kCentres.size(); ++tone)
            EXPECT_NEAR(through[channel][tone], direct[channel][tone], 0.1)
                << kCentres[tone] << " Hz, channel " << channel;
    }
    const std::string noise = m_server->Folder() + "/noise.wav";
    m_server->Tool({kPython, Tones(), "noisy", noise, "2"});
    // A server too busy to keep up drops a period now and then; a chain that changes the sound
    // differs in every take.
    double difference = 1.0;
    for (int take = 0; take < 3 && difference != 0.0; ++take) {
        const std::string recording = Record(osconf::HeadsetNodes::kSimulatedSink, 2,
                                             [&] { m_server->Tool({"pw-play", "--target", kEffectSink, noise}); });
        difference = Measured({kPython, Tones(), "difference", noise, recording});
    }
    EXPECT_EQ(difference, 0.0) << "bit for bit";
}

// Each band in turn, the others at 0: its centre moves by the slider's dB, every other tone as
// a peaking filter of one octave moves it.
TEST_F(EffectsSound, EachBandMovesItsCentreByTheSlidersDecibelsAndItsNeighboursAsAPeakingFilter)
{
    SetEqualiser(true, {});
    const std::array<Levels, 2> flat = Heard(kEffectSink);
    const std::array<int32_t, kCentres.size()> gains = {12, -12, 6, -24, 24, -6, 12, -12, 9, 12};
    for (size_t band = 0; band < kCentres.size(); ++band) {
        std::array<int32_t, kCentres.size()> levels{};
        levels[band] = gains[band];
        SetEqualiser(true, levels);
        const std::array<Levels, 2> heard = Heard(kEffectSink);
        for (int channel = 0; channel < 2; ++channel) {
            for (size_t tone = 0; tone < kCentres.size(); ++tone)
                EXPECT_NEAR(heard[channel][tone] - flat[channel][tone],
                            PeakingResponse(kCentres[band], gains[band], kCentres[tone]), 1.0)
                    << "band " << band + 1 << " at " << gains[band] << " dB, tone " << kCentres[tone]
                    << " Hz, channel " << channel;
        }
    }
}

} // namespace

namespace {

// Each voice type moves a sung 440 Hz tone by its interval in semitones.
TEST_F(EffectsSound, EachVoiceTypeMovesTheMicrophonesPitchByItsInterval)
{
    const std::string a440 = m_server->Folder() + "/a440.wav";
    m_server->Tool({kPython, Tones(), "make", a440, "3", "0.1", "440"});
    PropertyCalls<OsConfPropertyControlFn> calls(m_lib.propertyControl);
    EXPECT_NEAR(MicrophonePitch(a440), 440.0, 440.0 * 0.02) << "voice changer off";
    ASSERT_EQ(calls.WriteInteger(m_capture, u"Enable_MAGICVOICE", 1), OSCONF_RESULT_OK);
    const struct {
        int32_t type;
        int semitones;
    } voices[] = {{0, -4}, {1, 4}, {2, -12}, {3, 12}};
    for (const auto& voice : voices) {
        ASSERT_EQ(calls.WriteInteger(m_capture, u"MagicVoice_Selection", voice.type), OSCONF_RESULT_OK);
        ASSERT_TRUE(PipeWireServer::PollUntil(
            [&] { return ControlValue(kMicrophoneInput, "voice:Semitones") == voice.semitones; }))
            << "voice type " << voice.type << m_server->Logs();
        const double wanted = 440.0 * std::pow(2.0, voice.semitones / 12.0);
        EXPECT_NEAR(MicrophonePitch(a440), wanted, wanted * 0.02) << "voice type " << voice.type;
    }
}

} // namespace

namespace {

// The room effect leaves the sound ringing after it stops, longer in a larger room; off, the
// sound stops with the tone.
TEST_F(EffectsSound, TheRoomEffectRingsOnAfterTheSoundStopsLongerInALargerRoom)
{
    const std::string burst = m_server->Folder() + "/burst.wav";
    m_server->Tool({kPython, Tones(), "burst", burst, "0.5", "0.1", "1000"});
    PropertyCalls<OsConfPropertyControlFn> calls(m_lib.propertyControl);
    auto tail = [&] {
        const std::string recording = Record(osconf::HeadsetNodes::kSimulatedSink, 2,
                                             [&] { m_server->Tool({"pw-play", "--target", kEffectSink, burst}); });
        return Measured({kPython, Tones(), "tail", recording, "0", "0.5"});
    };
    EXPECT_LT(tail(), -90.0) << "room effect off";
    ASSERT_EQ(calls.WriteInteger(m_playback, u"RFX_ENVIRONMENT", 2), OSCONF_RESULT_OK); // concert hall
    ASSERT_EQ(calls.WriteInteger(m_playback, u"RFX_ROOMSIZE", 0), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteInteger(m_playback, u"Enable_RFX_GFX", 1), OSCONF_RESULT_OK);
    ASSERT_TRUE(PipeWireServer::PollUntil([&] { return ControlValue(kEffectSink, "reverb:Roomsize (m)") > 0; }));
    const double small = tail();
    EXPECT_GT(small, -60.0) << "a concert hall";
    ASSERT_EQ(calls.WriteInteger(m_playback, u"RFX_ROOMSIZE", 100), OSCONF_RESULT_OK);
    ASSERT_TRUE(
        PipeWireServer::PollUntil([&] { return ControlValue(kEffectSink, "reverb:Roomsize (m)") > 19.6 * 1.9; }));
    // Twice the reverberation time halves the decay in dB a second: some 4 dB more here.
    EXPECT_GT(tail(), small + 2.0) << "a concert hall twice the size rings longer";
}

} // namespace

namespace {

// The library in a process of its own that dies: the chain goes with it, and the sound it
// carried goes on to the headset.
class EffectsHostCrash : public EffectsSound {
protected:
    EffectsHostCrash() { m_libraryHere = false; }
};

TEST_F(EffectsHostCrash, APlayingStreamGoesBackToTheHeadsetWhenTheProgramDies)
{
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        m_lib.init();
        for (;;)
            pause();
    }
    const std::string sink = std::string(osconf::HeadsetNodes::kSimulatedSink) + ":playback_FL";
    const std::string chainSink = std::string(kEffectSink) + ":playback_FL";
    EXPECT_TRUE(PipeWireServer::PollUntil(
        [&] { return m_server->Linked(std::string(kEffectOutput) + ":output_FL", sink); }));
    const std::string music = m_server->Folder() + "/music.wav";
    m_server->Tool({kPython, Tones(), "make", music, "60", "0.05", "440"});
    // Played to the default output, as an application plays.
    auto player = m_server->Start({"pw-play", "-P", std::string("{ node.name = ") + kSpeaker + " }", music}, "player.txt");
    const std::string played = std::string(kSpeaker) + ":output_FL";
    EXPECT_TRUE(PipeWireServer::PollUntil([&] { return m_server->Linked(played, chainSink); }))
        << "the chain's sink is the default output where the headset's would be";
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
    EXPECT_TRUE(PipeWireServer::PollUntil([&] { return m_server->Linked(played, sink); })) << m_server->Logs();
}

} // namespace

namespace {

// Noise cancelling lowers steady noise and keeps a voice spoken over it: a tone in syllables.
TEST_F(EffectsSound, NoiseCancellingLowersSteadyNoiseAndKeepsTheVoice)
{
    const std::string voice = m_server->Folder() + "/voice.wav";
    m_server->Tool({kPython, Tones(), "voice", voice, "3", "3", "0.05", "0.3", "1000"});
    auto heard = [&] {
        const std::string recording = Record(kEffectMicrophone, 1, [&] { Speak(voice); });
        return std::pair(Measured({kPython, Tones(), "noise", recording, "0", "3"}),
                         Measured({kPython, Tones(), "levels", recording, "0", "1000"}));
    };
    const auto [noise, tone] = heard();
    PropertyCalls<OsConfPropertyControlFn> calls(m_lib.propertyControl);
    ASSERT_EQ(calls.WriteInteger(m_capture, u"Enable_ENC_LFX", 1), OSCONF_RESULT_OK);
    ASSERT_TRUE(PipeWireServer::PollUntil(
        [&] { return ControlValue(kMicrophoneInput, "denoise:Suppression (dB)") == -30; }))
        << m_server->Logs();
    const auto [cleanNoise, cleanTone] = heard();
    EXPECT_LT(cleanNoise, noise - 10.0) << "steady noise lowered by at least 10 dB";
    EXPECT_NEAR(cleanTone, tone, 3.0) << "the voice keeps its level";
}

} // namespace

namespace {

// Surround renders each loudspeaker of a 7.1 set-up as a head hears it: a click from the rear
// left reaches the left ear first and the right ear later and weaker. Off, the sink takes two
// channels and a click on the left stays on the left, as it was.
TEST_F(EffectsSound, SurroundLetsTheFarEarHearALeftClickLaterAndWeaker)
{
    auto arrivals = [&](int channel, int channels) {
        const std::string click = m_server->Folder() + "/click.wav";
        m_server->Tool({kPython, Tones(), "click", click, std::to_string(channel), std::to_string(channels)});
        std::array<std::pair<double, double>, 2> ears{{{-1, -240.0}, {-1, -240.0}}};
        // Every case is heard on one ear at least; a take that heard nothing met a busy server.
        for (int take = 0; take < 3 && ears[0].second <= -200 && ears[1].second <= -200; ++take) {
            const std::string recording = Record(osconf::HeadsetNodes::kSimulatedSink, 2,
                                                 [&] { m_server->Tool({"pw-play", "--target", kEffectSink, click}); });
            for (int ear = 0; ear < 2; ++ear) {
                std::istringstream line(m_server->Tool({kPython, Tones(), "arrival", recording, std::to_string(ear)}));
                line >> ears[ear].first >> ears[ear].second;
            }
        }
        return ears;
    };
    const auto off = arrivals(0, 2);
    EXPECT_NEAR(off[0].second, 20 * std::log10(0.5), 0.1) << "surround off: the left click as it was";
    EXPECT_LT(off[1].second, -120.0) << "surround off: nothing on the right";

    PropertyCalls<OsConfPropertyControlFn> calls(m_lib.propertyControl);
    ASSERT_EQ(calls.WriteInteger(m_playback, u"VirtualSurroundEffectControl", 1), OSCONF_RESULT_OK);
    ASSERT_TRUE(PipeWireServer::PollUntil([&] {
        return m_server->Tool({"pw-link", "-i"}).find(std::string(kEffectSink) + ":playback_RL") != std::string::npos &&
               m_server->Linked(std::string(kEffectOutput) + ":output_FR",
                                std::string(osconf::HeadsetNodes::kSimulatedSink) + ":playback_FR");
    })) << m_server->Logs();
    const auto rearLeft = arrivals(4, 8); // RL
    EXPECT_GT(rearLeft[1].second, -60.0) << "the right ear hears the rear-left click";
    EXPECT_LT(rearLeft[1].second, rearLeft[0].second - 3.0) << "weaker than the left ear";
    const double lateMs = (rearLeft[1].first - rearLeft[0].first) * 1000.0 / kSampleRate;
    EXPECT_GT(lateMs, 0.1) << "and later, as sound goes round the head";
    EXPECT_LT(lateMs, 1.0);
}

} // namespace
