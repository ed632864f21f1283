/*
 * Checks LightSyncEffect apart from any window or device. It covers how each product kind's mode
 * numbers map to and from the shared sync modes, when frames fall for a given speed, and the
 * colour each mode produces. Each test builds settings with Sync, calls Start, then feeds Advance
 * rising millisecond times and reads Colour. Advance returns the delay before the next frame is
 * due, or kNoWake when no frame follows.
 */
#include "app/LightSyncEffect.h"
#include "device/lighting/LightTables.h"

#include <gtest/gtest.h>

using namespace lighting;

namespace {

// Brightness 4 and red 7 are fixed, so colour expectations only vary the mode, speed, direction
// and multicolour flag.
LightSyncSettings Sync(int mode, int speed, int direction = 1, bool multi = true)
{
    LightSyncSettings settings;
    settings.mode = static_cast<uint8_t>(mode);
    settings.brightness = 4;
    settings.speed = static_cast<uint8_t>(speed);
    settings.direction = static_cast<uint8_t>(direction);
    settings.multiColor = multi ? 1 : 0;
    settings.red = 7;
    return settings;
}

} // namespace

TEST(LightSyncEffectTest, ModesMapBetweenEveryKindAndTheSyncModes)
{
    struct Case {
        int kind, mode, sync;
    };
    // Each row holds a product kind, a mode of that kind, and its sync mode; -1 marks a mode with
    // no synchronised form.
    const Case cases[] = {{2, 10, LightSyncEffect::kOff},     {1, 28, LightSyncEffect::kOff},
                          {2, 3, LightSyncEffect::kSpectrum}, {3, 1, LightSyncEffect::kSpectrum},
                          {1, 5, LightSyncEffect::kBreathing}, {7, 4, LightSyncEffect::kBlink},
                          {2, 4, -1},                          {3, 6, -1}, {6, 3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(LightSyncEffect::SyncModeOf(c.kind, c.mode), c.sync) << "kind " << c.kind << " mode " << c.mode;
    EXPECT_EQ(LightSyncEffect::DeviceModeOf(1, LightSyncEffect::kOff), 28) << "a mouse going dark turns the keyboard off";
    EXPECT_EQ(LightSyncEffect::DeviceModeOf(3, LightSyncEffect::kStatic), 3);
    // Kind 4 has no mode for static.
    EXPECT_EQ(LightSyncEffect::DeviceModeOf(4, LightSyncEffect::kStatic), -1);
}

TEST(LightSyncEffectTest, FramesRunAtTheSpeedsIntervalAndEveryTickPastIndexFour)
{
    LightSyncEffect spectrum;
    spectrum.Start(Sync(LightSyncEffect::kSpectrum, 4));
    // At speed 4 frames are 7 ms apart: the frame at 100 shows Rainbow(1), 106 keeps it, and 107
    // moves to Rainbow(2).
    EXPECT_EQ(spectrum.Advance(100), 7);
    EXPECT_EQ(spectrum.Colour(), PackLight(Rainbow(1), 255));
    spectrum.Advance(106);
    EXPECT_EQ(spectrum.Colour(), PackLight(Rainbow(1), 255));
    spectrum.Advance(107);
    EXPECT_EQ(spectrum.Colour(), PackLight(Rainbow(2), 255));

    LightSyncEffect fast;
    fast.Start(Sync(LightSyncEffect::kSpectrum, 9));
    // At speed 9 three calls one millisecond apart reach Rainbow(3), so each call gives a frame.
    fast.Advance(0);
    fast.Advance(1);
    fast.Advance(2);
    EXPECT_EQ(fast.Colour(), PackLight(Rainbow(3), 255));
}

TEST(LightSyncEffectTest, BreathingWithDirectionZeroRunsTheCurveBackwards)
{
    LightSyncEffect breathing;
    breathing.Start(Sync(LightSyncEffect::kBreathing, 4, 0, false));
    breathing.Advance(0);
    // Direction 0 starts at the last curve entry, 127, and steps down to 126 after 7 ms. The level
    // is 255 times the entry divided by 256.
    EXPECT_EQ(breathing.Colour(), PackLight({7, 0, 0}, 255 * kBreathingCurve[127] / 256));
    breathing.Advance(7);
    EXPECT_EQ(breathing.Colour(), PackLight({7, 0, 0}, 255 * kBreathingCurve[126] / 256));
}

TEST(LightSyncEffectTest, BlinkAtSpeedZeroTogglesEvery5600Milliseconds)
{
    LightSyncEffect blink;
    blink.Start(Sync(LightSyncEffect::kBlink, 0, 1, false));
    blink.Advance(10000);
    EXPECT_EQ(blink.Colour(), PackLight({7, 0, 0}, 255));
    // Ticks of 28 ms up to just before 5600 ms must leave the light on.
    for (uint64_t t = 10000 + 28; t < 15600; t += 28)
        blink.Advance(t);
    EXPECT_EQ(LightLevelOf(blink.Colour()), 255) << "still on before 5600 ms";
    blink.Advance(15600);
    EXPECT_EQ(blink.Colour(), PackLight({}, 0));
}

TEST(LightSyncEffectTest, StillModesRunOneFrameAndSleep)
{
    LightSyncEffect off;
    off.Start(Sync(LightSyncEffect::kOff, 2));
    // A still mode paints once and asks for no further wake.
    EXPECT_EQ(off.Advance(0), LightSyncEffect::kNoWake);
    EXPECT_EQ(off.Colour(), PackLight({}, 0));
    EXPECT_EQ(off.FrameSerial(), 1u) << "a start paints even an unchanged colour";
}
