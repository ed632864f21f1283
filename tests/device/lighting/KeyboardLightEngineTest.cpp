/*
 * Tests the keyboard lighting engine and its tables. The Settings helper builds a LightInfo, and
 * the Keyboard fixture drives a KeyboardLightEngine on a virtual millisecond clock with a random
 * source that tests can replace, reading back each key's packed light and level. Each test sets a
 * mode, steps the engine and compares the lights with values taken from the rainbow, wave and
 * flash tables, so changing a table or a mode's start position moves these expectations. Key input
 * reaches the engine through OnKeyEvent (resolved by the key code map) or OnKeyNumberEvent, and
 * audio through OnAudioLevels and OnAudioValues. The last tests plug the engine into a
 * COrlithUSBDevice subclass and count its lighting wake-ups in one simulated second.
 */
#include "device/COrlithUSBDevice.h"
#include "device/lighting/KeyboardLightEngine.h"
#include "device/lighting/KeyboardLightTables.h"
#include "device/lighting/LightTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace lighting;
using namespace lighting::keyboard;

namespace {

// Only the mode, direction, speed and colour count vary; brightness stays at 4 and the colour at
// (10, 20, 30), the same as kColour, so single-colour expectations can use kColour.
LightInfo Settings(int mode, bool multi = true, int direction = 1, int speed = 4)
{
    LightInfo info;
    info.selectItem = static_cast<uint8_t>(mode);
    info.speed = static_cast<uint8_t>(speed);
    info.direction = static_cast<uint8_t>(direction);
    info.multiColor = multi ? 1 : 0;
    // Brightness 4 gives the full level 255 that Lit uses by default; brightness 2 gives 100, as
    // the custom page test shows.
    info.brightness = 4;
    info.red = 10;
    info.green = 20;
    info.blue = 30;
    return info;
}

constexpr Rgb kColour{10, 20, 30};

// Packs a colour with a level, so expectations read the same way as the engine's packed lights.
uint32_t Lit(Rgb colour, int level = 255)
{
    return PackLight(colour, level);
}

// A keyboard engine with one mode set; at speed 4 a step comes every frame (one tick).
struct Keyboard {
    explicit Keyboard(LightInfo settings)
    {
        // The engine calls this wrapper, and the wrapper calls whatever random holds at that
        // moment, so a test can swap random after construction and before the first Step.
        engine.SetRandom([this](int bound) { return random(bound); });
        engine.SetSettings(settings);
    }
    // The first step (the new settings show at once), or the next n steps.
    int Step(int n = 1)
    {
        int wait = 0;
        for (int i = 0; i < n; ++i) {
            // The first call advances at the current time without moving the clock, so new
            // settings show at once; each later call first moves now by one tick. Step(3) on a
            // fresh fixture advances at 1000, 1000 + tick and 1000 + 2 * tick, and Step returns
            // only the last wait.
            wait = engine.Advance(started ? now += static_cast<uint64_t>(tick) : now);
            started = true;
        }
        return wait;
    }
    uint32_t operator[](int key) const { return engine.Lights()[static_cast<size_t>(key)]; }
    int Level(int key) const { return engine.KeyLevel(key); }

    KeyboardLightEngine engine;
    // Every draw returns 42 whatever the bound, which is why pressed, sparkling and restarted keys
    // show Rainbow(42).
    std::function<int(int)> random = [](int) { return 42; };
    uint64_t now = 1000;
    // At speed 4 one tick is one step; modes 16 and 18 step every fourth frame and mode 29 every
    // second frame, so tests on those modes widen tick.
    int tick = LightEngine::kFrameMs;
    bool started = false;
};

} // namespace

