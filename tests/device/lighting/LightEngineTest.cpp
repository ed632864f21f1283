/*
 * Tests the shared LightEngine and its tables on the mouse, mouse pad and headset mode tables. The
 * Stepper fixture builds an engine with fixed settings and a random source that always returns 42.
 * It moves a clock either to a chosen time with At or by one speed threshold per call with Steps,
 * so each Steps call is exactly one effect step. The tests check table entries, position wrapping
 * and ripple decay, then each effect's colours and levels, and whether the returned wait puts the
 * engine to sleep (kNoWake). A final check shows that sampling the engine late gives the same
 * lights as advancing it every millisecond.
 */
#include "device/lighting/LightEngine.h"
#include "device/lighting/LightTables.h"

#include <gtest/gtest.h>

#include <set>

using namespace lighting;

namespace {

// Default light count for the mouse table; the mouse zones together hold 15 distinct lights.
constexpr int kMouseLights = 15;

// Speed comes before direction here, and brightness can be changed; brightness 4 gives level 255,
// 3 gives 175, 2 gives 100 and 0 gives 0.
LightInfo Settings(int mode, int speed = 4, int direction = 1, bool multi = true, int brightness = 4)
{
    LightInfo info;
    info.selectItem = static_cast<uint8_t>(mode);
    info.speed = static_cast<uint8_t>(speed);
    info.direction = static_cast<uint8_t>(direction);
    info.multiColor = multi ? 1 : 0;
    info.brightness = static_cast<uint8_t>(brightness);
    info.red = 10;
    info.green = 20;
    info.blue = 30;
    return info;
}

// A valid per-light entry: static, brightness 2, red 9.
LightListEntry StaticEntry()
{
    LightListEntry entry;
    entry.valid = 1;
    entry.mode = 1;
    entry.brightness = 2;
    entry.red = 9;
    return entry;
}

uint32_t Light(Rgb colour, int level)
{
    return PackLight(colour, level);
}

// An engine on the mouse's table with one effect set, stepped on a clock of its own.
struct Stepper {
    // The random source is fixed at 42, so colours drawn on a key press come out as Rainbow(42).
    explicit Stepper(LightInfo settings, LightEngine::ModeTable table = LightEngine::ModeTable::Mouse,
                     int lights = kMouseLights)
        : engine(table, lights)
    {
        engine.SetSettings(settings);
        engine.SetRandom([](int) { return 42; });
    }
    // Moves the clock to t and runs what fell due.
    int At(uint64_t t)
    {
        now = t;
        // Returns the wait until the next due step, or kNoWake. At speed 4, a fresh setting
        // applied at 1000 returns 7, and at 1006 only 1 ms remains.
        return engine.Advance(now);
    }
    // The next n steps of a stepped effect (each one threshold later).
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            At(now + static_cast<uint64_t>(SpeedThreshold(engine.Settings().speed)));
    }
    uint32_t operator[](int light) const { return engine.Lights()[static_cast<size_t>(light)]; }

    LightEngine engine;
    uint64_t now = 0;
};

} // namespace

TEST(LightTablesTest, TablesHoldTheirNamedEntries)
{
    // The rainbow has 192 entries and wraps, so index 192 gives entry 0.
    EXPECT_EQ(Rainbow(0), (Rgb{255, 1, 0}));
    EXPECT_EQ(Rainbow(63), (Rgb{0, 255, 0}));
    EXPECT_EQ(Rainbow(127), (Rgb{0, 0, 255}));
    EXPECT_EQ(Rainbow(191), (Rgb{255, 0, 0}));
    EXPECT_EQ(Rainbow(192), Rainbow(0));
    EXPECT_EQ(kBreathingCurve[0], 0);
    EXPECT_EQ(kBreathingCurve[63], 255);
    EXPECT_EQ(kBreathingCurve[64], 255);
    EXPECT_EQ(kBreathingCurve[127], 0);
    EXPECT_EQ(kWaveCurve[0], 22);
    EXPECT_EQ(kWaveCurve[47], 255);
    EXPECT_EQ(kWaveCurve[48], 255);
    EXPECT_EQ(kWaveCurve[95], 22);
    EXPECT_EQ(SpeedThreshold(0), 28);
    EXPECT_EQ(SpeedThreshold(4), 7);
    std::set<int> zoned;
    for (const auto& zone : kMouseZones)
        zoned.insert(zone.begin(), zone.end());
    EXPECT_EQ(zoned.size(), 15u);
}

