/*
 * Runs the keyboard's lighting effects on a per-key grid: RunEffect dispatches on the selected
 * mode to a routine that updates each key's level, colour index and state and then draws it with
 * Put. Key events, mapped through the key code list, and audio levels feed the reactive, ripple,
 * splash and audio modes between steps. Ripples travel as four per-column front maps with one bit
 * per row, which Seed sets, Spread moves and LightFronts turns into lit keys. EnterMode clears
 * this state on a mode change, and StepThreshold and KindOfMode tell the base engine how often to
 * step.
 */
#include "device/lighting/KeyboardLightEngine.h"

#include <algorithm>
#include <numeric>

using namespace lighting;
using namespace lighting::keyboard;

namespace {

// The selectItem values the effects answer to; 0, 19 and values above 30 count as custom modes,
// and any value not handled in RunEffect draws nothing through LightOff.
enum Mode {
    kColumnWave = 1,
    kNarrowWave = 2,
    kSerpentineWave = 3,
    kSpectrum = 4,
    kBreathing = 5,
    kStatic = 6,
    kReactive = 7,
    kRipple = 8,
    kRowRipple = 9,
    kSparkleEffect = 10,
    kPerKeySpectrum = 11,
    kRowWave = 12,
    kCentrePulse = 13,
    kScriptEffect = 14,
    kFlash = 15,
    kCornerPulse = 16,
    kPreset = 17,
    kDiagonalWave = 18,
    kCustomColours = 20,
    kTravellingPoint = 21,
    kSecondFlash = 22,
    kBlink = 23,
    kSweep = 24,
    kSplash = 25,
    kBreathingFour = 26,
    kBlinkFour = 27,
    kOff = 28,
    kAudioStyles = 29,
    kAudioColour = 30,
};

// Values of m_audio.audioMode; kBeatSparkle and any value past it fall to the default sparkle
// branch in AudioStyles.
enum AudioStyle { kBarsUp, kBarsDown, kBeatRipple, kCentreBars, kPulse, kMeter, kBeatSparkle };

// The keyboard counts a tick whenever the millisecond clock moved on. The clock its speeds were
// made for moves in steps of the system timer (about 16 ms), so a tick here is one frame: one
// millisecond per tick would run a rainbow round in a fifth of a second and a ripple across the
// keyboard within two frames.
constexpr int kTickMs = LightEngine::kFrameMs;
// Ticks between two steps, by speed 0..4.
constexpr std::array<uint8_t, kSpeeds> kKeyboardThresholds = {5, 4, 3, 2, 1};
constexpr int kFixedThreshold = 4; // modes 16 and 18 at every speed
constexpr int kAudioThreshold = 2; // mode 29 steps when more than one tick was counted
// Index offsets between neighbouring columns, serpentine keys and rows in the wave and rainbow
// tables; kColumnStride also spaces the diagonal colours.
constexpr int kColumnStride = 7;
constexpr int kSerpentineStride = 5;
constexpr int kRowStride = 24;
constexpr int kRippleColourStep = 7;
// Reactive level change per step: a key in state 1 climbs from 0 to 255 in 17 steps, and a key in
// state 2 fades from 255 to 0 in 51.
constexpr int kReactiveRise = 15;
constexpr int kReactiveFall = 5;
constexpr int kSparkleDraws = 6;
constexpr uint8_t kPointLevel = 254;
// Number of positions in kKeyPath that TravellingPoint walks, 0 to 169.
constexpr int kPathEnd = 170;
constexpr int kSweepFall = 5;
constexpr int kSweepColourStep = 3;
constexpr int kStartColourStride = 7;
constexpr int kEntryColourStride = 33;
constexpr int kLastScriptRow = kScriptRows - 1;
constexpr int kLastScriptPairStep = 30;
constexpr int kScriptPairWatchKey = 72;
constexpr int kScriptSeedKey = 52;
constexpr int kScriptEndKey = 124;
constexpr int kCentreColumn = 9;
constexpr int kCornerColumn = 1;
constexpr int kFarCornerColumn = kColumns - 1;
// Front bit patterns: bit 0 is the top row, and kBelowGridBit is the bit SeedColumn sets for row
// kRows, just below the grid.
constexpr uint8_t kTopBit = 0x01;
constexpr uint8_t kBelowGridBit = 0x40;
// The beat ripple starts at key 51 once the running beat score passes 70.
constexpr int kBeatKey = 51;
constexpr int kBeatTotalLimit = 70;
constexpr int kAudioBarRows = kRows;
// The middle rows fill first in the centre bars.
constexpr std::array<int, kRows> kCentreRowOrder = {2, 3, 1, 4, 0, 5};

// The splash pattern round a key: offsets, what a press adds and what a release takes away.
struct SplashCell {
    int column;
    int row;
    int gain;
    int loss;
};
// The four direct neighbours gain 150 but lose only 15 on release, so they stay brighter than the
// diagonal and two-away keys, which lose 90 whether they gained 90 or 60.
constexpr std::array<SplashCell, 12> kSplashPattern = {{
    {0, -1, 150, 15}, {0, 1, 150, 15},  {-1, 0, 150, 15}, {1, 0, 150, 15},
    {-1, -1, 90, 90}, {1, -1, 90, 90},  {-1, 1, 90, 90},  {1, 1, 90, 90},
    {0, -2, 90, 90},  {0, 2, 90, 90},   {-2, 0, 60, 90},  {2, 0, 60, 90},
}};

// Scales a 0-255 level by brightness over 256, e.g. level 255 at brightness 128 gives 127.
int Scaled(int brightness, int level)
{
    return brightness * level / 256;
}

// Clamps an audio value to a colour channel, e.g. -5 gives 0 and 300 gives 255.
uint8_t ColourValue(int32_t value)
{
    return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
}

// Linear blend by level / 255, worked in int so that falling channels come out right: level 0
// gives from, 255 gives to, and red 0 to 200 at level 128 gives 100.
Rgb Mix(Rgb from, Rgb to, int level)
{
    auto channel = [level](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * level / 255); };
    return {channel(from.red, to.red), channel(from.green, to.green), channel(from.blue, to.blue)};
}