TEST(KeyboardLightTablesTest, TablesHoldTheirNamedEntriesAndEveryKeyOnce)
{
    EXPECT_EQ(kKeyGrid[2][0], 0);
    EXPECT_EQ(kKeyGrid[22][5], 131);
    EXPECT_EQ(kSerpentine[106], 77);
    EXPECT_EQ(kSerpentine[107], kNoKey);
    EXPECT_EQ(kKeyPath[65], 75);
    EXPECT_EQ(kKeyPath[66], kNoKey);
    EXPECT_EQ(kKeyPath[109], 105);
    EXPECT_EQ(kKeyPath[110], kNoKey);
    EXPECT_EQ(kFlashCurve[24], 255);
    EXPECT_EQ(kFlashCurve[87], 1);
    EXPECT_EQ(kFlashCurve[88], 0);
    EXPECT_EQ(kSparkle[101], kNoKey) << "place 108 is empty";
    EXPECT_EQ(std::count(kSparkle.begin(), kSparkle.end(), kNoKey), 4);

    // A multiset keeps duplicates, so a key placed on two diagonals would make this count differ
    // from the serpentine's, where each key appears once.
    std::multiset<int> diagonalKeys;
    for (const auto& diagonal : kDiagonalGrid)
        for (uint8_t key : diagonal)
            if (key != kNoKey)
                diagonalKeys.insert(key);
    std::multiset<int> serpentineKeys;
    for (uint8_t key : kSerpentine)
        if (key != kNoKey)
            serpentineKeys.insert(key);
    EXPECT_EQ(diagonalKeys, serpentineKeys) << "each serpentine key on exactly one diagonal";

    // Plain sets here: the sweep may reach a key from more than one position, and only which keys
    // it reaches is compared.
    std::set<int> swept;
    for (const auto& position : kSweepGrid)
        for (uint8_t key : position)
            if (key != kNoKey)
                swept.insert(key);
    std::set<int> gridKeys;
    for (const auto& column : kKeyGrid)
        for (uint8_t key : column)
            if (key != kNoKey)
                gridKeys.insert(key);
    EXPECT_EQ(swept, gridKeys) << "the sweep crosses every key of the grid";
    EXPECT_EQ(CellOf(46).column, 5);
    EXPECT_EQ(CellOf(46).row, 2);
    // Key 140 has no cell in the grid, so CellOf returns a cell that reports itself invalid.
    EXPECT_FALSE(CellOf(140).Valid());
}

TEST(KeyboardLightEngineTest, WavesGiveEachColumnRowKeyOrDiagonalItsPlace)
{
    struct Case {
        int mode;
        bool multi;
        int key;
        uint32_t expected;
    };
    // Single-colour level is the wave curve entry scaled from 0..256 to 0..255; an entry of 255
    // gives 255 * 255 / 256 = 254.
    const auto wave = [](int index) { return Lit(kColour, 255 * kWaveCurve[static_cast<size_t>(index)] / 256); };
    // One Step leaves the position at 1, and each case adds its mode's stride per column, row,
    // serpentine place or diagonal. For example, mode 1 at column 2 gives 1 + 1 + 7 * 2 = 16, and
    // diagonal 10 in mode 18 gives 1 + 7 * 11 = 78.
    const Case cases[] = {
        {1, true, 120, Lit(Rainbow(2))},             // column 0, position 1
        {1, true, 0, Lit(Rainbow(2 + 7 * 2))},       // column 2
        {1, false, 0, wave(2 + 7 * 2)},
        {2, true, 0, Lit(Rainbow(1 + 2 * 2))},
        {2, false, 0, Lit(kColour, 255 * kFlashCurve[1 + 2] / 256)},
        {3, true, 15, Lit(Rainbow(1))},              // the first key of the serpentine order
        {3, true, 14, Lit(Rainbow(1 + 5))},
        {3, false, 0, wave(1 + 5 * 15)},
        {12, false, 21, Lit(Rainbow(2 + 24))},       // row 1, always in colours
        {18, false, 21, Lit(Rainbow(1 + 7))},        // diagonal 0
        {18, false, 77, Lit(Rainbow(1 + 7 * 11))},   // column 20, row 3: diagonal 10
        {11, true, 5, Lit(Rainbow(33 * 6 % 192 + 1))},
        {4, true, 169, Lit(Rainbow(1))},
    };
    for (const Case& c : cases) {
        Keyboard keyboard(Settings(c.mode, c.multi));
        keyboard.Step();
        EXPECT_EQ(keyboard[c.key], c.expected) << "mode " << c.mode << " multi " << c.multi << " key " << c.key;
    }

    Keyboard backwards(Settings(1, true, 0));
    backwards.Step(2);
    EXPECT_EQ(backwards[120], Lit(Rainbow(191))) << "position 191 then 190; column 0 one further";
}

