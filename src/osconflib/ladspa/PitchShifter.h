#pragma once

#include <cstddef>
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
    void Push(const float* samples, size_t count);
    void Pop(float* samples, size_t count);
    // Puts count samples of silence before what is ready.
    void Delay(size_t count);

    std::vector<float> m_given; // what the engine gives in one retrieval
    // What the engine gave and no period took yet: a ring of fixed size, as the sound server's
    // thread must not allocate.
    std::vector<float> m_ready;
    size_t m_readAt = 0;
    size_t m_readyCount = 0;
    size_t m_latency = 0;
    float m_semitones = 0.0f;
    bool m_keepFormants = false;
};

} // namespace osconf
