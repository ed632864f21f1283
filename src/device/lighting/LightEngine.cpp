/*
 * Runs the lighting effects of one device and keeps the last frame they produced. SetSettings,
 * SetEffectSteps and SetLightList store their input and mark the engine fresh. Advance then sorts
 * the current mode into still, stepped or every-pass, replays the steps or passes that fell due
 * since the previous call, and reports when to wake next. RunEffect picks the effect by mode
 * table; each effect paints m_frame through Put or Fill and keeps its progress in shared members
 * such as m_position, m_colourIndex and the ripple vectors. Commit publishes m_frame to m_lights,
 * and OnKeyPress feeds the mouse's reactive and ring ripple effects between calls.
 */
#include "device/lighting/LightEngine.h"

#include <algorithm>

using namespace lighting;

namespace {

// Mouse mode numbers as RunEffect dispatches them; IsCustomMode takes 9 and every number above
// kMouseOff as custom playback, and any other unlisted number paints the lights dark.
constexpr int kMouseStatic = 0;
constexpr int kMouseBreathing = 1;
constexpr int kMouseWave = 2;
constexpr int kMouseSpectrum = 3;
constexpr int kMouseRingRipple = 4;
constexpr int kMouseBreathingFour = 5;
constexpr int kMouseBlink = 6;
constexpr int kMouseReactive = 7;
constexpr int kMouseBlinkFour = 8;
constexpr int kMouseOff = 10;

// Mode numbers of the other tables, which RunEffect also uses for the headset and the keyboard's
// base dispatch; 5 and the numbers above kPadOff are custom playback.
constexpr int kPadWave = 0;
constexpr int kPadSpectrum = 1;
constexpr int kPadBreathing = 2;
constexpr int kPadStatic = 3;
constexpr int kPadBlink = 4;
constexpr int kPadRipple = 6;
constexpr int kPadZoneRipple = 7;
constexpr int kPadOff = 8;

// A blink period is the speed threshold times this, in milliseconds: a threshold of 5 toggles
// every 1000 ms.
constexpr int kBlinkPeriodFactor = 200;
constexpr int kZoneStride = 7;
constexpr int kHeadsetRainbowStride = 16;
constexpr int kHeadsetCurveStride = 10;
constexpr int kHeadsetCurveStep = 3;
constexpr int kCustomWaveStride = 12;
constexpr int kReactiveStep = 15;
constexpr int kBreathingColourStep = 16;
constexpr int kPlaybackBlinkColourOffset = 14;
constexpr int kCustomStaticCycle = 9;
// The pad's ripple lights its next light (or zone) every few steps.
constexpr unsigned kPadRippleStartEvery = 6;

int Scaled(int brightness, int level)
{
    // Maps a 0..256 level onto a brightness, rounding down: brightness 200 at level 128 gives 200
    // * 128 / 256 = 100.
    return brightness * level / 256;
}

uint8_t NextRainbowIndex(int index, int step)
{
    // Wraps to 0 instead of taking the remainder, so stepping by 16 from 0 visits 0, 16, 32 and so
    // on, and restarts at exactly 0 once the sum reaches kRainbowSize.
    const int next = index + step;
    return static_cast<uint8_t>(next >= kRainbowSize ? 0 : next);
}

} // namespace

// Lights start as full white until the first commit, and a negative light count gives an empty
// frame; there is one reactive state per light.
LightEngine::LightEngine(ModeTable table, int lightCount)
    : m_table(table), m_lights(static_cast<size_t>(std::max(lightCount, 0)), kWhiteFull), m_frame(m_lights),
      m_reactive(m_lights.size()), m_rippleLevels(kRippleKeys, 0), m_ripplePressed(kRippleKeys, false),
      m_ring(kRippleRing, 0)
{
    // Spreads the ring's entries evenly over the rainbow, entry i taking i * kRainbowSize /
    // kRippleRing; rotating the ring later moves these colours round the zones.
    for (int i = 0; i < kRippleRing; ++i)
        m_ring[static_cast<size_t>(i)] = static_cast<uint8_t>(i * kRainbowSize / kRippleRing);
}