// Marks the keys that appear in the serpentine order, built once on the first call; DiagonalWave
// draws only these, and entries at or above kKeys are ignored.
const std::array<bool, kKeys>& SerpentineKeys()
{
    static const std::array<bool, kKeys> keys = [] {
        std::array<bool, kKeys> inOrder {};
        for (uint8_t key : kSerpentine) {
            if (key < kKeys)
                inOrder[key] = true;
        }
        return inOrder;
    }();
    return keys;
}

} // namespace

// Every custom colour starts white; EnterMode(true) then clears the effect state for the initial
// mode.
KeyboardLightEngine::KeyboardLightEngine(int lightCount)
    : LightEngine(ModeTable::Keyboard, lightCount), m_customColours(static_cast<size_t>(kKeys), Rgb{255, 255, 255})
{
    EnterMode(true);
}

void KeyboardLightEngine::SetKeyCodeMap(std::vector<uint32_t> codes)
{
    m_keyCodes = std::move(codes);
}

// A list shorter than the key count leaves the remaining keys black instead of keeping their old
// colours.
void KeyboardLightEngine::SetCustomColours(const std::vector<uint32_t>& lights)
{
    for (size_t i = 0; i < m_customColours.size(); ++i)
        m_customColours[i] = i < lights.size() ? LightColourOf(lights[i]) : Rgb{};
    MarkFresh();
}

int KeyboardLightEngine::KeyLevel(int key) const
{
    return key >= 0 && key < kKeys ? m_keys[static_cast<size_t>(key)].level : 0;
}

// ORs the four direction maps for one column: bit r set means a front lies on row r there; columns
// off the grid read as 0.
uint8_t KeyboardLightEngine::FrontColumn(int column) const
{
    if (column < 0 || column >= kColumns)
        return 0;
    const size_t c = static_cast<size_t>(column);
    return static_cast<uint8_t>(m_fronts.ul[c] | m_fronts.dl[c] | m_fronts.ur[c] | m_fronts.dr[c]);
}

// ---- modes and timing

bool KeyboardLightEngine::IsCustomMode() const
{
    const int mode = m_settings.selectItem;
    return mode == 0 || mode == 19 || mode > kAudioColour;
}

// Custom modes and any mode with a light list are drawn on every pass, the four fixed-colour modes
// are still, and every other mode steps at StepThreshold.
LightEngine::Kind KeyboardLightEngine::KindOfMode() const
{
    if (IsCustomMode() || HasLightList())
        return Kind::EveryPass;
    switch (m_settings.selectItem) {
    case kStatic:
    case kPreset:
    case kCustomColours:
    case kOff:
        return Kind::Still;
    default:
        return Kind::Stepped;
    }
}

// Milliseconds between steps: speed 0 waits 5 frames, speed 4 one frame, and speeds above 4 use
// the value of speed 4.
int KeyboardLightEngine::StepThreshold() const
{
    switch (m_settings.selectItem) {
    case kCornerPulse:
    case kDiagonalWave:
        return kFixedThreshold * kTickMs;
    case kAudioStyles:
        return kAudioThreshold * kTickMs;
    case kAudioColour:
        // On every pass: the colour the recorder sent last, once a frame.
        return kTickMs;
    default:
        return kKeyboardThresholds[static_cast<size_t>(std::min<int>(m_settings.speed, kSpeeds - 1))] * kTickMs;
    }
}