TEST(KeyboardLightEngineTest, StillModesPaintOnceAndSleep)
{
    struct Case {
        int mode;
        int zzcc;
        uint32_t expected;
    };
    const Case cases[] = {{6, 0, Lit(kColour)}, {17, 2, Lit(Rainbow(70))}, {17, 9, Lit(Rainbow(174))}, {28, 0, Lit({}, 0)}};
    // Each still mode must report kNoWake on its first step, so a device thread sleeps until the
    // settings change; key 100 stands in for every key.
    for (const Case& c : cases) {
        LightInfo settings = Settings(c.mode);
        settings.zzccMode = static_cast<uint8_t>(c.zzcc);
        Keyboard keyboard(settings);
        EXPECT_EQ(keyboard.Step(), LightEngine::kNoWake) << "mode " << c.mode;
        EXPECT_EQ(keyboard[100], c.expected) << "mode " << c.mode;
    }

    Keyboard custom(Settings(20));
    // The page packs every key at level 0; what shows is the page colour at the lighting
    // brightness, and brightness 2 gives level 100.
    std::vector<uint32_t> page(kKeys, PackLight({1, 2, 3}, 0));
    page[7] = PackLight({200, 0, 9}, 0);
    custom.engine.SetCustomColours(page);
    LightInfo dim = Settings(20);
    dim.brightness = 2;
    custom.engine.SetSettings(dim);
    EXPECT_EQ(custom.Step(), LightEngine::kNoWake);
    EXPECT_EQ(custom[7], Lit({200, 0, 9}, 100)) << "the custom page at the lighting brightness";
    EXPECT_EQ(custom[8], Lit({1, 2, 3}, 100));
}

TEST(KeyboardLightEngineTest, ReactiveLightsTheKeyWhileHeldAndFadesAfterRelease)
{
    Keyboard keyboard(Settings(7));
    EXPECT_EQ(keyboard.Step(), LightEngine::kNoWake) << "dark until a key comes";
    // Before any key the lights keep a colour at level 0; key 30's index is 33 * 31 % 192 = 1023 %
    // 192 = 63.
    EXPECT_EQ(keyboard[30], Lit(Rainbow(33 * 31 % 192), 0));

    // Every key maps to the same base code except key 30. A code missing from the map, or an event
    // other than 1 or 2, changes nothing.
    std::vector<uint32_t> codes(kKeys, 0x200000);
    codes[30] = 0x200021;
    keyboard.engine.SetKeyCodeMap(codes);
    keyboard.engine.OnKeyEvent(0x200099, 1); // no such key
    keyboard.engine.OnKeyEvent(0x200021, 3); // no such event
    EXPECT_EQ(keyboard.Level(30), 0);
    keyboard.engine.OnKeyEvent(0x200021, 1);
    EXPECT_EQ(keyboard.Step(), LightEngine::kNoWake) << "a held key does not change";
    // A pressed key takes the drawn colour 42 at level 255, which packs as 255 * 255 / 256 = 254.
    EXPECT_EQ(keyboard[30], Lit(Rainbow(42), 255 * 255 / 256));

    keyboard.engine.OnKeyEvent(0x200021, 2);
    // After release the level falls by 5 per step: 255 to 250, then 49 more steps reach 250 - 245
    // = 5, and the next step reaches 0 and the engine sleeps.
    EXPECT_EQ(keyboard.Step(), LightEngine::kFrameMs);
    EXPECT_EQ(keyboard.Level(30), 250);
    EXPECT_EQ(keyboard.Step(49), LightEngine::kFrameMs);
    EXPECT_EQ(keyboard.Level(30), 5);
    EXPECT_EQ(keyboard.Step(), LightEngine::kNoWake) << "dark again: asleep until the next key";
}