void LightEngine::SetSettings(const LightInfo& settings)
{
    // Only a change of mode resets the effect's progress, so a new colour or speed in the same
    // mode continues from the current position.
    const bool modeChanged = settings.selectItem != m_settings.selectItem;
    if (modeChanged) {
        m_position = 0;
        m_colourIndex = 0;
        m_ticks = 0;
        m_reactive.assign(m_lights.size(), {});
        std::fill(m_rippleLevels.begin(), m_rippleLevels.end(), 0);
        std::fill(m_ripplePressed.begin(), m_ripplePressed.end(), false);
        m_rippleSteps = 0;
    }
    // The settings are stored before EnterMode runs, so a derived class reads the new values
    // there.
    m_settings = settings;
    m_fresh = true;
    EnterMode(modeChanged);
}

void LightEngine::SetEffectSteps(std::vector<LightEffectStep> steps)
{
    m_steps = std::move(steps);
    // Playback restarts at the first step; clearing stepStarted makes the next pass stamp the
    // step's start time.
    m_playback.index = 0;
    m_playback.stepStarted = false;
    m_fresh = true;
}

void LightEngine::SetLightList(std::vector<LightListEntry> entries)
{
    m_lightList = std::move(entries);
    // One fresh state per entry, indexed like the entries, so levels, toggle times and colours all
    // start over.
    m_perLight.assign(m_lightList.size(), {});
    // The mouse's thread does not repeat the entries: they go over the next frame only.
    m_lightListOnce = m_table == ModeTable::Mouse &&
                      std::any_of(m_lightList.begin(), m_lightList.end(), [](const LightListEntry& entry) { return entry.valid; });
    m_fresh = true;
}

bool LightEngine::IsCustomMode() const
{
    // Custom modes play m_steps instead of a built-in effect.
    const int mode = m_settings.selectItem;
    if (m_table == ModeTable::Mouse)
        return mode == 9 || mode > kMouseOff;
    return mode == 5 || mode > kPadOff;
}

bool LightEngine::HasLightList() const
{
    // The mouse lays its list over one frame through Commit instead, so for it a list never turns
    // the mode into an every-pass mode.
    return m_table != ModeTable::Mouse &&
           std::any_of(m_lightList.begin(), m_lightList.end(), [](const LightListEntry& entry) { return entry.valid; });
}

LightEngine::Kind LightEngine::KindOfMode() const
{
    // Custom playback and a per-light list need a pass on every millisecond, so they win over the
    // mode number; static and off change only with new settings.
    if (IsCustomMode() || HasLightList())
        return Kind::EveryPass;
    const int mode = m_settings.selectItem;
    const bool still = m_table == ModeTable::Mouse ? mode == kMouseStatic || mode == kMouseOff
                                                   : mode == kPadStatic || mode == kPadOff;
    return still ? Kind::Still : Kind::Stepped;
}

int LightEngine::Advance(uint64_t nowMs)
{
    // The first call only sets the clock and sees no elapsed time; a clock that goes backwards
    // also counts as zero elapsed.
    if (!m_started) {
        m_started = true;
        m_lastTick = nowMs;
    }
    const uint64_t elapsed = nowMs > m_lastTick ? nowMs - m_lastTick : 0;
    m_lastTick = nowMs;
    switch (KindOfMode()) {
    case Kind::Still:
        // A still frame is painted only when fresh; later calls just commit, which changes nothing
        // unless the mouse's one-time light list is pending.
        if (m_fresh)
            RunEffect(nowMs);
        m_fresh = false;
        Commit();
        return kNoWake;
    case Kind::EveryPass: {
        // One pass per elapsed millisecond, each at its own time: last tick 100 and now 105 runs
        // passes at 101, 102, 103, 104 and 105. After a longer gap only the last kMaxCatchUpPasses
        // milliseconds are replayed.
        const uint64_t passes = std::min<uint64_t>(elapsed, kMaxCatchUpPasses);
        for (uint64_t pass = passes; pass > 0; --pass)
            RunPass(nowMs - pass + 1);
        // With no time passed, fresh input still gets one pass so it shows at once.
        if (passes == 0 && m_fresh)
            RunPass(nowMs);
        m_fresh = false;
        Commit();
        return kFrameMs;
    }
    case Kind::Stepped:
        break;
    }
    const int threshold = StepThreshold();
    // Fresh input steps at once and restarts the tick count, so the next step comes a full
    // threshold later.
    if (m_fresh) {
        m_fresh = false;
        m_ticks = 0;
        RunEffect(nowMs);
        Commit();
    } else {
        RunDueSteps(nowMs, elapsed, threshold);
    }
    m_waiting = WaitsForInput();
    // The wake time is what is left of the current step: threshold 10 with 9 ticks counted gives 1
    // ms.
    return m_waiting ? kNoWake : threshold - m_ticks;
}