// True when nothing moves without a key press: in the reactive and splash modes no key is rising
// or falling, and in the ripple modes no key is lit and no front is left; every other mode never
// waits.
bool KeyboardLightEngine::WaitsForInput() const
{
    auto moving = [](const KeyLight& key) { return (key.state == 1 && key.level < 255) || (key.state == 2 && key.level > 0); };
    switch (m_settings.selectItem) {
    case kReactive:
    case kSplash:
        return std::none_of(m_keys.begin(), m_keys.end(), moving);
    case kRipple:
    case kRowRipple: {
        const bool lit = std::any_of(m_keys.begin(), m_keys.end(), [](const KeyLight& key) { return key.level > 0; });
        bool fronts = false;
        for (int column = 0; column < kColumns; ++column)
            fronts = fronts || FrontColumn(column) != 0;
        return !lit && !fronts;
    }
    default:
        return false;
    }
}

void KeyboardLightEngine::EnterMode(bool modeChanged)
{
    const int mode = m_settings.selectItem;
    // The custom colours mode resets even when the mode is unchanged; every other mode keeps its
    // running state unless the mode changed.
    if (!modeChanged && mode != kCustomColours)
        return;
    m_position = 0;
    m_phase = 0;
    m_keys.fill({});
    m_fronts = {};
    m_bands.fill(0);
    m_beatTotal = 0;
    // Effects that draw only some keys leave the others dark, not showing the last mode.
    Fill({}, 0);
    switch (mode) {
    case kCentrePulse:
        // The centre pulse starts from the row below the grid, the corner pulse from the top of
        // column 1.
        SeedColumn(kCentreColumn, kRows);
        return;
    case kCornerPulse:
        SeedColumn(kCornerColumn, 0);
        return;
    case kFlash:
    case kSecondFlash:
        // The flash modes start each key of the start grid at its own level from kStartLevels,
        // written to both level and secondLevel so both flash counters begin together; start rows
        // at or past kRows begin at 0, and the colour steps by 7 per column.
        for (int column = 0; column < kColumns; ++column) {
            for (int row = 0; row < kStartRows; ++row) {
                const uint8_t key = kStartGrid[static_cast<size_t>(column)][static_cast<size_t>(row)];
                if (key >= kKeys)
                    continue;
                const uint8_t level = row < kRows ? kStartLevels[static_cast<size_t>(column)][static_cast<size_t>(row)] : 0;
                Key(key) = {level, static_cast<uint8_t>(kStartColourStride * column % kRainbowSize), level, 0, false};
            }
        }
        return;
    default:
        break;
    }
    // Every other mode spreads the key colours round the rainbow, 33 steps per key.
    for (int key = 0; key < kKeys; ++key)
        Key(key).colourIndex = static_cast<uint8_t>(kEntryColourStride * (key + 1) % kRainbowSize);
}

void KeyboardLightEngine::RunEffect(uint64_t nowMs)
{
    switch (m_settings.selectItem) {
    case kColumnWave: return ColumnWave(false);
    case kNarrowWave: return ColumnWave(true);
    case kSerpentineWave: return SerpentineWave();
    case kSpectrum: return LightSpectrum();
    case kBreathing: return LightBreathing();
    case kStatic: return LightStatic();
    case kReactive:
    case kSplash: return Reactive();
    case kRipple: return Ripple(false);
    case kRowRipple: return Ripple(true);
    case kSparkleEffect: return Sparkle();
    case kPerKeySpectrum: return PerKeySpectrum();
    case kRowWave: return RowWave();
    case kCentrePulse: return CentrePulse();
    case kScriptEffect: return Script();
    case kFlash: return PerKeyFlash(false);
    case kSecondFlash: return PerKeyFlash(true);
    case kCornerPulse: return CornerPulse();
    case kPreset: return PresetColour();
    case kDiagonalWave: return DiagonalWave();
    case kCustomColours: return CustomColours();
    case kTravellingPoint: return TravellingPoint();
    case kBlink: return LightBlink(nowMs);
    case kSweep: return Sweep();
    case kBreathingFour: return LightBreathingFourColours();
    case kBlinkFour: return LightBlinkFourColours(nowMs);
    case kAudioStyles: return AudioStyles();
    case kAudioColour: return AudioColour();
    default: return LightOff();
    }
}

// ---- input

void KeyboardLightEngine::OnKeyEvent(uint32_t code, int event)
{
    // The key number is the code's position in the list given to SetKeyCodeMap; unknown codes are
    // ignored, and a duplicate code resolves to its first position.
    const auto found = std::find(m_keyCodes.begin(), m_keyCodes.end(), code);
    if (found != m_keyCodes.end())
        OnKeyNumberEvent(static_cast<int>(found - m_keyCodes.begin()), event);
}

void KeyboardLightEngine::OnKeyNumberEvent(int key, int event)
{
    // Only events 1 and 2 count, which the modes treat as press and release.
    if (key < 0 || key >= kKeys || (event != 1 && event != 2))
        return;
    NoteInput();
    switch (m_settings.selectItem) {
    case kReactive:
        // The key restarts at full level with a random colour and takes the event as its state, so
        // after a press it stays full and after a release it fades by 5 a step.
        Key(key) = {255, static_cast<uint8_t>(RandomIndex(kRainbowSize)), Key(key).secondLevel, static_cast<uint8_t>(event), false};
        break;
    case kRipple:
    case kRowRipple:
        // Only a press starts a ripple.
        if (event == 1)
            Seed(key);
        break;
    case kSplash:
        Splash(key, event);
        break;
    default:
        break;
    }
}