TEST(KeyboardLightEngineTest, SplashLightsTheKeysAroundAndReleasesThoseNoOtherKeyHolds)
{
    Keyboard keyboard(Settings(25));
    keyboard.Step();
    const int pressed = KeyAt(5, 2);
    // Levels are read before any step, so the press itself writes the whole splash pattern.
    keyboard.engine.OnKeyNumberEvent(pressed, 1);
    EXPECT_EQ(keyboard.Level(pressed), 255);
    EXPECT_EQ(keyboard.Level(KeyAt(5, 1)), 150);
    EXPECT_EQ(keyboard.Level(KeyAt(6, 3)), 90);
    EXPECT_EQ(keyboard.Level(KeyAt(5, 4)), 90);
    EXPECT_EQ(keyboard.Level(KeyAt(7, 2)), 60);
    EXPECT_EQ(keyboard.Level(KeyAt(8, 2)), 0);
    keyboard.Step();
    EXPECT_EQ(keyboard.Level(KeyAt(5, 1)), 165) << "a splashed key rises by 15";

    const int other = KeyAt(7, 2); // holds (6, 2) and (5, 2)'s pattern partly
    keyboard.engine.OnKeyNumberEvent(other, 1);
    // The other key is pressed before the first is released, so keys inside both patterns stay
    // held while keys only the first reached begin to fall.
    keyboard.engine.OnKeyNumberEvent(pressed, 2);
    keyboard.Step();
    EXPECT_EQ(keyboard.Level(KeyAt(5, 1)), 165 - 15 - 5) << "released, less 15, then falling";
    EXPECT_EQ(keyboard.Level(KeyAt(6, 2)), 255) << "still next to the other held key";
    EXPECT_EQ(keyboard.Level(pressed), 255) << "the other key is around it";
}

TEST(KeyboardLightEngineTest, RippleSpreadsFromTheSeedIntoADiamondAndRowRippleAlongTheRow)
{
    Keyboard ripple(Settings(8, false));
    EXPECT_EQ(ripple.Step(), LightEngine::kNoWake);
    ripple.engine.OnKeyNumberEvent(46, 2); // up alone seeds nothing
    EXPECT_EQ(ripple.engine.FrontColumn(5), 0);
    ripple.engine.OnKeyNumberEvent(46, 1); // column 5, row 2
    EXPECT_EQ(ripple.Step(), LightEngine::kFrameMs);
    // The first step decays the seed from 255 to 215 and moves the front to its neighbours. Bit r
    // of FrontColumn(c) marks row r: column 5 holds rows 1 and 3 (0b1010), and columns 4 and 6
    // hold row 2 (0b100).
    EXPECT_EQ(ripple.Level(46), 215);
    EXPECT_EQ(ripple[46], Lit(kColour, 255 * 215 / 256));
    EXPECT_EQ(ripple.engine.FrontColumn(5), 0b1010) << "rows 1 and 3, the seed cell cleared";
    EXPECT_EQ(ripple.engine.FrontColumn(4), 0b100);
    EXPECT_EQ(ripple.engine.FrontColumn(6), 0b100);
    ripple.Step();
    for (int key : {KeyAt(4, 2), KeyAt(6, 2), KeyAt(5, 1), KeyAt(5, 3)})
        EXPECT_EQ(ripple.Level(key), 215) << "key " << key;
    // A lit cell keeps losing level on each step: 215 falls to 175, as in the ring ripple's second
    // step.
    EXPECT_EQ(ripple.Level(46), 175);
    ripple.Step();
    for (int key : {KeyAt(3, 2), KeyAt(4, 1), KeyAt(5, 0), KeyAt(6, 3), KeyAt(5, 4)})
        EXPECT_EQ(ripple.Level(key), 215) << "key " << key;
    // The cap of 100 turns a ripple that never sleeps into a failure instead of a hang.
    int steps = 0;
    while (ripple.Step() != LightEngine::kNoWake && steps < 100)
        ++steps;
    EXPECT_LT(steps, 100) << "asleep once the ripple left the grid and faded";

    // Mode 9 spreads only along the row, so column 5's rows 1 and 3 stay dark after two steps.
    Keyboard row(Settings(9, false));
    row.Step();
    row.engine.OnKeyNumberEvent(46, 1);
    row.Step(2);
    EXPECT_EQ(row.Level(KeyAt(4, 2)), 215);
    EXPECT_EQ(row.Level(KeyAt(6, 2)), 215);
    EXPECT_EQ(row.Level(KeyAt(5, 1)), 0);
    EXPECT_EQ(row.Level(KeyAt(5, 3)), 0);
}

