#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SpeexPreprocessState_;

namespace osconf {

// Steady noise taken out of one channel of voice by speexdsp's preprocessor (spectral
// subtraction against a running noise estimate). The preprocessor works on whole frames of
// 5 ms, so the voice comes out one frame late: each sample in gives the sample of a frame ago.
class SpeexDenoiser {
public:
    explicit SpeexDenoiser(unsigned long sampleRate);
    ~SpeexDenoiser();
    SpeexDenoiser(const SpeexDenoiser&) = delete;
    SpeexDenoiser& operator=(const SpeexDenoiser&) = delete;

    // How far noise is lowered at most, in dB (negative); taken from the next frame on.
    void SetSuppression(float decibels);
    void Process(const float* input, float* output, unsigned long count);
    // The frames the voice comes out late.
    unsigned long Latency() const { return m_frame.size(); }
    // Starts again with no noise learnt and a silent frame.
    void Reset();

private:
    void RunFrame();

    SpeexPreprocessState_* m_state = nullptr;
    unsigned long m_sampleRate;
    std::vector<int16_t> m_frame;  // the frame being gathered, then denoised in place
    std::vector<float> m_previous; // the last frame denoised, going out
    size_t m_position = 0;
    int m_suppression = 0;
};

} // namespace osconf