void KeyboardLightEngine::OnAudioLevels(const int32_t* levels, int count)
{
    if (!levels || count <= 0)
        return;
    // Bands past count are zeroed, so a short update does not keep older values.
    const int kept = std::min(count, kAudioBands);
    std::copy(levels, levels + kept, m_bands.begin());
    std::fill(m_bands.begin() + kept, m_bands.end(), 0);
    if (m_settings.selectItem != kAudioStyles || m_audio.audioMode != kBeatRipple)
        return;
    // A loud block scores up to 25; enough score together starts a ripple from the centre.
    int64_t contributions = 0;
    // Each band scores 600 when silent, falling to 0 at full scale; the mean becomes a 0-25 score,
    // e.g. all bands at half scale give a mean of 300 and add 13, so six such updates (78) pass
    // the limit of 70.
    for (int32_t level : m_bands) {
        const int64_t share = 600 - static_cast<int64_t>(std::max(level, 0)) * 600 / kAudioFullScale;
        contributions += share < 0 ? 500 : share;
    }
    const int64_t mean = contributions / kAudioBands;
    m_beatTotal += static_cast<int>(25 - mean * 25 / 600);
    if (m_beatTotal > kBeatTotalLimit) {
        m_beatTotal = 0;
        Seed(kBeatKey);
    }
    // In beat mode the bands are used up here, so each update is scored once.
    m_bands.fill(0);
}

void KeyboardLightEngine::OnAudioValues(const int32_t* values, int count)
{
    if (!values || count <= 0)
        return;
    // Values past count keep what they held before, unlike the bands.
    std::copy(values, values + std::min(count, kAudioValues), m_audioValues.begin());
}

// ---- front maps

void KeyboardLightEngine::Seed(int key)
{
    // Keys with no grid cell start no ripple.
    const GridCell cell = CellOf(key);
    if (cell.Valid())
        SeedColumn(cell.column, cell.row);
}

void KeyboardLightEngine::SeedColumn(int column, int row)
{
    const size_t c = static_cast<size_t>(column);
    // The row may be kRows, just below the grid; the bit goes into all four maps so the front
    // spreads in every direction.
    const auto bit = static_cast<uint8_t>(1u << row);
    m_fronts.ul[c] |= bit;
    m_fronts.dl[c] |= bit;
    m_fronts.ur[c] |= bit;
    m_fronts.dr[c] |= bit;
}

// Lights every grid key under a front bit at full level, with a random colour when multicolour is
// on; bits for rows outside the grid light nothing.
void KeyboardLightEngine::LightFronts()
{
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t bits = FrontColumn(column);
        for (int row = 0; row < kRows; ++row) {
            const uint8_t key = KeyAt(column, row);
            if ((bits >> row & 1) == 0 || key >= kKeys)
                continue;
            LightKey(key, 255, NewColour::WithMulticolour);
        }
    }
}

// Column c takes its own bits shifted one row (up for ul and ur, down for dl and dr) together with
// the unshifted bits of one neighbour (the right one for ul and dl, the left one for ur and dr).
// For example, a ul bit at column 5, row 3 becomes bits at column 5, row 2 and column 4, row 3;
// bits leaving the grid or the byte are dropped.
void KeyboardLightEngine::Spread()
{
    const Fronts old = m_fronts;
    auto at = [](const FrontMap& map, int column) -> unsigned {
        return column >= 0 && column < kColumns ? map[static_cast<size_t>(column)] : 0u;
    };
    for (int column = 0; column < kColumns; ++column) {
        const size_t c = static_cast<size_t>(column);
        m_fronts.ul[c] = static_cast<uint8_t>(at(old.ul, column) >> 1 | at(old.ul, column + 1));
        m_fronts.dl[c] = static_cast<uint8_t>(at(old.dl, column) << 1 | at(old.dl, column + 1));
        m_fronts.ur[c] = static_cast<uint8_t>(at(old.ur, column) >> 1 | at(old.ur, column - 1));
        m_fronts.dr[c] = static_cast<uint8_t>(at(old.dr, column) << 1 | at(old.dr, column - 1));
    }
}

// For the row ripple it drops the ul and dr maps and moves dl one column left and ur one column
// right with no row shift, so each front runs straight along its row in both directions.
void KeyboardLightEngine::Flatten()
{
    m_fronts.ul.fill(0);
    m_fronts.dr.fill(0);
    std::rotate(m_fronts.dl.begin(), m_fronts.dl.begin() + 1, m_fronts.dl.end());
    m_fronts.dl.back() = 0;
    std::rotate(m_fronts.ur.rbegin(), m_fronts.ur.rbegin() + 1, m_fronts.ur.rend());
    m_fronts.ur.front() = 0;
}

// ---- drawing