TEST(KeyboardLightEngineTest, CentreAndCornerPulsesStartBeyondTheGridAndFromTheCorner)
{
    Keyboard centre(Settings(13, false));
    // Mode 13 seeds column 9 at bit 6, which is row 6, below the grid's rows 0 to 5; nothing
    // lights for four steps.
    EXPECT_EQ(centre.engine.FrontColumn(9), 0x40);
    centre.Step(4);
    for (int key = 0; key < kKeys; ++key)
        ASSERT_EQ(centre.Level(key), 0) << "row 6 lies beyond the grid";
    centre.Step();
    EXPECT_EQ(centre.Level(KeyAt(9, 5)), 215) << "the first spread moved it into row 5";

    Keyboard corner(Settings(16, false));
    // Mode 16 steps every fourth frame, so this tick makes each Step one effect step;
    // FrontColumn(1) = 0x01 is row 0 of column 1.
    corner.tick = 4 * LightEngine::kFrameMs;
    EXPECT_EQ(corner.engine.FrontColumn(1), 0x01);
    corner.Step();
    EXPECT_EQ(corner.Level(KeyAt(1, 0)), 0) << "the corner cell is empty";
    EXPECT_EQ(corner.engine.FrontColumn(2), 0x01);
    corner.Step();
    EXPECT_EQ(corner.Level(KeyAt(2, 0)), 215);
}

TEST(KeyboardLightEngineTest, SparkleLightsDrawnKeysAndNothingForAnEmptyPlace)
{
    Keyboard empty(Settings(10));
    // Only the sparkle draw returns 101, and place 101 holds no key, so nothing lights; every
    // other draw still gets 42.
    empty.random = [](int bound) { return bound == kSparkleCandidates ? 101 : 42; };
    empty.Step();
    for (int key = 0; key < kKeys; ++key)
        ASSERT_EQ(empty.Level(key), 0);

    Keyboard first(Settings(10));
    first.random = [](int bound) { return bound == kSparkleCandidates ? 0 : 42; };
    first.Step();
    // Serpentine place 0 is key 15. The draw sets 255 and the same step decays it to 215, which
    // packs as 255 * 215 / 256 = 214.
    EXPECT_EQ(first[15], Lit(Rainbow(42), 255 * 215 / 256)) << "serpentine place 0, decayed once";
    first.random = [](int bound) { return bound == kSparkleCandidates ? 101 : 42; };
    first.Step();
    // The next draw lands on the empty place again, so no key is relit and key 15 decays from 215
    // to 175.
    EXPECT_EQ(first.Level(15), 175);
}

TEST(KeyboardLightEngineTest, TravellingPointFollowsTheKeyPathBothWays)
{
    Keyboard forwards(Settings(21, false));
    std::vector<int> lit;
    // Step i shows place i, and only places that hold a key are checked. A key on the path shows
    // 254 or 214, and 108 places hold one.
    for (int step = 0; step < 171; ++step) {
        forwards.Step();
        const int place = step;
        if (place < kKeyPathPlaces && kKeyPath[static_cast<size_t>(place)] != kNoKey) {
            const int key = kKeyPath[static_cast<size_t>(place)];
            const int level = forwards.Level(key);
            EXPECT_TRUE(level == 254 || level == 214) << "place " << place;
            lit.push_back(key);
        }
    }
    EXPECT_EQ(lit.size(), 108u);
    EXPECT_EQ(forwards.engine.Position(), 0) << "position 170 returns to 0 without light";
    forwards.Step();
    EXPECT_EQ(forwards.Level(0), 214) << "place 0 again";

    Keyboard backwards(Settings(21, false, 0));
    backwards.Step();
    EXPECT_EQ(backwards.Level(0), 214);
    backwards.Step();
    // Backwards, place 0 wraps to position 169, which lights nothing.
    EXPECT_EQ(backwards.engine.Position(), 169) << "one step without light after place 0";
    backwards.Step(60);
    EXPECT_EQ(backwards.Level(105), 0);
    backwards.Step();
    EXPECT_EQ(backwards.Level(105), 214) << "place 109, the last key of the path";
}

