#include "LoadedLibrary.h"
#include "PropertyCalls.h"
#include "PulseDaemon.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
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
// checked against amixer on the same daemon both ways, and again on a daemon that took the
// first one's place.
TEST(PulseMixer, MicrophoneLevelAndMuteReachTheSoundServerAndChangesMadeThereReadBack)
{
    if (!PulseDaemon::Installed() || !AlsaPulsePluginInstalled() || std::system("command -v amixer >/dev/null") != 0)
        GTEST_SKIP() << "pulseaudio, amixer or ALSA's pulse plugin (libasound2-plugins) is not installed";
    const LoadedLibrary& lib = LoadedLibrary::Get();
    ASSERT_TRUE(lib.AllBound()) << dlerror();
    auto daemon = std::make_unique<PulseDaemon>();
    ASSERT_TRUE(daemon->Running()) << daemon->Log();
    // The client side (this process and amixer) has folders of its own too.
    testsupport::TempFolder client;
    std::filesystem::create_directories(client / ".config/pulse");
    std::filesystem::create_directories(client / "run");
    chmod((client / "run").c_str(), 0700);
    testsupport::WriteFileBytes(client / ".config/pulse/client.conf", "autospawn = no\n");
    ScopedEnv home("HOME", client.Path());
    ScopedEnv config("XDG_CONFIG_HOME", client / ".config");
    ScopedEnv runtime("XDG_RUNTIME_DIR", client / "run");
    ScopedEnv store("XDG_DATA_HOME", client / "data");
    ScopedEnv server("PULSE_SERVER", "unix:" + daemon->Socket());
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

    // As a headset unplugged and plugged again: the library opens the device anew.
    daemon = std::make_unique<PulseDaemon>();
    ASSERT_TRUE(daemon->Running()) << daemon->Log();
    ScopedEnv secondServer("PULSE_SERVER", "unix:" + daemon->Socket());
    EXPECT_EQ(calls.WriteFloat(capture, u"VolumeScalarControl", 0.4f, -1), OSCONF_RESULT_OK);
    EXPECT_EQ(AmixerCapture(), "40 on");
    lib.unInit();
}

} // namespace