int KeyboardLightEngine::Brightness() const
{
    return BrightnessLevel(m_settings.brightness);
}

LightEngine::Rgb KeyboardLightEngine::KeyColour(const KeyLight& key) const
{
    return EffectColour(key.colourIndex);
}

void KeyboardLightEngine::Render(int key)
{
    const KeyLight& light = m_keys[static_cast<size_t>(key)];
    // Draws the key's stored colour at its level scaled by the brightness setting.
    Put(key, KeyColour(light), Scaled(Brightness(), light.level));
}

void KeyboardLightEngine::DecayAndRender(int key)
{
    KeyLight& light = Key(key);
    light.level = RippleDecay(light.level, m_settings.selectItem);
    Render(key);
}

void KeyboardLightEngine::DecayAndRenderAll()
{
    for (int key = 0; key < kKeys; ++key)
        DecayAndRender(key);
}

// Only keys in the serpentine order decay and are drawn; the other keys are not redrawn.
void KeyboardLightEngine::DecayAndRenderSerpentine()
{
    for (uint8_t key : kSerpentine) {
        if (key < kKeys)
            DecayAndRender(key);
    }
}

// Keys out of range are ignored; Keep leaves the colour, Always picks a random one and
// WithMulticolour picks one only when multicolour is on.
void KeyboardLightEngine::LightKey(int key, uint8_t level, NewColour newColour)
{
    if (key < 0 || key >= kKeys)
        return;
    Key(key).level = level;
    if (newColour == NewColour::Always || (newColour == NewColour::WithMulticolour && m_settings.multiColor))
        Key(key).colourIndex = static_cast<uint8_t>(RandomIndex(kRainbowSize));
}

// ---- waves

void KeyboardLightEngine::ColumnWave(bool narrow)
{
    const int brightness = Brightness();
    const bool multi = m_settings.multiColor != 0;
    const int limit = multi ? kRainbowSize : kWaveSize;
    // The position is reduced modulo the limit first because the limit changes with the
    // multicolour setting.
    m_position = StepPosition(m_settings.direction, limit, m_position % limit);
    for (int column = 0; column < kColumns; ++column) {
        // The wide wave spaces columns 7 apart starting at 1 (column 2 is 15 ahead), and the
        // narrow wave spaces them 1 apart, or 2 with multicolour; single colour takes its level
        // from the wave or flash curve, while multicolour takes a hue at full brightness.
        const int offset = narrow ? (multi ? 2 * column : column) : 1 + kColumnStride * column;
        const size_t index = static_cast<size_t>((m_position + offset) % limit);
        const Rgb colour = multi ? Rainbow(static_cast<int>(index)) : EffectColour(0);
        const int level = multi ? brightness : Scaled(brightness, narrow ? kFlashCurve[index] : kWaveCurve[index]);
        for (uint8_t key : kKeyGrid[static_cast<size_t>(column)])
            Put(key, colour, level);
    }
}

void KeyboardLightEngine::SerpentineWave()
{
    const int brightness = Brightness();
    const bool multi = m_settings.multiColor != 0;
    const int limit = multi ? kRainbowSize : kWaveSize;
    m_position = StepPosition(m_settings.direction, limit, m_position % limit);
    int n = 0;
    for (uint8_t key : kSerpentine) {
        if (key >= kKeys)
            continue;
        // Each drawn serpentine key is 5 steps ahead of the one before, counting only existing
        // keys, e.g. the fourth drawn key is 15 ahead.
        const int index = (m_position + kSerpentineStride * n++) % limit;
        if (multi)
            Put(key, Rainbow(index), brightness);
        else
            Put(key, EffectColour(0), Scaled(brightness, kWaveCurve[static_cast<size_t>(index)]));
    }
}

void KeyboardLightEngine::RowWave()
{
    m_position = StepPosition(m_settings.direction, kRainbowSize, m_position % kRainbowSize);
    for (int row = 0; row < kRows; ++row) {
        // Rows are 24 rainbow steps apart, e.g. row 2 uses position + 49.
        const Rgb colour = Rainbow(m_position + 1 + kRowStride * row);
        for (int column = 0; column < kColumns; ++column)
            Put(KeyAt(column, row), colour, Brightness());
    }
}

void KeyboardLightEngine::DiagonalWave()
{
    m_position = StepPosition(m_settings.direction, kRainbowSize, m_position % kRainbowSize);
    for (int diagonal = 0; diagonal < kDiagonals; ++diagonal) {
        // Diagonal d uses position + 7(d + 1); keys outside the serpentine order are not drawn and
        // stay dark after EnterMode.
        const Rgb colour = Rainbow(m_position + kColumnStride * (diagonal + 1));
        for (uint8_t key : kDiagonalGrid[static_cast<size_t>(diagonal)]) {
            if (key < kKeys && SerpentineKeys()[key])
                Put(key, colour, Brightness());
        }
    }
}