void LightEngine::RunDueSteps(uint64_t nowMs, uint64_t elapsed, int threshold)
{
    // While the effect waits for input the time passing holds no steps; the step after the
    // input is due at once.
    if (m_waiting && !m_inputArrived)
        return;
    const uint64_t span = static_cast<uint64_t>(threshold);
    // After input ends a wait, exactly one step runs, at nowMs, instead of the slept time being
    // replayed.
    uint64_t ticks = m_waiting ? span : static_cast<uint64_t>(m_ticks) + elapsed;
    m_inputArrived = false;
    // Caps the backlog at kMaxCatchUpPasses steps but keeps the remainder, so the phase within the
    // current step stays right.
    if (ticks / span > kMaxCatchUpPasses)
        ticks = span * kMaxCatchUpPasses + ticks % span;
    bool stepped = false;
    // Each step runs at the moment it fell due, so a frame sampled late shows what the steps
    // at their own times made of it.
    while (ticks >= span) {
        // With threshold 10, 4 ticks kept and 25 ms elapsed, ticks is 29: steps run at nowMs - 19
        // and nowMs - 9, and 9 ticks are kept.
        RunEffect(nowMs - (ticks - span));
        ticks -= span;
        stepped = true;
    }
    m_ticks = static_cast<int>(ticks);
    // Committing only after a step means a call between steps neither lays the mouse's one-time
    // list nor touches the serial.
    if (stepped)
        Commit();
}

bool LightEngine::WaitsForInput() const
{
    // Only the mouse's reactive and ring ripple modes can go idle; they wait when no light is
    // rising or falling, no ripple level is lit and no press is pending.
    const bool waitsForKeys = m_table == ModeTable::Mouse &&
                              (m_settings.selectItem == kMouseReactive || m_settings.selectItem == kMouseRingRipple);
    if (!waitsForKeys)
        return false;
    return std::all_of(m_reactive.begin(), m_reactive.end(), [](const ReactiveLight& l) { return l.phase == 0; }) &&
           std::all_of(m_rippleLevels.begin(), m_rippleLevels.end(), [](uint8_t level) { return level == 0; }) &&
           std::none_of(m_ripplePressed.begin(), m_ripplePressed.end(), [](bool pressed) { return pressed; });
}

void LightEngine::RunPass(uint64_t nowMs)
{
    // Custom playback counts its own steps in PlaybackStep, so it runs on every pass; any other
    // effect reached here (one with a light list) steps when m_ticks reaches the threshold.
    if (IsCustomMode()) {
        LightCustomPlayback(nowMs);
    } else if (++m_ticks >= StepThreshold() || m_fresh) {
        m_ticks = 0;
        m_fresh = false;
        RunEffect(nowMs);
    }
    // The list is applied after the effect, so its valid entries override those lights in the same
    // frame.
    if (HasLightList())
        ApplyLightList(nowMs);
}