TEST(LightTablesTest, StepPositionWrapsAtBothEndsInBothDirections)
{
    struct Case {
        int direction, limit, position, step, expected;
    };
    // Direction 1 moves forward and 0 backward, both wrapping at limit. For example, 190 + 2 with
    // limit 192 is 0, and 1 - 2 backwards is 190.
    const Case cases[] = {
        {1, 192, 0, 1, 1},   {1, 192, 190, 1, 191}, {1, 192, 191, 1, 0}, {1, 128, 127, 1, 0},
        {0, 192, 5, 1, 4},   {0, 192, 0, 1, 191},   {0, 128, 0, 1, 127}, {0, 192, 1, 2, 190},
        {1, 192, 190, 2, 0}, {0, 192, 2, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepPosition(c.direction, c.limit, c.position, c.step), c.expected)
            << "direction " << c.direction << " limit " << c.limit << " position " << c.position;
    }
}

TEST(LightTablesTest, RippleDecayFollowsTheModeBands)
{
    struct Case {
        int level, mode, expected;
    };
    // Decay depends on level and mode. Level 20 loses 8 in modes 0 and 7 but only 5 in mode 29, 16
    // loses 1, 255 loses 40 in mode 4, and 1 falls to 0.
    const Case cases[] = {{16, 0, 15}, {16, 29, 15}, {16, 4, 15}, {20, 0, 12}, {20, 29, 15},
                          {20, 7, 12}, {150, 29, 105}, {255, 4, 215}, {0, 4, 0}, {1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RippleDecay(static_cast<uint8_t>(c.level), c.mode), c.expected) << c.level << " mode " << c.mode;
}

TEST(LightEngineTest, SpectrumStepsOncePerThresholdThroughTheRainbow)
{
    Stepper forwards(Settings(3));
    EXPECT_EQ(forwards.At(1000), 7); // a new setting shows at once
    EXPECT_EQ(forwards[0], Light(Rainbow(1), 255));
    // The step due at 1007 has not run yet at 1006, so light 14 still shows position 1.
    EXPECT_EQ(forwards.At(1006), 1);
    EXPECT_EQ(forwards[14], Light(Rainbow(1), 255));
    forwards.At(1007);
    EXPECT_EQ(forwards[14], Light(Rainbow(2), 255));

    Stepper backwards(Settings(3, 0, 0, true, 2));
    // Speed 0 waits 28 ms, and brightness 2 gives level 100.
    EXPECT_EQ(backwards.At(0), 28);
    EXPECT_EQ(backwards[3], Light(Rainbow(191), 100)) << "backwards from position 0 goes to 191";
}

TEST(LightEngineTest, BreathingFollowsTheCurveAndStepsItsColourAfterEachBreath)
{
    Stepper breathing(Settings(1, 4, 1, true, 4));
    breathing.At(0);
    // The first At already steps once, so the position starts at 1.
    EXPECT_EQ(breathing.engine.Position(), 1);
    EXPECT_EQ(breathing[0], Light(Rainbow(0), 255 * kBreathingCurve[1] / 256));
    // 62 more steps reach position 63, where the breathing curve peaks at 255.
    breathing.Steps(62);
    EXPECT_EQ(breathing[0], Light(Rainbow(0), 255 * 255 / 256));
    // 64 more steps reach 127, the end of the breath; the colour index moves by 16 only when the
    // position wraps to 0.
    breathing.Steps(127 - 63);
    EXPECT_EQ(breathing.engine.Position(), 127);
    EXPECT_EQ(breathing.engine.ColourIndex(), 0);
    breathing.Steps(1);
    EXPECT_EQ(breathing.engine.Position(), 0);
    EXPECT_EQ(breathing.engine.ColourIndex(), 16);
    EXPECT_EQ(breathing[0], Light(Rainbow(16), 0));
    EXPECT_EQ(breathing.now, 127u * 7) << "one position every 7 ticks at speed 4";

    Stepper single(Settings(1, 2, 1, false, 3));
    single.Steps(40);
    // With no earlier At, each of the 40 calls is one step, so the position is 40; brightness 3
    // scales the curve by 175.
    EXPECT_EQ(single[5], Light({10, 20, 30}, 175 * kBreathingCurve[40] / 256));
}

TEST(LightEngineTest, BlinkTogglesAfterThresholdTimesTwoHundredMilliseconds)
{
    for (int speed : {0, 4}) {
        // The on/off period is threshold * 200 ms: 1400 ms at speed 4 and 5600 ms at speed 0.
        const uint64_t period = static_cast<uint64_t>(SpeedThreshold(speed)) * 200;
        Stepper blink(Settings(6, speed, 1, true, 4));
        const uint64_t start = 100000;
        blink.At(start);
        EXPECT_EQ(blink[0], Light(Rainbow(16), 255)) << "speed " << speed;
        blink.At(start + period - 1);
        EXPECT_EQ(LightLevelOf(blink[0]), 255) << "still on at the step just before the period";
        blink.Steps(1);
        EXPECT_EQ(blink[0], Light({}, 0)) << "off at the first step after " << period << " ms";
        const uint64_t toggled = blink.now;
        // One threshold before the next toggle the light is still off; the step after it turns it
        // on again, with the colour moved from 16 to 48.
        blink.At(toggled + period - static_cast<uint64_t>(SpeedThreshold(speed)));
        EXPECT_EQ(LightLevelOf(blink[0]), 0);
        blink.Steps(1);
        EXPECT_EQ(blink[0], Light(Rainbow(48), 255));
    }
}

TEST(LightEngineTest, FourColourEffectsCycleTheFixedColours)
{
    Stepper blink(Settings(8, 4));
    blink.At(100000);
    EXPECT_EQ(blink[0], Light(kFourColours[1], 255));
    blink.At(100000 + 1400);
    EXPECT_EQ(LightLevelOf(blink[0]), 0);
    blink.At(100000 + 2 * 1400);
    EXPECT_EQ(blink[0], Light(kFourColours[3], 255));

    Stepper breathing(Settings(5, 4));
    // 128 steps finish one breath and move the four-colour index to 1, and the next step shows
    // that colour.
    breathing.Steps(128);
    EXPECT_EQ(breathing.engine.ColourIndex(), 1);
    breathing.Steps(1);
    EXPECT_EQ(LightColourOf(breathing[0]), kFourColours[1]);
}

TEST(LightEngineTest, WaveGivesEachZoneItsPlaceAroundTheRainbow)
{
    Stepper wave(Settings(2, 4, 1, true, 4));
    wave.At(0);
    // Zone z sits 7 * z places past position 1 plus one; zone 2, for example, shows Rainbow(2 +
    // 14).
    for (size_t zone = 0; zone < kMouseZones.size(); ++zone) {
        for (int light : kMouseZones[zone])
            EXPECT_EQ(wave[light], Light(Rainbow((2 + 7 * static_cast<int>(zone)) % 192), 255)) << "light " << light;
    }

    Stepper backwards(Settings(2, 4, 0, true, 4));
    backwards.At(0);
    EXPECT_EQ(backwards[0], Light(Rainbow(0), 255)) << "position 191, zone 0 one further";
    backwards.Steps(1);
    EXPECT_EQ(backwards[0], Light(Rainbow(191), 255)) << "the pattern moves the other way";

    Stepper single(Settings(2, 4, 1, false, 4));
    single.At(0);
    // Light 6 reads curve entry 2 + 7 * 6 = 44; lights 7 and 14 show the same level.
    EXPECT_EQ(single[6], Light({10, 20, 30}, 255 * kWaveCurve[2 + 7 * 6] / 256));
    EXPECT_EQ(single[7], single[14]);
}

TEST(LightEngineTest, ReactiveRisesAndFallsAfterAKeyPressThenSleeps)
{
    Stepper reactive(Settings(7, 4, 1, true, 4));
    EXPECT_EQ(reactive.At(0), LightEngine::kNoWake) << "dark until a key is pressed";
    EXPECT_EQ(reactive[0], Light(Rainbow(0), 0));

    // After a press the next step shows 255, and each later step takes 15 off: 240, then 15 after
    // 15 more steps. One more threshold reaches 0, and the engine sleeps.
    reactive.engine.OnKeyPress();
    reactive.Steps(1);
    EXPECT_EQ(reactive[9], Light(Rainbow(42), 255 * 255 / 256));
    reactive.Steps(1);
    EXPECT_EQ(reactive[9], Light(Rainbow(42), 255 * 240 / 256));
    reactive.Steps(15);
    EXPECT_EQ(reactive[9], Light(Rainbow(42), 255 * 15 / 256));
    EXPECT_EQ(reactive.At(reactive.now + 7), LightEngine::kNoWake);
    EXPECT_EQ(LightLevelOf(reactive[9]), 0);
}

TEST(LightEngineTest, RingRippleStartsOnAKeyPressAndDecays)
{
    Stepper ripple(Settings(4, 4, 1, false, 4));
    EXPECT_EQ(ripple.At(0), LightEngine::kNoWake);
    ripple.engine.OnKeyPress();
    // Mode 4's decay takes 255 down by 40 to 215 on the first step, then to 175 on the second.
    ripple.Steps(1);
    EXPECT_EQ(ripple[0], Light({10, 20, 30}, 255 * 215 / 256));
    EXPECT_EQ(ripple[6], ripple[14]);
    ripple.Steps(1);
    EXPECT_EQ(LightLevelOf(ripple[0]), 255 * 175 / 256);
}

TEST(LightEngineTest, StillEffectsStepOnceAndSleepUntilTheSettingsChange)
{
    struct Case {
        LightEngine::ModeTable table;
        int mode;
        uint32_t expected;
    };
    const Case cases[] = {{LightEngine::ModeTable::Mouse, 0, Light({10, 20, 30}, 255)},
                          {LightEngine::ModeTable::Mouse, 10, Light({}, 0)},
                          {LightEngine::ModeTable::MousePad, 3, Light({10, 20, 30}, 255)},
                          {LightEngine::ModeTable::MousePad, 8, Light({}, 0)}};
    for (const Case& c : cases) {
        Stepper still(Settings(c.mode), c.table);
        EXPECT_EQ(still.At(0), LightEngine::kNoWake) << "mode " << c.mode;
        EXPECT_EQ(still[14], c.expected) << "mode " << c.mode;
        // The serial is read before and after a late advance; it stays equal because a still
        // effect paints no further frame.
        const uint64_t serial = still.engine.FrameSerial();
        still.At(5000);
        EXPECT_EQ(still.engine.FrameSerial(), serial) << "nothing changes while still";
    }
    Stepper dark(Settings(3, 4, 1, true, 0));
    // Brightness 0 scales every level to 0 even while the spectrum keeps stepping.
    dark.Steps(3);
    EXPECT_EQ(LightLevelOf(dark[0]), 0) << "brightness 0 darkens every effect";
}

TEST(LightEngineTest, PadFollowsItsOwnModeTable)
{
    // On the pad table mode 1 is the spectrum. In the mode 0 wave each light sits 7 places further
    // on, so light 3 shows 2 + 21.
    Stepper spectrum(Settings(1), LightEngine::ModeTable::MousePad);
    spectrum.At(0);
    EXPECT_EQ(spectrum[0], Light(Rainbow(1), 255));

    Stepper wave(Settings(0), LightEngine::ModeTable::MousePad);
    wave.At(0);
    EXPECT_EQ(wave[0], Light(Rainbow(2), 255));
    EXPECT_EQ(wave[3], Light(Rainbow(2 + 21), 255)) << "every light its own place";

    Stepper ripple(Settings(6), LightEngine::ModeTable::MousePad);
    // Pad mode 6 returns a 7 ms wait with no key press.
    EXPECT_EQ(ripple.At(0), 7) << "the pad's ripple runs by itself";
    EXPECT_GT(LightLevelOf(ripple[0]), 0);
}

TEST(LightEngineTest, HeadsetWaveAndZonesAreItsOwn)
{
    constexpr int kHeadset = 13;
    const auto headset = LightEngine::ModeTable::Headset;
    Stepper multi(Settings(0), headset, kHeadset);
    multi.At(0);
    for (int light : {0, 5, 12})
        EXPECT_EQ(multi[light], Light(Rainbow(1 + 1 + 16 * light), 255)) << "light " << light;

    Stepper single(Settings(0, 4, 1, false), headset, kHeadset);
    single.At(0);
    EXPECT_EQ(single[4], Light({10, 20, 30}, 255 * kWaveCurve[3 + 40] / 256)) << "position 3, ten entries a light";
    // Each step moves the single-colour wave three places: 3 + 31 * 3 = 96 wraps to 0, and
    // backwards the first step goes from 0 to 93.
    single.Steps(31);
    EXPECT_EQ(single.engine.Position(), 0) << "96 reached: back to 0";
    Stepper back(Settings(0, 4, 0, false), headset, kHeadset);
    back.At(0);
    EXPECT_EQ(back.engine.Position(), 93);

    // Zone ripple: zone 0 is light 1 alone (light 14 is not fitted), zone 6 the pair 7 and 8.
    Stepper zones(Settings(7), headset, kHeadset);
    zones.At(0);
    EXPECT_GT(LightLevelOf(zones[1]), 0);
    EXPECT_EQ(LightLevelOf(zones[0]), 0) << "light 0 is in no zone";
    for (int i = 0; i < 36; ++i) {
        zones.Steps(1);
        EXPECT_EQ(zones[7], zones[8]);
        EXPECT_EQ(zones[3], zones[12]);
    }
}

TEST(LightEngineTest, CustomPlaybackRunsEveryPassAndMovesToTheNextFrame)
{
    LightEffectStep spectrum;
    spectrum.mode = 5;
    spectrum.speed = 4; // one position per pass
    spectrum.brightness = 4;
    spectrum.time = 100;
    LightEffectStep still;
    still.mode = 1;
    still.speed = 4;
    still.brightness = 2;
    still.red = 200;
    still.time = 100;
    Stepper custom(Settings(11));
    custom.engine.SetEffectSteps({spectrum, still});
    // Mode 11 plays the steps and wakes every kFrameMs. The spectrum step moves one position per
    // pass, and after its 100 ms the still step shows red 200 at level 100.
    EXPECT_EQ(custom.At(0), LightEngine::kFrameMs);
    custom.At(50);
    EXPECT_EQ(custom[0], Light(Rainbow(51), 255)) << "51 passes, one position each";
    custom.At(130);
    EXPECT_EQ(custom[0], Light({200, 0, 0}, 100)) << "the second frame after the first one's 100 ms";

    // Mode 9 with no effect steps set leaves light 0 off.
    Stepper empty(Settings(9));
    empty.At(0);
    EXPECT_EQ(empty[0], Light({}, 0));
}

TEST(LightEngineTest, PadPerLightEntriesOverrideTheirLights)
{
    const LightListEntry staticEntry = StaticEntry();
    LightListEntry skipped;
    skipped.mode = 4;
    LightListEntry off;
    off.valid = 1;
    off.mode = 4;
    Stepper pad(Settings(1), LightEngine::ModeTable::MousePad);
    // Entries are indexed by light. At(0) and At(20) step the spectrum at 0, 7 and 14, so light 1,
    // whose entry has no valid flag, shows position 3.
    pad.engine.SetLightList({staticEntry, skipped, off});
    pad.At(0);
    pad.At(20);
    EXPECT_EQ(pad[0], Light({9, 0, 0}, 100));
    EXPECT_EQ(pad[1], Light(Rainbow(3), 255)) << "an entry without its valid flag leaves the effect";
    EXPECT_EQ(pad[2], Light({}, 0));
}

TEST(LightEngineTest, AFrameSampledLateShowsWhatTheStepsAtTheirOwnTimesMade)
{
    // One engine is advanced every millisecond (a thread that wakes for each step), the other
    // only every 33 ms (a preview frame) and on input; at each frame both show the same lights.
    struct Case {
        const char* name;
        LightEngine::ModeTable table;
        LightInfo settings;
        uint64_t keyPressAt; // 0: no key
    };
    const Case cases[] = {
        {"spectrum speed 4", LightEngine::ModeTable::Mouse, Settings(3, 4), 0},
        {"breathing speed 0 backwards", LightEngine::ModeTable::Mouse, Settings(1, 0, 0), 0},
        {"wave single colour", LightEngine::ModeTable::Mouse, Settings(2, 2, 1, false), 0},
        {"blink", LightEngine::ModeTable::Mouse, Settings(6, 4), 0},
        {"reactive after a key", LightEngine::ModeTable::Mouse, Settings(7, 3), 1500},
        {"pad wave", LightEngine::ModeTable::MousePad, Settings(0, 4), 0},
    };
    constexpr uint64_t kStart = 1000, kFrame = 33, kEnd = 4000;
    for (const Case& c : cases) {
        Stepper everyStep(c.settings, c.table);
        Stepper sampled(c.settings, c.table);
        everyStep.At(kStart);
        sampled.At(kStart);
        for (uint64_t t = kStart + 1; t <= kEnd; ++t) {
            if (t == c.keyPressAt) {
                // Input wakes the lighting thread at once in both.
                everyStep.engine.OnKeyPress();
                sampled.engine.OnKeyPress();
                sampled.At(t);
            }
            everyStep.At(t);
            // Only every 33rd millisecond after the start is compared; everyStep has been advanced
            // at each millisecond in between.
            if ((t - kStart) % kFrame != 0)
                continue;
            sampled.At(t);
            ASSERT_EQ(sampled.engine.Lights(), everyStep.engine.Lights()) << c.name << " at " << t << " ms";
        }
    }
}

TEST(LightEngineTest, AnEffectWaitingForAKeyDoesNotStepOnFramesWithoutOne)
{
    Stepper reactive(Settings(7, 4));
    EXPECT_EQ(reactive.At(0), LightEngine::kNoWake);
    const uint32_t dark = reactive[0];
    for (uint64_t t = 33; t < 1000; t += 33)
        EXPECT_EQ(reactive.At(t), LightEngine::kNoWake);
    reactive.engine.OnKeyPress();
    // The key's first step shows at 1000; by 1033 four more 7 ms steps have taken 4 * 15 off.
    reactive.At(1000);
    EXPECT_EQ(reactive[9], Light(Rainbow(42), 255 * 255 / 256)) << "the key's first step comes at once";
    EXPECT_NE(reactive[9], dark);
    reactive.At(1000 + 33);
    EXPECT_EQ(reactive[9], Light(Rainbow(42), 255 * (255 - 4 * 15) / 256)) << "then one step every 7 ms";
}

TEST(LightEngineTest, MousePerLightEntriesGoOverOneFrameOnly)
{
    const LightListEntry staticEntry = StaticEntry();
    Stepper still(Settings(0)); // static: the frame with the entry stands
    still.engine.SetLightList({{}, staticEntry});
    still.At(0);
    EXPECT_EQ(still[1], Light({9, 0, 0}, 100));
    EXPECT_EQ(still[0], Light({10, 20, 30}, 255)) << "an entry without its valid flag leaves the effect";
    EXPECT_EQ(still.At(5000), LightEngine::kNoWake) << "the mouse keeps no per-light pass running";

    Stepper spectrum(Settings(3));
    spectrum.engine.SetLightList({staticEntry});
    spectrum.At(0);
    EXPECT_EQ(spectrum[0], Light({9, 0, 0}, 100));
    // The entry paints only the frame it arrives with; the next spectrum step repaints light 0 at
    // position 2.
    spectrum.Steps(1);
    EXPECT_EQ(spectrum[0], Light(Rainbow(2), 255)) << "not repeated on the next step";
}