TEST(KeyboardLightEngineTest, FlashesStartFromTheirPatternAndRestartWithANewColour)
{
    Keyboard flash(Settings(15));
    flash.Step();
    // Key 0 sits in column 2, row 0: colour 14, start level 16.
    EXPECT_EQ(flash[0], Lit(Rainbow(14), 255 * kFlashCurve[18] / 256));
    flash.Step(87);
    EXPECT_EQ(flash[0], Lit(Rainbow(42), 0)) << "at 192 the flash restarts with a random colour";

    // Mode 22 reads the same pattern one curve entry lower than mode 15: kFlashCurve[17] instead
    // of [18].
    Keyboard second(Settings(22));
    second.Step();
    EXPECT_EQ(second[0], Lit(Rainbow(14), 255 * kFlashCurve[17] / 256));
}

TEST(KeyboardLightEngineTest, SweepLightsItsBarAndLeavesAFadingTrail)
{
    Keyboard single(Settings(24, false));
    single.Step();
    EXPECT_EQ(single[21], Lit(kColour, 255 * 250 / 256)) << "position 1 reaches column 1, row 1";
    // Three more steps fade key 21 from its relit level to 240.
    single.Step(3);
    EXPECT_EQ(single.Level(21), 240) << "relit by the bar's second column at position 2, then fading";

    Keyboard colours(Settings(24, true));
    colours.Step();
    EXPECT_EQ(colours[21], Lit(Rainbow(3)));
    colours.Step(200);
    EXPECT_EQ(colours[169], Lit(Rainbow(191))) << "an index past the rainbow keeps its last colour";
}

TEST(KeyboardLightEngineTest, ScriptPlaysRowsPairsAndARippleThenStartsAgain)
{
    Keyboard script(Settings(14, false));
    script.Step();
    EXPECT_EQ(script.Level(0), 215);
    EXPECT_EQ(script.Level(118), 215);
    int steps = 1;
    // Both loops are capped, so a script that never reaches its ripple or its restart fails
    // instead of hanging.
    while (script.Level(124) == 0 && steps < 400) {
        script.Step();
        ++steps;
    }
    EXPECT_LT(steps, 400) << "the closing ripple reaches key 124";
    while (script.Level(0) != 215 && steps < 800) {
        script.Step();
        ++steps;
    }
    EXPECT_LT(steps, 800) << "the script starts again with row 0";
}

TEST(KeyboardLightEngineTest, CustomPlaybackAndPerLightEntriesRunOnTheKeyboard)
{
    Keyboard playback(Settings(0));
    // A playback step: in mode 1 it shows its own red, green and blue as a still colour at
    // brightness 4.
    LightEffectStep still;
    still.mode = 1;
    still.brightness = 4;
    still.speed = 4;
    still.red = 9;
    still.green = 8;
    still.blue = 7;
    still.time = 1000;
    playback.engine.SetEffectSteps({still});
    // Mode 0 plays the effect steps set here in place of the settings' colour.
    playback.Step(8);
    EXPECT_EQ(playback[169], Lit({9, 8, 7}));

    Keyboard listed(Settings(6));
    LightListEntry off;
    off.mode = 4;
    off.valid = 1;
    // Entries are indexed by key. The first has no valid flag and leaves key 0 on the still
    // colour; the second is valid with mode 4 and turns key 1 off.
    listed.engine.SetLightList({LightListEntry{}, off});
    EXPECT_EQ(listed.Step(), LightEngine::kFrameMs) << "per-light entries keep a still mode awake";
    EXPECT_EQ(listed[0], Lit(kColour));
    EXPECT_EQ(listed[1], Lit({}, 0));
}