void KeyboardLightEngine::PerKeySpectrum()
{
    for (int key = 0; key < kKeys; ++key) {
        KeyLight& light = Key(key);
        // Each key moves its own colour index on by one, wrapping to 0, so the offsets EnterMode
        // gave the keys are kept.
        light.colourIndex = static_cast<uint8_t>(light.colourIndex + 1 >= kRainbowSize ? 0 : light.colourIndex + 1);
        Put(key, Rainbow(light.colourIndex), Brightness());
    }
}

void KeyboardLightEngine::PresetColour()
{
    // zzccMode picks one of four fixed rainbow positions; any value other than 1 to 3 uses 174.
    switch (m_settings.zzccMode) {
    case 1: m_position = 25; break;
    case 2: m_position = 70; break;
    case 3: m_position = 95; break;
    default: m_position = 174; break;
    }
    Fill(Rainbow(m_position), Brightness());
}

void KeyboardLightEngine::CustomColours()
{
    // Key j shows custom colour j at the brightness setting.
    for (int light = 0; light < kKeys; ++light)
        Put(light, m_customColours[static_cast<size_t>(light)], Brightness());
}

void KeyboardLightEngine::AudioColour()
{
    // The first three audio values serve as red, green and blue, each clamped to 0-255.
    Fill({ColourValue(m_audioValues[0]), ColourValue(m_audioValues[1]), ColourValue(m_audioValues[2])}, Brightness());
}

// ---- key reactions

void KeyboardLightEngine::Reactive()
{
    for (int key = 0; key < kKeys; ++key) {
        KeyLight& light = Key(key);
        if (light.state == 1)
            light.level = static_cast<uint8_t>(std::min(255, light.level + kReactiveRise));
        else if (light.state == 2)
            light.level = static_cast<uint8_t>(std::max(0, light.level - kReactiveFall));
        Render(key);
    }
}

// True when the key at the cell, or any cell of the splash pattern around it, is held; a release
// leaves a neighbour lit while a held key still reaches it.
bool KeyboardLightEngine::HeldAround(int column, int row) const
{
    auto held = [this](int c, int r) {
        const uint8_t key = KeyAt(c, r);
        return key < kKeys && m_keys[key].held;
    };
    if (held(column, row))
        return true;
    return std::any_of(kSplashPattern.begin(), kSplashPattern.end(),
                       [&](const SplashCell& cell) { return held(column + cell.column, row + cell.row); });
}

void KeyboardLightEngine::Splash(int key, int event)
{
    const GridCell cell = CellOf(key);
    if (!cell.Valid())
        return;
    KeyLight& pressed = Key(key);
    // On a press the key goes to full, and each pattern neighbour gains its amount, capped at 255,
    // and starts rising.
    if (event == 1) {
        pressed.held = true;
        pressed.state = 1;
        pressed.level = 255;
        for (const SplashCell& around : kSplashPattern) {
            const uint8_t neighbour = KeyAt(cell.column + around.column, cell.row + around.row);
            if (neighbour >= kKeys)
                continue;
            Key(neighbour).level = static_cast<uint8_t>(std::min(255, Key(neighbour).level + around.gain));
            Key(neighbour).state = 1;
        }
        return;
    }
    // On a release, neighbours that no held key reaches lose their amount and fade; the key itself
    // fades only when no held key covers it, e.g. while a neighbour is still held.
    pressed.held = false;
    for (const SplashCell& around : kSplashPattern) {
        const int column = cell.column + around.column;
        const int row = cell.row + around.row;
        const uint8_t neighbour = KeyAt(column, row);
        if (neighbour >= kKeys || HeldAround(column, row))
            continue;
        Key(neighbour).state = 2;
        Key(neighbour).level = static_cast<uint8_t>(std::max(0, Key(neighbour).level - around.loss));
    }
    if (!HeldAround(cell.column, cell.row))
        pressed.state = 2;
}

// ---- spreading effects

void KeyboardLightEngine::Ripple(bool rows)
{
    // The fronts light their cells before they move, so each step shows where they stand and
    // RippleDecay fades the trail behind them.
    LightFronts();
    if (rows) {
        // The row ripple keeps the key colours, while the round ripple moves every key's colour on
        // by 7 each step.
        Flatten();
        return DecayAndRenderAll();
    }
    Spread();
    for (int key = 0; key < kKeys; ++key) {
        KeyLight& light = Key(key);
        light.level = RippleDecay(light.level, m_settings.selectItem);
        light.colourIndex = static_cast<uint8_t>((light.colourIndex + kRippleColourStep) % kRainbowSize);
        Render(key);
    }
}

void KeyboardLightEngine::CentrePulse()
{
    // The pulse bounces between the top row and the row below the grid in the centre column.
    const uint8_t centre = FrontColumn(kCentreColumn);
    // When the centre column's fronts have shrunk to only the top bit, or only the below-grid bit,
    // that end is seeded again so the pulse heads back.
    if (centre == kTopBit)
        SeedColumn(kCentreColumn, 0);
    else if (centre == kBelowGridBit)
        SeedColumn(kCentreColumn, kRows);
    // The fronts move on every second step, first on the third, while the keys decay on every
    // step.
    if (m_phase > 1) {
        m_phase = 0;
        LightFronts();
        Spread();
    }
    ++m_phase;
    DecayAndRenderAll();
}