void LightEngine::RunEffect(uint64_t nowMs)
{
    const int mode = m_settings.selectItem;
    if (IsCustomMode())
        return LightCustomPlayback(nowMs);
    if (m_table == ModeTable::Mouse) {
        switch (mode) {
        case kMouseStatic: return LightStatic();
        case kMouseBreathing: return LightBreathing();
        case kMouseWave: return LightWave();
        case kMouseSpectrum: return LightSpectrum();
        case kMouseRingRipple: return LightRingRipple();
        case kMouseBreathingFour: return LightBreathingFourColours();
        case kMouseBlink: return LightBlink(nowMs);
        case kMouseReactive: return LightReactive();
        case kMouseBlinkFour: return LightBlinkFourColours(nowMs);
        default: return LightOff();
        }
    }
    // Every table but the mouse's uses these numbers; only the wave differs for the headset, and
    // kPadOff or any unlisted number paints the lights dark.
    switch (mode) {
    case kPadWave: return m_table == ModeTable::Headset ? LightHeadsetWave() : LightPadWave();
    case kPadSpectrum: return LightSpectrum();
    case kPadBreathing: return LightBreathing();
    case kPadStatic: return LightStatic();
    case kPadBlink: return LightBlink(nowMs);
    case kPadRipple: return LightPadRipple(false);
    case kPadZoneRipple: return LightPadRipple(true);
    default: return LightOff();
    }
}

void LightEngine::OnKeyPress()
{
    // Only the mouse's effects react to this notice.
    if (m_table != ModeTable::Mouse)
        return;
    // Recorded in every mouse mode; RunDueSteps reads it only while an effect waits.
    NoteInput();
    if (m_settings.selectItem == kMouseReactive) {
        // Each light starts at level 255 in the rising phase, so its first step shows it at full
        // and turns it to falling; each light takes its own random colour.
        for (ReactiveLight& light : m_reactive)
            light = {255, 1, static_cast<uint8_t>(RandomIndex(kRainbowSize))};
    } else if (m_settings.selectItem == kMouseRingRipple) {
        // Presses are only marked here; the next ring ripple step raises each pressed key's level
        // to 255.
        std::fill(m_ripplePressed.begin(), m_ripplePressed.end(), true);
    }
}

int LightEngine::RandomIndex(int bound)
{
    // An injected source is clamped into 0..bound-1; otherwise the built-in generator, seeded with
    // a constant, repeats the same sequence on every run.
    if (m_random)
        return std::clamp(m_random(bound), 0, bound - 1);
    return std::uniform_int_distribution<int>(0, bound - 1)(m_generator);
}

// ---- frame

LightEngine::Rgb LightEngine::EffectColour(int rainbowIndex) const
{
    // A multi-colour setting takes the rainbow colour at the index; otherwise the single colour of
    // the settings is used and the index is ignored.
    if (m_settings.multiColor)
        return Rainbow(rainbowIndex);
    return {m_settings.red, m_settings.green, m_settings.blue};
}

void LightEngine::Put(int light, Rgb colour, int brightness)
{
    // Lights outside the frame are skipped, so a zone table naming more lights than the device has
    // paints only the lights present.
    if (light >= 0 && light < static_cast<int>(m_frame.size()))
        m_frame[static_cast<size_t>(light)] = PackLight(colour, brightness);
}

void LightEngine::Fill(Rgb colour, int brightness)
{
    std::fill(m_frame.begin(), m_frame.end(), PackLight(colour, brightness));
}

void LightEngine::Commit()
{
    // The mouse's list is laid over one committed frame only, stamped with the last tick time;
    // later frames of the effect replace it.
    if (m_lightListOnce) {
        m_lightListOnce = false;
        ApplyLightList(m_lastTick);
    }
    // An unchanged frame keeps the serial, so the device repaints only after a real change.
    if (m_frame == m_lights)
        return;
    m_lights = m_frame;
    ++m_frameSerial;
}

// ---- shared effects

void LightEngine::LightStatic()
{
    Fill({m_settings.red, m_settings.green, m_settings.blue}, BrightnessLevel(m_settings.brightness));
}

void LightEngine::LightOff()
{
    Fill({}, 0);
}

void LightEngine::Breathe(bool fourColours)
{
    // The position is wrapped into the curve's range before it steps, since another effect may
    // have left a larger value there.
    m_position = StepPosition(m_settings.direction, kBreathingSize, m_position % kBreathingSize);
    // Position 0 marks a finished breath: the four-colour variant takes the next entry of
    // kFourColours, the other moves 16 along the rainbow, which shows only with multi-colour.
    if (m_position == 0) {
        if (fourColours)
            m_colourIndex = static_cast<uint8_t>((m_colourIndex + 1) % kFourColours.size());
        else
            m_colourIndex = NextRainbowIndex(m_colourIndex, kBreathingColourStep);
    }
    const Rgb colour = fourColours ? kFourColours[m_colourIndex % kFourColours.size()] : EffectColour(m_colourIndex);
    Fill(colour, Scaled(BrightnessLevel(m_settings.brightness), kBreathingCurve[m_position]));
}