TEST(KeyboardLightEngineTest, AudioLevelsDrawTheStylesAndAreUsedUp)
{
    AudioLightInfo audio;
    audio.foreRed = 255;
    audio.backBlue = 10;
    Keyboard bars(Settings(29));
    // Mode 29 steps every second frame, so each Step is one drawing.
    bars.tick = 2 * LightEngine::kFrameMs;
    bars.engine.SetAudioLight(audio);
    std::vector<int32_t> levels(KeyboardLightEngine::kAudioBands, 0);
    // Band index is column: each band fills its column from the bottom in proportion to its level.
    levels[2] = KeyboardLightEngine::kAudioFullScale; // column 2
    levels[3] = KeyboardLightEngine::kAudioFullScale / 2; // column 3
    bars.engine.OnAudioLevels(levels.data(), static_cast<int>(levels.size()));
    EXPECT_EQ(bars.Step(), 2 * LightEngine::kFrameMs);
    EXPECT_EQ(bars[KeyAt(2, 0)], Lit({255, 0, 0})) << "a full band fills its column";
    EXPECT_EQ(bars[KeyAt(3, 3)], Lit({255, 0, 0}));
    EXPECT_EQ(bars[KeyAt(3, 2)], Lit({0, 0, 10})) << "half a band fills the lower half";
    EXPECT_EQ(bars[KeyAt(0, 5)], Lit({0, 0, 10})) << "a silent band shows the background";
    // The levels are consumed by the drawing that uses them, so this step has none to draw.
    bars.Step();
    EXPECT_EQ(bars.Level(KeyAt(2, 0)), 210) << "used up: the next drawing only fades (mode 29's decay)";

    // The recorder's block may be longer than the 25 bands; only those are read.
    const std::vector<int32_t> loud(KeyboardLightEngine::kAudioBands, 1 << 30);
    audio.audioMode = 1;
    bars.engine.SetAudioLight(audio);
    bars.engine.OnAudioLevels(loud.data(), 500);
    bars.Step();
    EXPECT_EQ(bars.Level(KeyAt(22, 5)), 255) << "a level beyond the full scale counts as full";

    Keyboard beat(Settings(29, false));
    beat.tick = 2 * LightEngine::kFrameMs;
    audio.audioMode = 2;
    beat.engine.SetAudioLight(audio);
    const std::vector<int32_t> full(KeyboardLightEngine::kAudioBands, KeyboardLightEngine::kAudioFullScale);
    // Each full block adds 25 points, one per band; two blocks make 50, which is below the
    // threshold.
    for (int block = 0; block < 2; ++block)
        beat.engine.OnAudioLevels(full.data(), KeyboardLightEngine::kAudioBands);
    EXPECT_EQ(beat.engine.FrontColumn(CellOf(51).column), 0) << "50 points so far";
    // The third block brings the total to 75, past 70, so the next step starts a ripple at the
    // centre key 51.
    beat.engine.OnAudioLevels(full.data(), KeyboardLightEngine::kAudioBands);
    beat.Step();
    EXPECT_EQ(beat.Level(51), 255) << "past 70 points the centre key starts a ripple";
}

TEST(KeyboardLightEngineTest, AudioValuesColourEveryKeyInModeThirty)
{
    Keyboard keyboard(Settings(30));
    // Mode 30 colours every key from the first three values, each clamped to 0..255: {300, -5, 40}
    // becomes {255, 0, 40}, and the rest are ignored.
    const int32_t values[] = {300, -5, 40, 0, 0, 0, 99};
    keyboard.engine.OnAudioValues(values, 7);
    EXPECT_EQ(keyboard.Step(), LightEngine::kFrameMs);
    EXPECT_EQ(keyboard[0], Lit({255, 0, 40}));
    EXPECT_EQ(keyboard[169], Lit({255, 0, 40}));
}

namespace {

// A device whose engine is the keyboard's, as a keyboard device plugs it in.
class KeyboardLights : public COrlithUSBDevice {
public:
    // With the lighting thread off, the tests drive StepLighting on their own clock; both counts
    // are set to kKeys.
    KeyboardLights()
    {
        SetLightingThreadEnabled(false);
        SetCounts(kKeys, kKeys);
    }
    void SetKeyCodes(std::vector<uint32_t> codes)
    {
        // The cast relies on CreateLightEngine below having built a KeyboardLightEngine for this
        // device.
        WithEngine([&codes](LightEngine& engine) { static_cast<KeyboardLightEngine&>(engine).SetKeyCodeMap(std::move(codes)); });
    }
    void Show(const LightInfo& settings)
    {
        SetLightSettings(settings);
        LoadLightState();
    }
    // Runs the thread's loop on a virtual clock: the wake-ups in one second.
    int WakeUpsInOneSecond()
    {
        int wakeUps = 0;
        // Each pass counts a wake-up and moves the clock by the returned wait. A kNoWake return
        // counts that pass and stops, so a sleeping mode scores 1, and a steady wait of w scores
        // ceil(1000 / w).
        for (uint64_t now = 5000; now < 6000; ++wakeUps) {
            const int wait = StepLighting(now);
            if (wait == LightEngine::kNoWake)
                return wakeUps + 1;
            // A wait that is not kNoWake must be positive; otherwise the clock would never reach
            // 6000.
            EXPECT_GT(wait, 0);
            now += static_cast<uint64_t>(wait);
        }
        return wakeUps;
    }

protected:
    // The device builds its engine through this hook; returning the keyboard engine is what lets
    // keys and audio reach the keyboard-only calls.
    std::unique_ptr<LightEngine> CreateLightEngine(int lightCount) override
    {
        return std::make_unique<KeyboardLightEngine>(lightCount);
    }
};

} // namespace

