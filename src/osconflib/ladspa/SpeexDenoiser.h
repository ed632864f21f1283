#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SpeexPreprocessState_;

namespace osconf {

// Steady noise taken out of one channel of voice by speexdsp's preprocessor (spectral
// subtraction against a running noise estimate). The preprocessor works on whole frames of
// about 5 ms and gives each frame's voice one frame late. Periods of whole frames (as the sound
// server's are) go through as they come; from the first period that ends within a frame on, the
// voice is gathered frame by frame and comes out one frame later still.
class SpeexDenoiser {
public:
    explicit SpeexDenoiser(unsigned long sampleRate);
    ~SpeexDenoiser();
    SpeexDenoiser(const SpeexDenoiser&) = delete;
    SpeexDenoiser& operator=(const SpeexDenoiser&) = delete;

    // How far noise is lowered at most, in dB (negative); taken from the next frame on.
    void SetSuppression(float decibels);
    void Process(const float* input, float* output, unsigned long count);
    // The samples the voice comes out late.
    unsigned long Latency() const { return m_frame.size() * (m_gathering ? 2 : 1); }
    // Starts again with no noise learnt and a silent frame.
    void Reset();

private:
    void ProcessFrames(const float* input, float* output, unsigned long count);
    void Gather(const float* input, float* output, unsigned long count);
    // Denoises m_frame and puts it in output.
    void RunFrame(float* output);

    SpeexPreprocessState_* m_state = nullptr;
    unsigned long m_sampleRate;
    std::vector<int16_t> m_frame;  // the frame being gathered, then denoised in place
    std::vector<float> m_previous; // gathering: the last frame denoised, going out
    size_t m_position = 0;
    bool m_gathering = false;
    int m_suppression = 0;
};

} // namespace osconf