void KeyboardLightEngine::CornerPulse()
{
    // Column 1 restarts at the top once its fronts are down to the top bit alone, and the far
    // column restarts below the grid once its fronts are only there.
    if (FrontColumn(kCornerColumn) == kTopBit)
        SeedColumn(kCornerColumn, 0);
    if (FrontColumn(kFarCornerColumn) == kBelowGridBit)
        SeedColumn(kFarCornerColumn, kRows);
    LightFronts();
    Spread();
    DecayAndRenderSerpentine();
}

void KeyboardLightEngine::Sparkle()
{
    // Six random candidates light each step, each with a new random colour; one candidate may be
    // drawn more than once.
    for (int draw = 0; draw < kSparkleDraws; ++draw)
        LightKey(kSparkle[static_cast<size_t>(RandomIndex(kSparkleCandidates))], 255, NewColour::Always);
    DecayAndRenderAll();
}

void KeyboardLightEngine::TravellingPoint()
{
    // With a nonzero direction the point walks the path forward and rests one step at 170 before
    // it restarts at 0; with direction 0 it walks down from 169, and the 255 reached after 0 lies
    // above the end, so it restarts at 169.
    if (m_settings.direction != 0) {
        if (m_position < kPathEnd) {
            LightKey(kKeyPath[m_position], kPointLevel, NewColour::Keep);
            ++m_position;
        } else {
            m_position = 0;
        }
    } else if (m_position < kPathEnd) {
        LightKey(kKeyPath[m_position], kPointLevel, NewColour::Keep);
        m_position = static_cast<uint8_t>(m_position - 1); // 0 falls to 255: one step without light
    } else {
        m_position = kPathEnd - 1;
    }
    DecayAndRenderSerpentine();
}

void KeyboardLightEngine::PerKeyFlash(bool second)
{
    const int brightness = Brightness();
    for (uint8_t key : kSerpentine) {
        if (key >= kKeys)
            continue;
        KeyLight& light = Key(key);
        // The first flash moves level on by 2 and the second flash moves secondLevel on by 1, so
        // the second flashes at half the rate; past the end of the flash curve a key restarts dark
        // with a new random colour.
        uint8_t& level = second ? light.secondLevel : light.level;
        level = static_cast<uint8_t>(level + (second ? 1 : 2));
        if (level >= kFlashSize) {
            level = 0;
            light.colourIndex = static_cast<uint8_t>(RandomIndex(kRainbowSize));
        }
        Put(key, KeyColour(light), Scaled(brightness, kFlashCurve[level]));
    }
}

void KeyboardLightEngine::Sweep()
{
    m_position = StepPosition(m_settings.direction, kSweepPositions, m_position % kSweepPositions);
    // Keys in the current sweep column go to full and restart their colour at 0; every key then
    // fades by 5 and moves 3 steps along the rainbow.
    for (uint8_t key : kSweepGrid[m_position]) {
        if (key < kKeys)
            Key(key) = {255, 0, Key(key).secondLevel, Key(key).state, Key(key).held};
    }
    const int brightness = Brightness();
    for (int key = 0; key < kKeys; ++key) {
        KeyLight& light = Key(key);
        if (light.level > 0)
            light.level = static_cast<uint8_t>(std::max(0, light.level - kSweepFall));
        // The index climbs past the rainbow to 255; from 192 on the key keeps the last colour.
        light.colourIndex = static_cast<uint8_t>(std::min(255, light.colourIndex + kSweepColourStep));
        // Multicolour draws the rainbow trail at full brightness whatever the level, while single
        // colour uses the fading level.
        if (m_settings.multiColor)
            Put(key, Rainbow(std::min<int>(light.colourIndex, kRainbowSize - 1)), brightness);
        else
            Put(key, EffectColour(0), Scaled(brightness, light.level));
    }
}

void KeyboardLightEngine::Script()
{
    uint8_t& step = m_position;
    // A script in five phases: 0 lights one script row per step; 1 lights pair steps 0 to 30,
    // cycling through kScriptPairs, then waits for key 72 to go dark; 2 seeds a ripple at key 52;
    // 3 spreads it until key 124 lights; 4 waits for key 124 to go dark and starts over.
    switch (m_phase) {
    case 0:
        for (uint8_t key : kScript[std::min<size_t>(step, kLastScriptRow)])
            LightKey(key, 255, NewColour::WithMulticolour);
        if (++step > kLastScriptRow) {
            step = 0;
            m_phase = 1;
        }
        break;
    case 1:
        if (step <= kLastScriptPairStep) {
            for (uint8_t key : kScriptPairKeys[step % kScriptPairs])
                LightKey(key, 255, NewColour::WithMulticolour);
            ++step;
        } else if (Key(kScriptPairWatchKey).level == 0) {
            m_phase = 2;
            step = 0;
        }
        break;
    case 2:
        Seed(kScriptSeedKey);
        m_phase = 3;
        break;
    case 3:
        LightFronts();
        Spread();
        if (Key(kScriptEndKey).level != 0)
            m_phase = 4;
        break;
    default:
        if (Key(kScriptEndKey).level == 0) {
            m_phase = 0;
            step = 0;
        }
        break;
    }
    DecayAndRenderAll();
}

