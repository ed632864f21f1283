#pragma once

#include "osconflib/ladspa/PitchTracker.h"
#include "osconflib/ladspa/SampleHistory.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace osconf {

// A voice moved in pitch in the time domain, by overlapping grains two of its periods long
// (pitch-synchronous overlap-add): the grains are cut where the voice repeats, so neighbours
// meet in step, and are laid down closer together for a higher voice, further apart for a
// deeper one. Grains played as they were keep the voice's formants (its timbre); grains played
// faster or slower move the formants with the pitch. Sound without a period (breath, hiss)
// keeps its pitch when the formants are kept and moves with them when not. A grain is read
// only as far as the voice has come, so the voice comes out at most a period or two late.
class PitchShifter {
public:
    explicit PitchShifter(unsigned long sampleRate);

    // Semitones up (down when negative); with keepFormants the voice's timbre stays where it was.
    void SetVoice(float semitones, bool keepFormants);
    void Process(const float* input, float* output, unsigned long count);
    // The most samples the voice came out late since the start.
    size_t Latency() const { return m_latency; }
    void Reset();

private:
    struct Grain {
        double start;  // the output sample where it begins
        double length; // in output samples
        double source; // the input position read at its start
        double speed;  // input samples read per output sample
        float gain;
    };

    void StartGrain();
    void Render(float* output, int64_t first, size_t count);
    static void AddGrain(const Grain& grain, const SampleHistory& history, float* output, int64_t first, size_t count);

    SampleHistory m_history;
    PitchTracker m_tracker;
    double m_unvoicedPeriod;
    double m_ratio = 1.0;
    bool m_keepFormants = false;
    float m_semitones = 0.0f;
    double m_period = 0.0;    // the voice's, 0 without one
    double m_mark = 0.0;      // an input position where a period begins; the others follow at m_period
    double m_nextStart = 0.0; // where the next grain begins
    int64_t m_nextTracking = 0;
    size_t m_latency = 0;
    std::array<Grain, 12> m_grains{};
    size_t m_grainCount = 0;
};

} // namespace osconf
