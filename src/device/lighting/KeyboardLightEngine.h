#pragma once

// The keyboard's lighting engine: the effects of the base engine plus the keyboard's own over
// its 170 key lights (light number = key number): waves across the key grid, key reactions and
// ripples, sparkles, a travelling point, a scripted sequence, flashes, a sweep and the two
// audio-driven modes. Key events and the audio recorder's data come in through the base
// engine's hooks; the owner serialises every call (the device's engine lock).
//
// Modes: 1 column wave, 2 narrow column wave, 3 serpentine wave, 4 spectrum, 5 breathing,
// 6 static, 7 and 25 reactive (25 splashes round the key), 8 ripple, 9 row ripple, 10 sparkle,
// 11 per-key spectrum, 12 row wave, 13 centre pulse, 14 script, 15 and 22 per-key flash,
// 16 corner pulse, 17 preset colour, 18 diagonal wave, 20 custom colours, 21 travelling point,
// 23 blink, 24 sweep, 26 breathing in four colours, 27 blink in four colours, 28 off, 29 audio
// styles, 30 audio colour; 0, 19 and 31 on play the custom effect.

#include "device/lighting/KeyboardLightTables.h"
#include "device/lighting/LightEngine.h"

#include <array>
#include <cstdint>
#include <vector>

class KeyboardLightEngine : public LightEngine {
public:
    static constexpr int kAudioBands = 25;
    static constexpr int kAudioValues = 6;
    // A band level the audio styles draw at full height.
    static constexpr int kAudioFullScale = 2000;

    explicit KeyboardLightEngine(int lightCount = lighting::keyboard::kKeys);

    // The key code of each key number (the key panel's map); OnKeyEvent finds a key by it.
    void SetKeyCodeMap(std::vector<uint32_t> codes);
    // The colours of the current custom colour page, one per light (PackLight values; the
    // brightness byte is ignored). Mode 20 shows them.
    void SetCustomColours(const std::vector<uint32_t>& lights);

    // The first key whose code equals code went down (1) or up (2).
    void OnKeyEvent(uint32_t code, int event) override;
    // The same by key number.
    void OnKeyNumberEvent(int key, int event);
    // The recorder's 25 band levels (more are ignored); in audio mode 2 of mode 29 they also
    // count towards the next ripple from the keyboard's centre.
    void OnAudioLevels(const int32_t* levels, int count) override;
    // Up to six values; the first three are mode 30's colour.
    void OnAudioValues(const int32_t* values, int count) override;
    void SetAudioLight(const AudioLightInfo& record) override { m_audio = record; }

    // The level of a key, 0 out of range.
    int KeyLevel(int key) const;
    // The four front maps of a column together (bit r = grid row r).
    uint8_t FrontColumn(int column) const;

protected:
    bool IsCustomMode() const override;
    Kind KindOfMode() const override;
    int StepThreshold() const override;
    void RunEffect(uint64_t nowMs) override;
    bool WaitsForInput() const override;
    void EnterMode(bool modeChanged) override;

private:
    struct KeyLight {
        uint8_t level = 0;
        uint8_t colourIndex = 0;
        uint8_t secondLevel = 0; // mode 22
        uint8_t state = 0;       // 0 idle, 1 down, 2 released
        bool held = false;       // mode 25
    };
    using FrontMap = std::array<uint8_t, lighting::keyboard::kColumns>;
    struct Fronts {
        FrontMap ul {}; // moves left and up
        FrontMap dl {}; // left and down
        FrontMap ur {}; // right and up
        FrontMap dr {}; // right and down
    };

    // Geometry of the front maps.
    void Seed(int key);
    void SeedColumn(int column, int row);
    void LightFronts();
    void Spread();
    void Flatten();

    // Per-key drawing.
    KeyLight& Key(int key) { return m_keys[static_cast<size_t>(key)]; }
    Rgb KeyColour(const KeyLight& key) const;
    int Brightness() const;
    void Render(int key);
    void DecayAndRender(int key);
    void DecayAndRenderAll();
    void DecayAndRenderSerpentine();
    enum class NewColour { Keep, WithMulticolour, Always };
    void LightKey(int key, uint8_t level, NewColour newColour);

    // The effects.
    void ColumnWave(bool narrow);
    void SerpentineWave();
    void RowWave();
    void DiagonalWave();
    void PerKeySpectrum();
    void PresetColour();
    void CustomColours();
    void AudioColour();
    void Reactive();
    void Ripple(bool rows);
    void CentrePulse();
    void CornerPulse();
    void Sparkle();
    void TravellingPoint();
    void PerKeyFlash(bool second);
    void Sweep();
    void Script();
    void AudioStyles();
    void Splash(int key, int event);
    bool HeldAround(int column, int row) const;
    int AudioLoudness() const;
    void DrawAudioBars(int style);
    void RenderAudio();

    std::array<KeyLight, lighting::keyboard::kKeys> m_keys {};
    Fronts m_fronts;
    uint8_t m_phase = 0;
    std::vector<uint32_t> m_keyCodes;
    std::vector<Rgb> m_customColours;
    AudioLightInfo m_audio;
    std::array<int32_t, kAudioBands> m_bands {};
    std::array<int32_t, kAudioValues> m_audioValues {};
    int m_beatTotal = 0;
};
