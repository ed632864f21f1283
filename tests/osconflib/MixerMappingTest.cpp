/*
 * Tests how the library maps property values onto mixer controls. It uses an OsConfLibrary built
 * inside the test process, with FakeMixerControls standing in for a card. The fixture hands the
 * fake to Init but keeps a raw pointer to it. Tests can then set each control's range, level and
 * switch directly and see what the library wrote. Calls reach Control through a lambda, and
 * PropertyCalls turns reads into text. The last test checks PropertyValue's text form on its own.
 */
#include "FakeMixerControls.h"
#include "PropertyCalls.h"

#include "osconflib/OsConfLibrary.h"
#include "osconflib/PropertyValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using osconf::MixerControl;
using osconf::MixerRange;

namespace {

// The library on a fake card: a stereo microphone of 0..65536 with a switch and a monitor of
// -20..12 with a switch, the settings store in memory.
class MixerMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto mixer = std::make_unique<FakeMixerControls>();
        // Taken before the unique_ptr moves into the library; it stays valid for as long as
        // m_library lives.
        m_mixer = mixer.get();
        // Each control holds a range, a level and a switch state. The microphone starts at full
        // level and unmuted; the monitor starts at its lowest and muted.
        m_mixer->Of(MixerControl::Capture) = {MixerRange{0, 65536}, 65536, false};
        m_mixer->Of(MixerControl::Monitor) = {MixerRange{-20, 12}, -20, true};
        // Init takes ownership of the mixer. The capture record then comes from DeviceById, just
        // as through the C entry point.
        ASSERT_EQ(m_library.Init({}, std::move(mixer)), OSCONF_RESULT_OK);
        ASSERT_EQ(m_library.DeviceById(OSCONF_LIST_CAPTURE, 0, m_capture), OSCONF_RESULT_OK);
    }

    FakeMixerControls::Control& Mic() { return m_mixer->Of(MixerControl::Capture); }
    FakeMixerControls::Control& Monitor() { return m_mixer->Of(MixerControl::Monitor); }

    osconf::OsConfLibrary m_library;
    FakeMixerControls* m_mixer = nullptr;
    OsConfDeviceRecord m_capture{};
    // The lambda captures this to reach m_library, so PropertyCalls works on the member function
    // instead of an exported pointer.
    PropertyCalls<std::function<int(OsConfDeviceRecord, const OsConfChar*, void**, void**, int)>> m_calls{
        [this](OsConfDeviceRecord device, const OsConfChar* name, void** value, void** index, int direction) {
            return m_library.Control(device, name, value, index, direction);
        }};
};

TEST_F(MixerMapping, ScalarVolumesBecomeLevelsOfTheControlsRangeAndReadBackAsWritten)
{
    struct Case {
        const OsConfChar* name;
        int32_t index;
        float written;
        long level;
    };
    const Case cases[] = {
        {u"VolumeScalarControl", -1, 0.29f, 19005}, // 0.29 x 65536 = 19005.4
        {u"VolumeScalarControl", -1, 1.0f, 65536},
        {u"VolumeScalarControl", -1, 0.0f, 0},
        {u"AAVolumeScalarControl", 0, 0.5f, -4}, // the middle of -20..12
        {u"AAVolumeScalarControl", 0, 0.07f, -18}, // -20 + 2.24
    };
    for (const Case& c : cases) {
        ASSERT_EQ(m_calls.WriteFloat(m_capture, c.name, c.written, c.index), OSCONF_RESULT_OK);
        // After each write, the level is read straight from the fake; names starting with A belong
        // to the monitor.
        long level = c.name[0] == u'A' ? Monitor().level : Mic().level;
        EXPECT_EQ(level, c.level) << c.written;
    }
    // Reads use the fake's current level: 19005 / 65536 is 0.28999, which is shown as 0.29.
    Mic().level = 19005;
    EXPECT_EQ(m_calls.Read(m_capture, u"VolumeScalarControl", -1), "0.29");
    EXPECT_EQ(m_calls.Read(m_capture, u"VolumeControl", -1), "19005");
    Monitor().level = 12;
    // 12 is the top of -20..12, so the fraction is (12 + 20) / 32 = 1.
    EXPECT_EQ(m_calls.Read(m_capture, u"AAVolumeScalarControl", 0), "1");
    EXPECT_EQ(m_calls.Read(m_capture, u"AAVolumeControl", 1), "12");
}

