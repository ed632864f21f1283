#include "osconflib/ladspa/PeakingBand.h"

#include <algorithm>
#include <cmath>

namespace osconf {

namespace {

// The gain moves at most this much per step of kStep samples: 24 dB take 24 steps, 8 ms at
// 48 kHz, and each step is too small to be heard as a step.
constexpr float kDecibelsPerStep = 1.0f;
constexpr unsigned long kStep = 16;
// Rested this long at 0 dB, what the filter still holds is far below a sample's step.
constexpr float kRestSeconds = 0.05f;

} // namespace

PeakingBand::PeakingBand(unsigned long sampleRate) : m_sampleRate(static_cast<float>(sampleRate)) {}

void PeakingBand::Set(float frequency, float q, float gain)
{
    m_target = gain;
    if (frequency == m_frequency && q == m_q && m_designed)
        return;
    m_frequency = frequency;
    m_q = q;
    m_designed = false;
}

void PeakingBand::Reset()
{
    m_s1 = m_s2 = 0.0f;
    m_current = m_target;
    m_designed = false;
    m_resting = 0;
}

void PeakingBand::Design(float gain)
{
    const double nyquist = m_sampleRate / 2.0;
    const double w0 = M_PI * std::clamp<double>(m_frequency, 1.0, nyquist - 1.0) / nyquist;
    const double a = std::pow(10.0, gain / 40.0);
    const double alpha = std::sin(w0) / (2.0 * std::max<double>(m_q, 0.01));
    const double a0 = 1.0 + alpha / a;
    m_b0 = static_cast<float>((1.0 + alpha * a) / a0);
    m_b1 = static_cast<float>(-2.0 * std::cos(w0) / a0);
    m_b2 = static_cast<float>((1.0 - alpha * a) / a0);
    m_a1 = m_b1;
    m_a2 = static_cast<float>((1.0 - alpha / a) / a0);
    m_current = gain;
    m_designed = true;
}

void PeakingBand::Filter(const float* input, float* output, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i) {
        const float x = input[i];
        const float y = m_b0 * x + m_s1;
        m_s1 = m_b1 * x - m_a1 * y + m_s2;
        m_s2 = m_b2 * x - m_a2 * y;
        output[i] = y;
    }
}

void PeakingBand::Process(const float* input, float* output, unsigned long count)
{
    const auto restSamples = static_cast<unsigned long>(kRestSeconds * m_sampleRate);
    for (unsigned long done = 0; done < count;) {
        const unsigned long part = std::min(count - done, kStep);
        if (!m_designed || m_current != m_target)
            Design(m_current + std::clamp(m_target - m_current, -kDecibelsPerStep, kDecibelsPerStep));
        m_resting = m_current == 0.0f ? m_resting + part : 0;
        if (m_resting > restSamples) {
            m_s1 = m_s2 = 0.0f;
            if (input != output)
                std::copy_n(input + done, part, output + done);
        } else {
            Filter(input + done, output + done, part);
        }
        done += part;
    }
}

} // namespace osconf
