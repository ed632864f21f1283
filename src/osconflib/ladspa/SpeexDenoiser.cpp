#include "osconflib/ladspa/SpeexDenoiser.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>

namespace osconf {

namespace {

// The preprocessor takes 16-bit samples.
constexpr float kFullScale = 32767.0f;

} // namespace

SpeexDenoiser::SpeexDenoiser(unsigned long sampleRate) : m_sampleRate(sampleRate)
{
    const unsigned long frame = std::max(sampleRate / 200, 16ul);
    m_frame.assign(frame, 0);
    m_previous.assign(frame, 0.0f);
    Reset();
}

SpeexDenoiser::~SpeexDenoiser()
{
    if (m_state)
        speex_preprocess_state_destroy(m_state);
}

void SpeexDenoiser::Reset()
{
    if (m_state)
        speex_preprocess_state_destroy(m_state);
    m_state = speex_preprocess_state_init(static_cast<int>(m_frame.size()), static_cast<int>(m_sampleRate));
    // Noise suppression alone: no gain control or dereverberation (voice detection is off
    // unless asked for).
    int on = 1;
    int off = 0;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_AGC, &off);
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_DEREVERB, &off);
    if (m_suppression != 0)
        speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &m_suppression);
    std::fill(m_previous.begin(), m_previous.end(), 0.0f);
    m_position = 0;
}

void SpeexDenoiser::SetSuppression(float decibels)
{
    const int wanted = static_cast<int>(std::lround(std::clamp(decibels, -90.0f, 0.0f)));
    if (wanted == m_suppression)
        return;
    m_suppression = wanted;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &m_suppression);
}

void SpeexDenoiser::Process(const float* input, float* output, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i) {
        const float sample = std::clamp(input[i], -1.0f, 1.0f) * kFullScale;
        // Read before written: input and output may be the same buffer.
        const float out = m_previous[m_position];
        m_frame[m_position] = static_cast<int16_t>(std::lround(sample));
        output[i] = out;
        if (++m_position == m_frame.size())
            RunFrame();
    }
}

void SpeexDenoiser::RunFrame()
{
    speex_preprocess_run(m_state, m_frame.data());
    for (size_t i = 0; i < m_frame.size(); ++i)
        m_previous[i] = static_cast<float>(m_frame[i]) / kFullScale;
    m_position = 0;
}

} // namespace osconf
