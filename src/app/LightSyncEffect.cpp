/*
 * Computes the synchronised lighting colour one frame at a time, and translates between each
 * device kind's own mode numbers and the shared sync mode index. Start stores the settings and
 * marks the effect fresh. Advance is called with the current milliseconds: it adds up the elapsed
 * time, runs a frame when the effect is fresh or the speed's interval has passed, and returns the
 * wait until the next frame. RunFrame moves the state of the current mode and bumps a serial
 * whenever the packed colour changes; callers compare that serial to decide whether to repaint.
 */
#include "app/LightSyncEffect.h"

#include "device/lighting/LightTables.h"

#include <algorithm>

using namespace lighting;

namespace {

// Own mode numbers by sync mode (breathing, static, blink, spectrum, off), per kind.
struct KindModes {
    int kind;
    int modes[LightSyncEffect::kModes];
};
// Kinds 3 and 7 share one row. A kind with no row makes both SyncModeOf and DeviceModeOf return
// -1.
constexpr KindModes kKindModes[] = {
    {1, {5, 6, 23, 4, 28}},
    {2, {1, 0, 6, 3, 10}},
    {3, {2, 3, 4, 1, 8}},
    {7, {2, 3, 4, 1, 8}},
};

constexpr int kBlinkPeriodFactor = 200;
constexpr int kBreathingColourStep = 16;
constexpr int kBlinkColourStep = 14;

// Searches the table in order; returns null for a kind with no row.
const KindModes* ModesOf(int kind)
{
    for (const KindModes& row : kKindModes) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

} // namespace

// Returns the position of the device's mode in its row. For example, kind 2 with mode 6 finds
// index 2 (blink); a mode not in the row gives -1.
int LightSyncEffect::SyncModeOf(int kind, int mode)
{
    const KindModes* row = ModesOf(kind);
    if (!row)
        return -1;
    const int* found = std::find(std::begin(row->modes), std::end(row->modes), mode);
    return found == std::end(row->modes) ? -1 : static_cast<int>(found - std::begin(row->modes));
}

// The inverse of SyncModeOf. For example, kind 1 with sync mode 3 (spectrum) gives 4; an unknown
// kind or an index outside 0..kModes-1 gives -1.
int LightSyncEffect::DeviceModeOf(int kind, int syncMode)
{
    const KindModes* row = ModesOf(kind);
    if (!row || syncMode < 0 || syncMode >= kModes)
        return -1;
    return row->modes[syncMode];
}

// A negative speed also falls back to a frame on every tick.
int LightSyncEffect::FrameInterval(int speed)
{
    // Indexes 5 and above run a frame on every tick.
    return speed >= 0 && speed < kSpeeds ? SpeedThreshold(speed) : 1;
}

void LightSyncEffect::Start(const LightSyncSettings& settings)
{
    m_settings = settings;
    m_fresh = true;
}

int LightSyncEffect::Advance(uint64_t nowMs)
{
    // On the first call the last tick is set to now, so the first elapsed time is 0 and only a
    // fresh start triggers a frame.
    if (!m_started) {
        m_started = true;
        m_lastTick = nowMs;
    }
    const int interval = FrameInterval(m_settings.speed);
    // A clock that reads earlier than the last tick counts as no time passed, which keeps the
    // unsigned subtraction from wrapping.
    const uint64_t elapsed = nowMs > m_lastTick ? nowMs - m_lastTick : 0;
    m_lastTick = nowMs;
    // Capping at the interval means a long gap runs one frame, not a burst. For example, interval
    // 4, ticks 1 and elapsed 10 give min(11, 4) = 4, so a frame runs and the wait returned is 4.
    m_ticks = static_cast<int>(std::min<uint64_t>(m_ticks + elapsed, static_cast<uint64_t>(interval)));
    if (m_fresh || m_ticks >= interval) {
        m_ticks = 0;
        RunFrame(nowMs);
        if (m_fresh)
            ++m_serial; // a new start paints every product, even with the colour unchanged
        m_fresh = false;
    }
    // Static, off and unknown modes produce the same colour on every frame, so the caller can
    // sleep until it is woken.
    if (m_settings.mode == kStatic || m_settings.mode == kOff || m_settings.mode >= kModes)
        return kNoWake;
    return interval - m_ticks;
}

void LightSyncEffect::RunFrame(uint64_t nowMs)
{
    // Every mode except off scales by this level, and breathing scales it further by its curve.
    const int brightness = BrightnessLevel(m_settings.brightness);
    const Rgb fixed{m_settings.red, m_settings.green, m_settings.blue};
    uint32_t colour = m_colour;
    switch (m_settings.mode) {
    case kSpectrum:
        // The spectrum wheel moves one step per frame.
        m_spectrumPosition = StepPosition(1, kRainbowSize, m_spectrumPosition);
        colour = PackLight(Rainbow(m_spectrumPosition), brightness);
        break;
    case kStatic:
        colour = PackLight(fixed, brightness);
        break;
    case kOff:
        colour = PackLight({}, 0);
        break;
    case kBreathing: {
        // The phase moves along the breathing curve in the settings' direction.
        m_breathingPhase = StepPosition(m_settings.direction, kBreathingSize, m_breathingPhase);
        Rgb shown = fixed;
        if (m_settings.multiColor) {
            // The multi-colour hue advances by kBreathingColourStep only while the phase is at 0
            // or 1, not on every frame.
            if (m_breathingPhase <= 1)
                m_breathingColour = StepPosition(1, kRainbowSize, m_breathingColour, kBreathingColourStep);
            shown = Rainbow(m_breathingColour);
        }
        // The curve value is read as a fraction of 256. For example, brightness 200 with a curve
        // value of 128 packs at 100.
        colour = PackLight(shown, brightness * kBreathingCurve[m_breathingPhase] / 256);
        break;
    }
    case kBlink:
        // The blink toggles once at least interval × 200 ms have passed since the last toggle,
        // e.g. 600 ms for interval 3. Its hue advances on each toggle and resets to 0 instead of
        // carrying the remainder past the wheel's end.
        if (nowMs - m_blinkStamp >= static_cast<uint64_t>(FrameInterval(m_settings.speed)) * kBlinkPeriodFactor) {
            m_blinkOn = !m_blinkOn;
            m_blinkStamp = nowMs;
            m_blinkColour = static_cast<uint8_t>(m_blinkColour + kBlinkColourStep >= kRainbowSize ? 0 : m_blinkColour + kBlinkColourStep);
        }
        // The dark half of a blink packs black at zero brightness.
        colour = m_blinkOn ? PackLight(m_settings.multiColor ? Rainbow(m_blinkColour) : fixed, brightness) : PackLight({}, 0);
        break;
    default:
        // An unknown mode leaves both the colour and the serial untouched.
        return;
    }
    // The serial moves only on a real change, so frames that repeat the colour cause no device
    // writes.
    if (colour != m_colour) {
        m_colour = colour;
        ++m_serial;
    }
}