// ---- audio

int KeyboardLightEngine::AudioLoudness() const
{
    // The mean band level, with each band clamped to 0 through full scale, so the result stays in
    // that range.
    int64_t sum = 0;
    for (int32_t level : m_bands)
        sum += std::clamp<int32_t>(level, 0, kAudioFullScale);
    return static_cast<int>(sum / kAudioBands);
}

void KeyboardLightEngine::DrawAudioBars(int style)
{
    for (int column = 0; column < kColumns; ++column) {
        // Column c reads band c × kAudioBands / kColumns, so the bands are sampled evenly across
        // the columns; the bar height is the band's share of the rows, rounded down.
        const int32_t band = std::clamp<int32_t>(m_bands[static_cast<size_t>(column * kAudioBands / kColumns)], 0, kAudioFullScale);
        const int height = band * kAudioBarRows / kAudioFullScale;
        const auto colour = static_cast<uint8_t>(column * kRainbowSize / kColumns);
        for (int lit = 0; lit < height; ++lit) {
            // Bars up fill from the bottom row, bars down from the top row and centre bars in
            // kCentreRowOrder.
            const int row = style == kBarsUp     ? kRows - 1 - lit
                            : style == kBarsDown ? lit
                                                 : kCentreRowOrder[static_cast<size_t>(lit)];
            const uint8_t key = KeyAt(column, row);
            if (key < kKeys)
                Key(key) = {255, colour, Key(key).secondLevel, Key(key).state, Key(key).held};
        }
    }
}

void KeyboardLightEngine::AudioStyles()
{
    // Every drawing fades the last one, draws the levels that came since and uses them up.
    for (KeyLight& light : m_keys)
        light.level = RippleDecay(light.level, kAudioStyles);
    const int loudness = AudioLoudness();
    switch (m_audio.audioMode) {
    case kBarsUp:
    case kBarsDown:
    case kCentreBars:
        DrawAudioBars(m_audio.audioMode);
        break;
    case kBeatRipple:
        LightFronts();
        Spread();
        break;
    case kPulse:
        for (int key = 0; key < kKeys; ++key) {
            KeyLight& light = Key(key);
            // Pulse raises every key to the loudness level but never below its decaying level; the
            // hue follows loudness and stays as it was during silence.
            light.level = static_cast<uint8_t>(std::max(static_cast<int>(light.level), loudness * 255 / kAudioFullScale));
            if (loudness > 0)
                light.colourIndex = static_cast<uint8_t>(loudness * (kRainbowSize - 1) / kAudioFullScale);
        }
        break;
    case kMeter:
        // The meter lights whole columns from the left in proportion to loudness, each in its
        // column's hue.
        for (int column = 0; column < loudness * kColumns / kAudioFullScale; ++column) {
            for (uint8_t key : kKeyGrid[static_cast<size_t>(column)]) {
                if (key < kKeys)
                    Key(key) = {255, static_cast<uint8_t>(column * kRainbowSize / kColumns), Key(key).secondLevel, 0, false};
            }
        }
        break;
    default:
        // The sparkle draws loudness / full scale times a quarter of the candidates, so a quarter
        // of kSparkleCandidates at full loudness.
        for (int draw = 0; draw < loudness * kSparkleCandidates / 4 / kAudioFullScale; ++draw) {
            const uint8_t key = kSparkle[static_cast<size_t>(RandomIndex(kSparkleCandidates))];
            if (key < kKeys)
                Key(key) = {255, static_cast<uint8_t>(RandomIndex(kRainbowSize)), Key(key).secondLevel, 0, false};
        }
        break;
    }
    // The bands are used up, so the next drawing shows only levels that arrive after this one.
    m_bands.fill(0);
    RenderAudio();
}

void KeyboardLightEngine::RenderAudio()
{
    // A key blends from the background colour (dark level) to the foreground (full level);
    // with seven colours the foreground is the key's rainbow colour.
    const Rgb background{m_audio.backRed, m_audio.backGreen, m_audio.backBlue};
    const Rgb foreground{m_audio.foreRed, m_audio.foreGreen, m_audio.foreBlue};
    const int brightness = Brightness();
    for (int key = 0; key < kKeys; ++key) {
        const KeyLight& light = m_keys[static_cast<size_t>(key)];
        const Rgb top = m_audio.sevenColorFlag ? Rainbow(light.colourIndex) : foreground;
        Put(key, Mix(background, top, light.level), brightness);
    }
}