void LightEngine::LightBreathing()
{
    Breathe(false);
}

void LightEngine::LightBreathingFourColours()
{
    Breathe(true);
}

void LightEngine::LightSpectrum()
{
    m_position = StepPosition(m_settings.direction, kRainbowSize, m_position % kRainbowSize);
    // Every light shows the same rainbow colour, which moves one position per step.
    Fill(Rainbow(m_position), BrightnessLevel(m_settings.brightness));
}

void LightEngine::Blink(uint64_t nowMs, bool fourColours)
{
    // Blink toggles on wall time, not on the step count, so it keeps its period whatever the step
    // threshold.
    const uint64_t period = static_cast<uint64_t>(SpeedThreshold(m_settings.speed)) * kBlinkPeriodFactor;
    if (nowMs - m_lastBlinkToggle >= period) {
        m_blinkOn = !m_blinkOn;
        m_lastBlinkToggle = nowMs;
        // The colour advances on every toggle, on and off, so two lit phases in a row are two
        // colours apart.
        if (fourColours)
            m_colourIndex = static_cast<uint8_t>((m_colourIndex + 1) % kFourColours.size());
        else
            m_colourIndex = NextRainbowIndex(m_colourIndex, kBreathingColourStep);
    }
    if (!m_blinkOn)
        return Fill({}, 0);
    const Rgb colour = fourColours ? kFourColours[m_colourIndex % kFourColours.size()] : EffectColour(m_colourIndex);
    Fill(colour, BrightnessLevel(m_settings.brightness));
}

void LightEngine::LightBlink(uint64_t nowMs)
{
    Blink(nowMs, false);
}

void LightEngine::LightBlinkFourColours(uint64_t nowMs)
{
    Blink(nowMs, true);
}

// ---- mouse effects

void LightEngine::LightWave()
{
    const int brightness = BrightnessLevel(m_settings.brightness);
    const bool multi = m_settings.multiColor != 0;
    const int limit = multi ? kRainbowSize : kWaveSize;
    m_position = StepPosition(m_settings.direction, limit, m_position % limit);
    for (size_t zone = 0; zone < kMouseZones.size(); ++zone) {
        // Each zone reads the colour or curve 7 places further than the zone before, from position
        // + 1: with position 3, zones 0, 1 and 2 read 4, 11 and 18, each taken modulo the limit.
        const int index = (m_position + 1 + kZoneStride * static_cast<int>(zone)) % limit;
        for (int light : kMouseZones[zone]) {
            // Multi-colour shows the rainbow at full brightness; a single colour is dimmed along
            // the wave curve instead.
            if (multi)
                Put(light, Rainbow(index), brightness);
            else
                Put(light, EffectColour(0), Scaled(brightness, kWaveCurve[static_cast<size_t>(index)]));
        }
    }
}

void LightEngine::RotateRing(int direction)
{
    // Direction 0 moves each entry one place towards the start, [a,b,c] becoming [b,c,a]; any
    // other direction moves them towards the end, giving [c,a,b].
    if (direction != 0)
        std::rotate(m_ring.rbegin(), m_ring.rbegin() + 1, m_ring.rend());
    else
        std::rotate(m_ring.begin(), m_ring.begin() + 1, m_ring.end());
}

void LightEngine::LightRingRipple()
{
    m_position = StepPosition(m_settings.direction, kRainbowSize, m_position % kRainbowSize);
    for (size_t key = 0; key < m_rippleLevels.size(); ++key) {
        // Pending presses light their key at full level before this step's decay, so a press shows
        // in this very frame.
        if (m_ripplePressed[key]) {
            m_rippleLevels[key] = 255;
            m_ripplePressed[key] = false;
        }
    }
    // The ring turns on every step, so its colours run round the zones while the levels fade.
    RotateRing(m_settings.direction);
    const int brightness = BrightnessLevel(m_settings.brightness);
    for (size_t zone = 0; zone < kMouseZones.size(); ++zone) {
        // Level and colour are indexed by zone: each zone fades through RippleDecay and takes the
        // ring colour at its own place.
        m_rippleLevels[zone] = RippleDecay(m_rippleLevels[zone], m_settings.selectItem);
        const Rgb colour = EffectColour(m_ring[zone]);
        for (int light : kMouseZones[zone])
            Put(light, colour, Scaled(brightness, m_rippleLevels[zone]));
    }
}