TEST_F(MixerMapping, RangesAndLevelsAreTheControlsOwnUnits)
{
    // The card's own numbers, where the store alone gave GetAAMaxVol as 100.
    EXPECT_EQ(m_calls.Read(m_capture, u"GetMaxVol"), "65536");
    EXPECT_EQ(m_calls.Read(m_capture, u"GetMinVol"), "0");
    EXPECT_EQ(m_calls.Read(m_capture, u"GetVolStep"), "1");
    EXPECT_EQ(m_calls.Read(m_capture, u"GetAAMaxVol"), "12");
    EXPECT_EQ(m_calls.Read(m_capture, u"GetAAMinVol"), "-20");
    ASSERT_EQ(m_calls.WriteInteger(m_capture, u"AAVolumeControl", -3, 0), OSCONF_RESULT_OK);
    EXPECT_EQ(Monitor().level, -3);
    // 13 is one past the monitor's top of 12, and a scalar above 1 is refused too. Neither failed
    // write moves a level.
    EXPECT_EQ(m_calls.WriteInteger(m_capture, u"AAVolumeControl", 13, 0), OSCONF_RESULT_BAD_VALUE);
    EXPECT_EQ(m_calls.WriteFloat(m_capture, u"VolumeScalarControl", 1.01f, -1), OSCONF_RESULT_BAD_VALUE);
    EXPECT_EQ(Monitor().level, -3);
    EXPECT_EQ(Mic().level, 65536);
    EXPECT_EQ(m_calls.WriteInteger(m_capture, u"GetMaxVol", 5), OSCONF_RESULT_READ_ONLY);
}

TEST_F(MixerMapping, MuteIsTheSwitchOffAndChangesMadeElsewhereShow)
{
    // Mute 1 turns the switch off, which the fake records as muted true.
    ASSERT_EQ(m_calls.WriteInteger(m_capture, u"MuteControl", 1), OSCONF_RESULT_OK);
    EXPECT_EQ(Mic().muted, true);
    ASSERT_EQ(m_calls.WriteInteger(m_capture, u"AAMuteControl", 0), OSCONF_RESULT_OK);
    EXPECT_EQ(Monitor().muted, false);
    EXPECT_EQ(m_calls.WriteInteger(m_capture, u"MuteControl", 2), OSCONF_RESULT_BAD_VALUE);
    EXPECT_EQ(Mic().muted, true);

    // The fake is changed without going through the library, yet the reads show the new state, so
    // each read asks the mixer.
    Mic().muted = false;
    Monitor().muted = true;
    EXPECT_EQ(m_calls.Read(m_capture, u"MuteControl"), "0");
    EXPECT_EQ(m_calls.Read(m_capture, u"AAMuteControl"), "1");
}

TEST_F(MixerMapping, ACardWithoutMonitorOrSwitchOrGoneSaysSo)
{
    // A control with no range stands for a card without a monitor; an empty switch stands for a
    // microphone without mute.
    Monitor().range.reset();
    Mic().muted.reset();
    // No sidetone: the program skips its monitor settings on the failed range read.
    EXPECT_EQ(m_calls.Read(m_capture, u"GetAAMaxVol"), "error " + std::to_string(OSCONF_RESULT_NOT_SUPPORTED));
    EXPECT_EQ(m_calls.WriteFloat(m_capture, u"AAVolumeScalarControl", 0.5f, 0), OSCONF_RESULT_NOT_SUPPORTED);
    EXPECT_EQ(m_calls.WriteInteger(m_capture, u"MuteControl", 1), OSCONF_RESULT_NOT_SUPPORTED);
    std::u16string features = m_library.FeatureText();
    EXPECT_EQ(features.substr(0, features.find(u',')), u"131135") << "0x2003F: no monitor bit 0x40";

    // SetGone makes the fake behave like a removed card, so reads and writes fail as
    // DEVICE_FAILED.
    m_mixer->SetGone(true);
    EXPECT_EQ(m_calls.Read(m_capture, u"VolumeScalarControl", -1), "error " + std::to_string(OSCONF_RESULT_DEVICE_FAILED));
    EXPECT_EQ(m_calls.WriteFloat(m_capture, u"VolumeScalarControl", 0.5f, -1), OSCONF_RESULT_DEVICE_FAILED);
}

TEST(PropertyValueText, FractionsReadAsShortDecimals)
{
    // Fractions are rounded to at most four decimals, and trailing zeros are dropped: 0.123456
    // becomes 0.1235, and 1e-9 becomes 0.
    const std::pair<double, const char16_t*> cases[] = {
        {0.29, u"0.29"}, {1.0, u"1"}, {0.0, u"0"}, {0.289993, u"0.29"}, {0.123456, u"0.1235"}, {1e-9, u"0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(osconf::PropertyValue::Fraction(value).Text(), text) << value;
    EXPECT_EQ(osconf::PropertyValue::Integer(-13).Text(), u"-13");
}

} // namespace
