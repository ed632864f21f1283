/*
 * Checks that the library's equaliser chain, running on a private PipeWire server with a simulated
 * headset, really shapes the audio it carries. SetUp starts the server, points the library and
 * tools at it through environment variables, initialises the library and waits until the chain's
 * output is linked to the simulated sink. Heard plays a multitone file into a target, records the
 * sink's monitor, and has a Python helper measure each band centre's level per channel.
 * SetEqualiser writes sliders through property calls and polls pw-dump until the chain shows the
 * gains. The tests compare the effect-off sound with direct playback, and each band's measured
 * shift with the cookbook peaking response.
 */
#include "LoadedLibrary.h"
#include "PipeWireServer.h"
#include "PropertyCalls.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kEffectSink = "qv742-effects-sink";
constexpr const char* kEffectOutput = "qv742-effects-output";
constexpr const char* kPython = "/usr/bin/python3";
// Band centres in Hz, one per slider; index i matches EQ_Slider(i+1) and the chain's eq_(i+1)
// control.
constexpr std::array<double, 10> kCentres = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr double kSampleRate = 48000;
// A Q of about the square root of two, which is a bandwidth of roughly one octave.
constexpr double kBandQ = 1.414;

using Levels = std::array<double, kCentres.size()>;

std::string Tones()
{
    return std::string(QV742_TEST_SOURCE_DIR) + "/tests/osconflib/tones.py";
}

