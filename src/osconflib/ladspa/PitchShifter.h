#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace osconf {

// A voice moved in pitch by Rubber Band's real-time engine, tuned for the least delay: its
// short analysis window, no threads, and the output handed on as soon as the engine gives it.
// The engine gives its output in hops, so the delay settles at the least that never runs dry:
// when a period asks for more than is there, the missing samples go out as silence once and the
// delay grows by them for good.
class PitchShifter {
public:
    explicit PitchShifter(unsigned long sampleRate);
    ~PitchShifter();
    PitchShifter(const PitchShifter&) = delete;
    PitchShifter& operator=(const PitchShifter&) = delete;

    // Semitones up (down when negative); with keepFormants the voice's timbre stays where it was.
    void SetVoice(float semitones, bool keepFormants);
    void Process(const float* input, float* output, unsigned long count);
    // The samples the voice comes out late.
    size_t Latency() const;
    void Reset();

private:
    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    std::vector<float> m_given; // what the engine gives in one retrieval
    std::deque<float> m_ready;  // what the engine gave and no period took yet
    size_t m_latency = 0;
    float m_semitones = 0.0f;
    bool m_keepFormants = false;
};

} // namespace osconf