void LightEngine::LightReactive()
{
    const int brightness = BrightnessLevel(m_settings.brightness);
    for (size_t i = 0; i < m_reactive.size(); ++i) {
        ReactiveLight& light = m_reactive[i];
        // Rising and falling move 15 per step: a light falling from 255 reaches 0 and goes idle
        // after 17 steps. Idle lights keep level 0 and stay dark.
        if (light.phase == 1) {
            light.level = static_cast<uint8_t>(std::min(255, light.level + kReactiveStep));
            if (light.level == 255)
                light.phase = 2;
        } else if (light.phase == 2) {
            light.level = static_cast<uint8_t>(std::max(0, light.level - kReactiveStep));
            if (light.level == 0)
                light.phase = 0;
        }
        Put(static_cast<int>(i), EffectColour(light.colourIndex), Scaled(brightness, light.level));
    }
}

// ---- mouse pad effects

void LightEngine::LightPadWave()
{
    const int brightness = BrightnessLevel(m_settings.brightness);
    const bool multi = m_settings.multiColor != 0;
    const int limit = multi ? kRainbowSize : kWaveSize;
    m_position = StepPosition(m_settings.direction, limit, m_position % limit);
    for (int light = 0; light < static_cast<int>(m_frame.size()); ++light) {
        // As in the mouse wave, but each light takes a zone's place and is 7 places further than
        // the light before.
        const int index = (m_position + 1 + kZoneStride * light) % limit;
        if (multi)
            Put(light, Rainbow(index), brightness);
        else
            Put(light, EffectColour(0), Scaled(brightness, kWaveCurve[static_cast<size_t>(index)]));
    }
}

void LightEngine::LightPadRipple(bool zones)
{
    // The pad has no keys: its ripple starts by itself, one light (or zone) after another round
    // the edge, and each start fades out through the ripple decay.
    const auto& zoneLights = m_table == ModeTable::Headset ? kHeadsetZones : kMouseZones;
    const int targets = zones ? static_cast<int>(zoneLights.size()) : static_cast<int>(m_frame.size());
    if (targets == 0)
        return;
    // A new start every 6 steps, moving one target along: steps 0, 6 and 12 light targets 0, 1 and
    // 2, and with 5 targets step 30 comes back to target 0.
    if (m_rippleSteps % kPadRippleStartEvery == 0)
        m_rippleLevels[(m_rippleSteps / kPadRippleStartEvery) % static_cast<unsigned>(targets)] = 255;
    // The ring turns on every second step, half the pace of the mouse's ring ripple.
    if (m_rippleSteps % 2 == 1)
        RotateRing(m_settings.direction);
    ++m_rippleSteps;
    const int brightness = BrightnessLevel(m_settings.brightness);
    if (zones)
        Fill({}, 0); // a light outside every zone stays dark
    for (int target = 0; target < targets; ++target) {
        uint8_t& level = m_rippleLevels[static_cast<size_t>(target)];
        level = RippleDecay(level, m_settings.selectItem);
        // Target colours repeat every kRippleRing targets.
        const Rgb colour = EffectColour(m_ring[static_cast<size_t>(target % kRippleRing)]);
        if (!zones) {
            Put(target, colour, Scaled(brightness, level));
            continue;
        }
        for (int light : zoneLights[static_cast<size_t>(target)])
            Put(light, colour, Scaled(brightness, level));
    }
}