bool NumpyInstalled()
{
    // Only exit status 0 counts as installed; a missing interpreter or a failed import both give
    // non-zero.
    return std::system((std::string(kPython) + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0;
}

// The gain in dB at frequency of a peaking filter as Robert Bristow-Johnson's audio EQ cookbook
// gives it, digital at 48 kHz.
double PeakingResponse(double centre, double gain, double frequency)
{
    const double w0 = 2 * M_PI * centre / kSampleRate;
    // Amplitude as the cookbook defines it, the square root of the linear gain: 12 dB gives about
    // 1.995.
    const double a = std::pow(10.0, gain / 40);
    const double alpha = std::sin(w0) / (2 * kBandQ);
    const std::array<double, 3> b = {1 + alpha * a, -2 * std::cos(w0), 1 - alpha * a};
    const std::array<double, 3> d = {1 + alpha / a, -2 * std::cos(w0), 1 - alpha / a};
    // The response is |B|/|D| evaluated on the unit circle at the tone. At frequency == centre
    // this ratio is a squared, so the result equals gain exactly.
    const double w = 2 * M_PI * frequency / kSampleRate;
    auto magnitude = [w](const std::array<double, 3>& c) {
        // Real and imaginary parts of c0 + c1·e^(-jw) + c2·e^(-2jw).
        double re = c[0] + c[1] * std::cos(w) + c[2] * std::cos(2 * w);
        double im = -c[1] * std::sin(w) - c[2] * std::sin(2 * w);
        return std::hypot(re, im);
    };
    return 20 * std::log10(magnitude(b) / magnitude(d));
}

// The library on a PipeWire of the test's own with the headset's stand-ins, a simulated headset
// and a fresh store; the chain is up and linked to the headset's output before a test starts.
class EqualiserSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips rather than fails when the tools are absent.
        if (!PipeWireServer::Installed() || !NumpyInstalled())
            GTEST_SKIP() << "pipewire, wireplumber, pipewire-bin, dbus-daemon or python3-numpy is not installed";
        ASSERT_TRUE(m_lib.AllBound()) << dlerror();
        m_server = std::make_unique<PipeWireServer>();
        ASSERT_TRUE(m_server->Ready()) << m_server->Logs();
        // Copies the server's environment so that the library and every tool reach this test's
        // server and not the user's.
        for (const auto& [name, value] : m_server->Environment())
            SetEnv(name, value);
        // A data folder inside the server's folder gives each test a fresh store.
        SetEnv("XDG_DATA_HOME", m_server->Folder() + "/data");
        SetEnv("QV742_SIM", "headset");
        ASSERT_EQ(m_lib.init(), OSCONF_RESULT_OK);
        m_playback = m_lib.Device(OSCONF_LIST_PLAYBACK);
        ASSERT_TRUE(PipeWireServer::PollUntil([this] {
            return m_server->Linked(std::string(kEffectOutput) + ":output_FL",
                                    std::string(osconf::HeadsetNodes::kSimulatedSink) + ":playback_FL");
        })) << m_server->Logs();
        m_tones = m_server->Folder() + "/tones.wav";
        std::vector<std::string> make = {kPython, Tones(), "make", m_tones, "2", "0.02"};
        for (double centre : kCentres)
            make.push_back(std::to_string(centre));
        m_server->Tool(make);
    }
    void TearDown() override
    {
        // A skipped SetUp leaves m_server null, and unInit is then not called.
        if (m_server && m_server->Ready())
            m_lib.unInit();
    }

    // Sets the bands to levels (dB) and the equaliser on or off, and waits until the chain's
    // controls read them back.
    void SetEqualiser(bool on, const std::array<int32_t, kCentres.size()>& levels)
    {
        PropertyCalls<OsConfPropertyControlFn> calls(m_lib.propertyControl);
        for (size_t band = 0; band < levels.size(); ++band) {
            // Builds EQ_Slider1 to EQ_Slider9 from u'1' + band; band 9 needs the two-digit "10".
            std::u16string name = u"EQ_Slider" + std::u16string(band == 9 ? u"10" : std::u16string(1, u'1' + band));
            ASSERT_EQ(calls.WriteInteger(m_playback, name.c_str(), levels[band]), OSCONF_RESULT_OK);
        }
        ASSERT_EQ(calls.WriteInteger(m_playback, u"Enable_EQ_GFX", on ? 1 : 0), OSCONF_RESULT_OK);
        for (size_t band = 0; band < levels.size(); ++band) {
            // With the equaliser off, the chain's gains are expected at 0 whatever the sliders
            // hold.
            const double wanted = on ? levels[band] : 0;
            ASSERT_TRUE(PipeWireServer::PollUntil([&] { return ControlValue(band) == wanted; }))
                << "band " << band + 1 << " never reached " << wanted;
        }
    }

    // The chain's gain control of band as the server shows it; NaN when not found.
    double ControlValue(size_t band) const
    {
        const std::string dump = m_server->Tool({"pw-dump", kEffectSink});
        // The surrounding quotes keep "eq_1:Gain" from matching eq_10. rfind takes the last
        // occurrence, and the trailing comma puts the value right after the key.
        const std::string key = "\"eq_" + std::to_string(band + 1) + ":Gain\",";
        size_t at = dump.rfind(key);
        // NaN never equals a wanted gain, so a missing control keeps the poll waiting.
        return at == std::string::npos ? NAN : std::strtod(dump.c_str() + at + key.size(), nullptr);
    }

    // The tones played into target as the headset's output gave them out: per channel, the
    // level of each band's centre in dBFS.
    std::array<Levels, 2> Heard(const std::string& target)
    {
        const std::string recording = m_server->Folder() + "/heard.wav";
        // stream.capture.sink makes pw-record take the sink's monitor, i.e. what the headset's
        // output plays.
        auto recorder = m_server->Start({"pw-record", "--target", osconf::HeadsetNodes::kSimulatedSink, "-P",
                                         "{ stream.capture.sink = true }", "--format", "f32", "--rate", "48000",
                                         "--channels", "2", recording},
                                        "record.txt");
        // Waits for the monitor link before playing, so the start of the tones is not lost.
        EXPECT_TRUE(PipeWireServer::PollUntil([this] {
            return m_server->Linked(std::string(osconf::HeadsetNodes::kSimulatedSink) + ":monitor_FL", "pw-record:input_FL");
        }));
        m_server->Tool({"pw-play", "--target", target, m_tones});
        // Waits for the recorder to exit before the file is measured.
        kill(recorder->Pid(), SIGINT);
        recorder->WaitForEnd();
        std::array<Levels, 2> heard{};
        for (int channel = 0; channel < 2; ++channel) {
            std::vector<std::string> measure = {kPython, Tones(), "levels", recording, std::to_string(channel)};
            for (double centre : kCentres)
                measure.push_back(std::to_string(centre));
            std::istringstream lines(m_server->Tool(measure));
            // The helper prints one level per centre in kCentres order; fewer numbers leave the
            // stream failed.
            for (double& level : heard[channel])
                lines >> level;
            EXPECT_FALSE(lines.fail()) << "no levels measured";
        }
        return heard;
    }

    void SetEnv(const std::string& name, const std::string& value)
    {
        m_names.push_back(name);
        // A std::list keeps each name's storage in place as more are added, so the pointer handed
        // over stays valid for the fixture's life.
        m_env.push_back(std::make_unique<testsupport::ScopedEnv>(m_names.back().c_str(), value));
    }

    const LoadedLibrary& m_lib = LoadedLibrary::Get();
    std::unique_ptr<PipeWireServer> m_server;
    std::list<std::string> m_names;
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> m_env;
    OsConfDeviceRecord m_playback{};
    std::string m_tones;
};