TEST(KeyboardLightDeviceTest, AnimatedModesWakeOncePerStepAndStillModesSleep)
{
    KeyboardLights device;
    // Ceiling of 1000 / ms: the wake-ups a fixed wait gives within one second.
    const auto wakeUpsEvery = [](int ms) { return (1000 + ms - 1) / ms; };
    const int everyFrame = wakeUpsEvery(LightEngine::kFrameMs);
    for (int mode = 0; mode <= 31; ++mode) {
        device.Show(Settings(mode, true, 1, 4));
        const int wakeUps = device.WakeUpsInOneSecond();
        // Still modes and modes that wait for a key both sleep after their first pass, so each
        // counts one wake-up.
        const bool still = mode == 6 || mode == 17 || mode == 20 || mode == 28;
        const bool waitsForKeys = mode == 7 || mode == 8 || mode == 9 || mode == 25;
        if (still || waitsForKeys)
            EXPECT_EQ(wakeUps, 1) << "mode " << mode;
        else if (mode == 16 || mode == 18)
            EXPECT_EQ(wakeUps, wakeUpsEvery(4 * LightEngine::kFrameMs)) << "mode " << mode;
        else if (mode == 29)
            EXPECT_EQ(wakeUps, wakeUpsEvery(2 * LightEngine::kFrameMs));
        else
            EXPECT_EQ(wakeUps, everyFrame) << "mode " << mode;
    }
    device.Show(Settings(1, true, 1, 0));
    EXPECT_EQ(device.WakeUpsInOneSecond(), wakeUpsEvery(5 * LightEngine::kFrameMs)) << "speed 0: every fifth frame";
    device.Show(Settings(30, true, 1, 0));
    EXPECT_EQ(device.WakeUpsInOneSecond(), everyFrame) << "mode 30 runs on every pass: once a frame";
}

TEST(KeyboardLightDeviceTest, DeviceHandsKeysAndAudioToItsKeyboardEngine)
{
    KeyboardLights device;
    device.Show(Settings(17));
    device.StepLighting(100);
    EXPECT_EQ(device.GetLightColour(50), Lit(Rainbow(174)));

    device.Show(Settings(30));
    const int32_t values[] = {1, 2, 3};
    device.OnAudioValues(values, 3);
    device.StepLighting(200);
    EXPECT_EQ(device.GetLightColour(169), Lit({1, 2, 3}));

    AudioLightInfo audio;
    audio.foreGreen = 255;
    // The audio colours are set on the device before Show; full bands then paint key (4, 4) in the
    // foreground green.
    device.SetAudioLightColour(audio);
    device.Show(Settings(29));
    std::vector<int32_t> levels(KeyboardLightEngine::kAudioBands, KeyboardLightEngine::kAudioFullScale);
    device.OnAudioLevels(levels.data(), KeyboardLightEngine::kAudioBands);
    device.StepLighting(201);
    EXPECT_EQ(device.GetLightColour(KeyAt(4, 4)), Lit({0, 255, 0}));

    device.Show(Settings(7));
    device.StepLighting(400);
    device.OnKeyEvent(0x200021, 1); // no key code map yet: no key
    device.StepLighting(420);
    EXPECT_EQ(LightLevelOf(device.GetLightColour(30)), 0);
    // Once the device passes the map to its engine, the same code resolves to key 30 and lights it
    // at level 255.
    std::vector<uint32_t> codes(kKeys, 0x200000);
    codes[30] = 0x200021;
    device.SetKeyCodes(codes);
    device.OnKeyEvent(0x200021, 1);
    device.StepLighting(440);
    EXPECT_EQ(LightLevelOf(device.GetLightColour(30)), 255 * 255 / 256);
}
