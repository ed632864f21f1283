#include "LoadedLibrary.h"
#include "PropertyCalls.h"
#include "PulseDaemon.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

using testsupport::ScopedEnv;

namespace {

bool AlsaPulsePluginInstalled()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
        if (std::filesystem::exists(entry.path() / "alsa-lib/libasound_module_ctl_pulse.so"))
            return true;
    }
    return false;
}

// What amixer -D pulse says of the "Capture" control: "<percent> <on|off>", empty on failure.
std::string AmixerCapture(const std::string& arguments = "sget Capture")
{
    std::string output;
    if (FILE* pipe = popen(("amixer -D pulse " + arguments + " 2>&1").c_str(), "r")) {
        char chunk[512];
        while (size_t read = fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, read);
        pclose(pipe);
    }
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(R"(Capture \d+ \[(\d+)%\] \[(on|off)\])")))
        return "";
    return match[1].str() + " " + match[2].str();
}

// The library driving the "Capture" control of ALSA's pulse plugin on a daemon of the test's own,
// checked against amixer on the same daemon both ways.
TEST(PulseMixer, MicrophoneLevelAndMuteReachTheSoundServerAndChangesMadeThereReadBack)
{
    if (!PulseDaemon::Installed() || !AlsaPulsePluginInstalled() || std::system("command -v amixer >/dev/null") != 0)
        GTEST_SKIP() << "pulseaudio, amixer or ALSA's pulse plugin (libasound2-plugins) is not installed";
    const LoadedLibrary& lib = LoadedLibrary::Get();
    ASSERT_TRUE(lib.AllBound()) << dlerror();
    PulseDaemon daemon;
    ASSERT_TRUE(daemon.Running()) << daemon.Log();
    testsupport::TempFolder data;
    ScopedEnv server("PULSE_SERVER", "unix:" + daemon.Socket());
    ScopedEnv home("HOME", daemon.Home());
    ScopedEnv config("XDG_CONFIG_HOME", daemon.Home() + "/.config");
    ScopedEnv runtime("XDG_RUNTIME_DIR", daemon.RuntimeFolder());
    ScopedEnv store("XDG_DATA_HOME", data.Path());
    ScopedEnv device("QV742_OSCONF_ALSA_DEVICE", "pulse");
    ScopedEnv simulated("QV742_SIM", "headset");

    ASSERT_EQ(lib.init(), OSCONF_RESULT_OK);
    OsConfDeviceRecord capture = lib.Device(OSCONF_LIST_CAPTURE);
    PropertyCalls<OsConfPropertyControlFn> calls(lib.propertyControl);
    EXPECT_EQ(calls.Read(capture, u"GetMaxVol"), "65536");

    ASSERT_EQ(calls.WriteFloat(capture, u"VolumeScalarControl", 0.25f, -1), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteInteger(capture, u"MuteControl", 1), OSCONF_RESULT_OK);
    EXPECT_EQ(AmixerCapture(), "25 off");

    ASSERT_EQ(AmixerCapture("sset Capture 60% cap"), "60 on");
    // The server tells the plugin of the change on its own time: wait for it, within reason.
    std::string level;
    for (int i = 0; i < 500 && (level = calls.Read(capture, u"VolumeScalarControl", -1)) != "0.6"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(level, "0.6");
    EXPECT_EQ(calls.Read(capture, u"MuteControl"), "0");
    // The server's source has no sidetone: the program leaves its monitor settings alone.
    EXPECT_EQ(calls.Read(capture, u"GetAAMaxVol"), "error " + std::to_string(OSCONF_RESULT_NOT_SUPPORTED));
    lib.unInit();
}

} // namespace
