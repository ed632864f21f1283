/*
 * Takes steady noise out of one channel by running a speexdsp preprocess state over whole frames.
 * Each frame is converted to 16-bit samples in m_frame, denoised in place by RunFrame and scaled
 * back to floats. Process sends periods that are a whole number of frames straight through
 * ProcessFrames. The first period that is not switches to Gather for good, which outputs the frame
 * denoised before and so adds one frame of delay. Reset builds the state and must run before any
 * frame, which the constructor does.
 */
#include "osconflib/ladspa/SpeexDenoiser.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>

namespace osconf {

namespace {

// The preprocessor takes 16-bit samples.
constexpr float kFullScale = 32767.0f;

int16_t ToSample(float sample)
{
    // Out-of-range input is clipped first; 0.5 gives 16383.5, which rounds away from zero to
    // 16384.
    return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * kFullScale));
}

// About 5 ms, a power of two so the sound server's periods hold whole frames.
unsigned long FrameSize(unsigned long sampleRate)
{
    // Doubles from 16 until it reaches a two-hundredth of the rate: 48000 Hz needs 240 and gets
    // 256, while 16000 Hz needs 80 and gets 128.
    unsigned long frame = 16;
    while (frame < sampleRate / 200)
        frame *= 2;
    return frame;
}

} // namespace

SpeexDenoiser::SpeexDenoiser(unsigned long sampleRate) : m_sampleRate(sampleRate)
{
    const unsigned long frame = FrameSize(sampleRate);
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
    // A level set earlier through SetSuppression is carried into the new state; 0 leaves the
    // library's own level.
    if (m_suppression != 0)
        speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &m_suppression);
    std::fill(m_previous.begin(), m_previous.end(), 0.0f);
    m_position = 0;
    m_gathering = false;
}

void SpeexDenoiser::SetSuppression(float decibels)
{
    // Clamped to -90..0 dB and rounded, so -20.4 becomes -20; an unchanged value makes no call.
    const int wanted = static_cast<int>(std::lround(std::clamp(decibels, -90.0f, 0.0f)));
    if (wanted == m_suppression)
        return;
    m_suppression = wanted;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &m_suppression);
}

void SpeexDenoiser::Process(const float* input, float* output, unsigned long count)
{
    // Once gathering has begun only Reset leaves it, so Latency stays at two frames.
    if (!m_gathering && count % m_frame.size() == 0)
        ProcessFrames(input, output, count);
    else
        Gather(input, output, count);
}

void SpeexDenoiser::ProcessFrames(const float* input, float* output, unsigned long count)
{
    for (unsigned long at = 0; at < count; at += m_frame.size()) {
        std::transform(input + at, input + at + m_frame.size(), m_frame.begin(), ToSample);
        RunFrame(output + at);
    }
}

void SpeexDenoiser::Gather(const float* input, float* output, unsigned long count)
{
    // m_previous starts silent: the frame of delay begins here, once.
    m_gathering = true;
    for (unsigned long i = 0; i < count; ++i) {
        // Read before written: input and output may be the same buffer.
        const float out = m_previous[m_position];
        m_frame[m_position] = ToSample(input[i]);
        output[i] = out;
        if (++m_position == m_frame.size()) {
            // The frame just filled is denoised into m_previous, and its samples go out one by one
            // as the next frame is gathered.
            RunFrame(m_previous.data());
            m_position = 0;
        }
    }
}

void SpeexDenoiser::RunFrame(float* output)
{
    speex_preprocess_run(m_state, m_frame.data());
    for (size_t i = 0; i < m_frame.size(); ++i)
        output[i] = static_cast<float>(m_frame[i]) / kFullScale;
}

} // namespace osconf
