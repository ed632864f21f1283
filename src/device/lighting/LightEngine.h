#pragma once

// The lighting engine of one device object: it steps the current lighting effect and writes one
// colour and one brightness per light into its frame, which the device copies into its per-light
// colour list for the preview. Time comes in as milliseconds from the caller, so a test steps the
// effects exactly as the lighting thread does.
//
// One tick is one millisecond. An effect steps every SpeedThreshold(speed) ticks; the custom
// playback and the per-light effects run on every tick (a pass). Advance runs everything that
// fell due up to a moment and says how long the caller may sleep before the next step.
//
// Not thread-safe: the owner serialises calls (the lighting thread and the UI thread share it
// under the device's engine lock).
//
// A product with effects of its own (the keyboard) derives from it: it names its mode kinds,
// step thresholds and effects and runs its own mode entry, and keeps the shared effects, the
// custom playback and the per-light effects of this class.

#include "device/lighting/LightTables.h"
#include "profile/ProfileRecords.h"

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

class LightEngine {
public:
    using Rgb = lighting::Rgb;
    // Which product's mode numbers the engine follows.
    enum class ModeTable { Mouse, MousePad, Headset, Keyboard };
    static constexpr int kNoWake = -1;
    // Passes that change the picture on every tick are sampled no more often than this.
    static constexpr int kFrameMs = 16;
    // After a long sleep at most this many passes (or steps) are caught up.
    static constexpr int kMaxCatchUpPasses = 2000;

    LightEngine(ModeTable table, int lightCount);
    virtual ~LightEngine() = default;
    LightEngine(const LightEngine&) = delete;
    LightEngine& operator=(const LightEngine&) = delete;

    // New lighting settings. A change of mode starts its effect from the beginning; the other
    // fields take effect at the next step. The next Advance steps at once.
    void SetSettings(const LightInfo& settings);
    const LightInfo& Settings() const { return m_settings; }
    // The frames of the custom effect; playback restarts at the first frame.
    void SetEffectSteps(std::vector<LightEffectStep> steps);
    // The current mode plays custom frames and has none: its lights stay dark.
    bool LacksCustomFrames() const { return IsCustomMode() && m_steps.empty(); }
    // The per-light overrides; their levels, phases and colours restart. The pad and the
    // keyboard apply them after every pass, the mouse once, over the next frame.
    void SetLightList(std::vector<LightListEntry> entries);
    // Replaces the random source (0..bound-1) of the reactive effect (tests).
    void SetRandom(std::function<int(int bound)> random) { m_random = std::move(random); }

    // Runs every step due up to nowMs, each at its own time, so a caller that samples the
    // effect once a frame sees the state it would see had it woken for every step. The
    // milliseconds until the next step is due, or kNoWake when nothing changes until the
    // settings or a key do.
    int Advance(uint64_t nowMs);
    // The key-press notice: the reactive effect (mode 7) lights every light with a random colour
    // and lets it fall; the mouse's ring ripple (mode 4) starts its ripple.
    void OnKeyPress();
    // A key of a keyboard went down (event 1) or up (2); other products ignore it.
    virtual void OnKeyEvent(uint32_t code, int event) { (void)code, (void)event; }
    // The audio recorder's band levels and values, and the audio-light settings; only the
    // keyboard's effects use them.
    virtual void OnAudioLevels(const int32_t* levels, int count) { (void)levels, (void)count; }
    virtual void OnAudioValues(const int32_t* values, int count) { (void)values, (void)count; }
    virtual void SetAudioLight(const AudioLightInfo& record) { (void)record; }

    const std::vector<uint32_t>& Lights() const { return m_lights; }
    // Counts every frame that changed a light (the device repaints only after a change).
    uint64_t FrameSerial() const { return m_frameSerial; }
    uint8_t Position() const { return m_position; }
    uint8_t ColourIndex() const { return m_colourIndex; }