void LightEngine::LightHeadsetWave()
{
    const int brightness = BrightnessLevel(m_settings.brightness);
    if (m_settings.multiColor) {
        m_position = StepPosition(m_settings.direction, kRainbowSize, m_position % kRainbowSize);
        // Each light sits 16 rainbow places after the one before it, starting from position + 1.
        for (int light = 0; light < LightTotal(); ++light)
            Put(light, Rainbow(m_position + 1 + kHeadsetRainbowStride * light), brightness);
        return;
    }
    // A single colour moves the position kHeadsetCurveStep places per step, and light i reads the
    // wave curve 10 * i places further on, modulo kWaveSize.
    m_position = StepPosition(m_settings.direction, kWaveSize, m_position % kWaveSize, kHeadsetCurveStep);
    for (int light = 0; light < LightTotal(); ++light) {
        const size_t index = static_cast<size_t>((m_position + kHeadsetCurveStride * light) % kWaveSize);
        Put(light, EffectColour(0), Scaled(brightness, kWaveCurve[index]));
    }
}

// ---- custom playback and per-light effects

void LightEngine::LightCustomPlayback(uint64_t nowMs)
{
    if (m_steps.empty())
        return LightOff();
    // An index past the end of the list starts over at the first step.
    if (m_playback.index >= m_steps.size())
        m_playback.index = 0;
    // Only the first pass of playback stamps its start here; each later step is stamped when the
    // one before it ends.
    if (!m_playback.stepStarted) {
        m_playback.stepBegan = nowMs;
        m_playback.stepStarted = true;
    }
    const LightEffectStep step = m_steps[m_playback.index];
    PlaybackStep(step, nowMs);
    // A step ends once more than its time has passed, a negative time counting as 0: time 100
    // begun at 1000 hands over at the pass of 1101, and the next step paints from the following
    // pass.
    if (nowMs - m_playback.stepBegan > static_cast<uint64_t>(std::max(step.time, 0))) {
        m_playback.index = (m_playback.index + 1) % m_steps.size();
        m_playback.stepBegan = nowMs;
    }
}

void LightEngine::PlaybackStep(const LightEffectStep& step, uint64_t nowMs)
{
    // Counter, position and blink state belong to the playback, not to a step, so they carry over
    // from one step into the next.
    Playback& play = m_playback;
    const int brightness = BrightnessLevel(step.brightness);
    const Rgb stepColour{step.red, step.green, step.blue};
    const int threshold = SpeedThreshold(step.speed);
    ++play.counter;
    // due counts passes: with limit 3 it is true on every third call and then restarts the count.
    auto due = [&play](int limit) {
        if (play.counter < limit)
            return false;
        play.counter = 0;
        return true;
    };
    auto advance = [&play](int limit) { play.position = static_cast<uint8_t>(play.position + 1 >= limit ? 0 : play.position + 1); };
    switch (step.mode) {
    // Breathing repaints only on due passes, and the frame keeps the last picture in between;
    // multi-colour uses the first rainbow colour only.
    case 0:
        if (due(threshold)) {
            advance(kBreathingSize);
            const Rgb colour = step.multiColor ? Rainbow(0) : stepColour;
            Fill(colour, Scaled(brightness, kBreathingCurve[play.position % kBreathingSize]));
        }
        break;
    case 1:
        if (due(threshold)) {
            // Static repaints once per threshold; the position cycles through kCustomStaticCycle
            // but does not change the picture.
            advance(kCustomStaticCycle);
            Fill(stepColour, brightness);
        }
        break;
    case 2: {
        if (due(threshold))
            advance(kBreathingSize);
        // The blink period comes from m_settings.speed, and the colour is taken at each toggle as
        // the rainbow index position + 14.
        const uint64_t period = static_cast<uint64_t>(SpeedThreshold(m_settings.speed)) * kBlinkPeriodFactor;
        if (nowMs - play.lastToggle >= period) {
            play.blinkOn = !play.blinkOn;
            play.lastToggle = nowMs;
            play.blinkColour = static_cast<uint8_t>(play.position + kPlaybackBlinkColourOffset);
        }
        if (!play.blinkOn)
            Fill({}, 0);
        else
            Fill(step.multiColor ? Rainbow(play.blinkColour) : stepColour, brightness);
        break;
    }
    case 4:
        if (due(threshold)) {
            advance(kRainbowSize);
            // Direction 0 starts at position + 1; other directions count down from kRainbowSize -
            // position, with position 0 mapped to kRainbowSize - 1, so position 0 starts at 1 one
            // way and at kRainbowSize - 1 the other.
            int d = step.direction == 0 ? (play.position + 1) % kRainbowSize
                                        : (kRainbowSize - play.position == kRainbowSize ? kRainbowSize - 1 : kRainbowSize - play.position);
            for (int light = 0; light < static_cast<int>(m_frame.size()); ++light) {
                if (step.multiColor) {
                    Put(light, Rainbow(d), brightness);
                    d += kCustomWaveStride;
                    if (d >= kRainbowSize)
                        d -= kRainbowSize;
                } else {
                    // d moves before painting, so the first light already sits 12 curve places
                    // past the start.
                    d = (d + kCustomWaveStride) % kWaveSize;
                    Put(light, stepColour, Scaled(brightness, kWaveCurve[static_cast<size_t>(d)]));
                }
            }
        }
        break;
    case 5:
        // Spectrum steps on the faster threshold table, with the speed capped at its last entry;
        // mode 3 and unlisted modes leave the frame as it was.
        if (due(kFastThresholds[static_cast<size_t>(std::min<int>(step.speed, kSpeeds - 1))])) {
            advance(kRainbowSize);
            Fill(Rainbow(play.position), brightness);
        }
        break;
    default:
        break;
    }
    // The counter resets at 255, so a limit above 255 never comes due.
    if (play.counter >= 255)
        play.counter = 0;
}