TEST_F(EqualiserSound, EffectsOffLeaveTheSoundAsItWas)
{
    // The baseline bypasses the chain entirely.
    const std::array<Levels, 2> direct = Heard(osconf::HeadsetNodes::kSimulatedSink);
    // Non-zero sliders with the equaliser off must not colour the sound; each tone must match
    // within 0.1 dB.
    SetEqualiser(false, {12, -12, 6, -24, 24, -6, 12, -12, 9, 12});
    const std::array<Levels, 2> through = Heard(kEffectSink);
    for (int channel = 0; channel < 2; ++channel) {
        for (size_t tone = 0; tone < kCentres.size(); ++tone)
            EXPECT_NEAR(through[channel][tone], direct[channel][tone], 0.1)
                << kCentres[tone] << " Hz, channel " << channel;
    }
}

// Each band in turn, the others at 0: its centre moves by the slider's dB, every other tone as
// a peaking filter of one octave moves it.
TEST_F(EqualiserSound, EachBandMovesItsCentreByTheSlidersDecibelsAndItsNeighboursAsAPeakingFilter)
{
    // {} sets every band to 0, giving a reference through the chain itself, so any level change
    // the chain makes cancels in the differences.
    SetEqualiser(true, {});
    const std::array<Levels, 2> flat = Heard(kEffectSink);
    const std::array<int32_t, kCentres.size()> gains = {12, -12, 6, -24, 24, -6, 12, -12, 9, 12};
    for (size_t band = 0; band < kCentres.size(); ++band) {
        // Only one band is non-zero per round.
        std::array<int32_t, kCentres.size()> levels{};
        levels[band] = gains[band];
        SetEqualiser(true, levels);
        const std::array<Levels, 2> heard = Heard(kEffectSink);
        for (int channel = 0; channel < 2; ++channel) {
            // Example: band 4 at -24 dB expects -24 at 250 Hz, and smaller cuts at 125 and 500 Hz
            // as PeakingResponse gives them, each within 1 dB.
            for (size_t tone = 0; tone < kCentres.size(); ++tone)
                EXPECT_NEAR(heard[channel][tone] - flat[channel][tone],
                            PeakingResponse(kCentres[band], gains[band], kCentres[tone]), 1.0)
                    << "band " << band + 1 << " at " << gains[band] << " dB, tone " << kCentres[tone]
                    << " Hz, channel " << channel;
        }
    }
}

} // namespace