    // The effect steps (one step each, on the frame).
    void LightStatic();
    void LightBreathing();
    void LightBreathingFourColours();
    void LightSpectrum();
    void LightBlink(uint64_t nowMs);
    void LightBlinkFourColours(uint64_t nowMs);
    void LightOff();
    // Mouse: the wave over its 7 zones, the ring ripple and the reactive effect.
    void LightWave();
    void LightRingRipple();
    void LightReactive();
    // Mouse pad: the wave over every light, and the ripple over single lights or 7 zones.
    void LightPadWave();
    void LightPadRipple(bool zones);
    // Headset: its own wave over every light (the rest of its modes are the pad's).
    void LightHeadsetWave();
    // One pass of the custom playback.
    void LightCustomPlayback(uint64_t nowMs);
    // One pass of the per-light effects.
    void ApplyLightList(uint64_t nowMs);

protected:
    // Still: one frame per settings change. Stepped: one step per threshold, the thread wakes
    // for each. EveryPass: a pass on every millisecond, sampled every kFrameMs.
    enum class Kind { Still, Stepped, EveryPass };

    virtual bool IsCustomMode() const;
    virtual Kind KindOfMode() const;
    // Milliseconds between two steps of the current effect.
    virtual int StepThreshold() const { return lighting::SpeedThreshold(m_settings.speed); }
    virtual void RunEffect(uint64_t nowMs);
    // True when the picture cannot change until a key or new settings come.
    virtual bool WaitsForInput() const;
    // After new settings; modeChanged when they chose another mode.
    virtual void EnterMode(bool modeChanged) { (void)modeChanged; }
    // The per-light entries of the profile override single lights (not on the mouse).
    bool HasLightList() const;
    // Makes the next Advance step at once (new input arrived).
    void MarkFresh() { m_fresh = true; }
    // A key came: an effect that waited for one steps at the next Advance.
    void NoteInput() { m_inputArrived = true; }

    Rgb EffectColour(int rainbowIndex) const;
    void Fill(Rgb colour, int brightness);
    void Put(int light, Rgb colour, int brightness);
    int RandomIndex(int bound);
    int LightTotal() const { return static_cast<int>(m_frame.size()); }

    LightInfo m_settings;
    uint8_t m_position = 0;
    uint8_t m_colourIndex = 0;

private:

    struct ReactiveLight {
        uint8_t level = 0;
        uint8_t phase = 0; // 0 idle, 1 rising, 2 falling
        uint8_t colourIndex = 0;
    };
    struct PerLightState {
        uint8_t level = 0;
        uint8_t colourIndex = 0;
        bool blinkOn = false;
        uint64_t lastToggle = 0;
        uint8_t passes = 0;
    };
    struct Playback {
        size_t index = 0;
        uint64_t stepBegan = 0;
        bool stepStarted = false;
        uint8_t counter = 0;
        uint8_t position = 0;
        bool blinkOn = false;
        uint64_t lastToggle = 0;
        uint8_t blinkColour = 0;
    };

    void RunPass(uint64_t nowMs);
    void RunDueSteps(uint64_t nowMs, uint64_t elapsed, int threshold);
    void Commit();
    void Blink(uint64_t nowMs, bool fourColours);
    void Breathe(bool fourColours);
    void PlaybackStep(const LightEffectStep& step, uint64_t nowMs);
    void RotateRing(int direction);

    ModeTable m_table;
    std::vector<uint32_t> m_lights;
    std::vector<uint32_t> m_frame;
    uint64_t m_frameSerial = 0;

    bool m_blinkOn = false;
    uint64_t m_lastBlinkToggle = 0;
    std::vector<ReactiveLight> m_reactive;
    std::vector<uint8_t> m_rippleLevels;
    std::vector<bool> m_ripplePressed;
    std::vector<uint8_t> m_ring;
    unsigned m_rippleSteps = 0;

    std::vector<LightEffectStep> m_steps;
    Playback m_playback;
    std::vector<LightListEntry> m_lightList;
    std::vector<PerLightState> m_perLight;

    bool m_started = false;
    bool m_fresh = true;
    bool m_lightListOnce = false;
    uint64_t m_lastTick = 0;
    int m_ticks = 0;
    bool m_waiting = false; // the last Advance found nothing to do until input comes
    bool m_inputArrived = false;
    std::function<int(int)> m_random;
    std::minstd_rand m_generator{0x5EED};
};