void LightEngine::ApplyLightList(uint64_t nowMs)
{
    // Entries past the frame's lights are ignored, and invalid entries leave the effect's colour
    // on their light.
    const size_t count = std::min(m_lightList.size(), m_frame.size());
    for (size_t i = 0; i < count; ++i) {
        const LightListEntry& entry = m_lightList[i];
        if (!entry.valid)
            continue;
        PerLightState& state = m_perLight[i];
        const int light = static_cast<int>(i);
        const int brightness = BrightnessLevel(entry.brightness);
        const Rgb entryColour{entry.red, entry.green, entry.blue};
        // A speed above the table's range uses its last entry.
        const int speed = std::min<int>(entry.speed, kSpeeds - 1);
        switch (entry.mode) {
        case 0:
            // Breathing moves speed + 4 curve places per pass; past the curve's end it restarts
            // and the colour moves one on, stopping at the last rainbow index instead of wrapping.
            state.level = static_cast<uint8_t>(state.level + speed + 4);
            if (state.level >= kBreathingSize) {
                state.level = 0;
                state.colourIndex = static_cast<uint8_t>(std::min(state.colourIndex + 1, kRainbowSize - 1));
            }
            Put(light, entry.multiColor ? Rainbow(state.colourIndex) : entryColour,
                Scaled(brightness, kBreathingCurve[state.level]));
            break;
        case 1:
            Put(light, entryColour, brightness);
            break;
        case 2:
            // Each light blinks on its own toggle time; its colour jumps 14 per toggle and returns
            // to 0 once that would pass the last index.
            if (nowMs - state.lastToggle >= static_cast<uint64_t>(SpeedThreshold(speed)) * kBlinkPeriodFactor) {
                state.blinkOn = !state.blinkOn;
                state.lastToggle = nowMs;
                state.colourIndex = static_cast<uint8_t>(state.colourIndex + 14 > kRainbowSize - 1 ? 0 : state.colourIndex + 14);
            }
            if (state.blinkOn)
                Put(light, entry.multiColor ? Rainbow(state.colourIndex) : entryColour, brightness);
            else
                Put(light, {}, 0);
            break;
        case 3:
            // Every SpeedThreshold(speed) passes the light moves one rainbow colour on, wrapping
            // to 0 after the last.
            if (++state.passes >= SpeedThreshold(speed)) {
                state.passes = 0;
                state.colourIndex = static_cast<uint8_t>(state.colourIndex + 1 > kRainbowSize - 1 ? 0 : state.colourIndex + 1);
            }
            Put(light, Rainbow(state.colourIndex), brightness);
            break;
        case 4:
            // Mode 4 forces the light dark; unlisted modes keep what the effect painted.
            Put(light, {}, 0);
            break;
        default:
            break;
        }
    }
}
