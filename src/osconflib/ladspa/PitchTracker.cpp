#include "osconflib/ladspa/PitchTracker.h"

#include <algorithm>
#include <cmath>

namespace osconf {

namespace {

constexpr double kLowestHz = 70.0;
constexpr double kHighestHz = 1000.0;
constexpr double kRoughRate = 6000.0;
constexpr double kRoughSeconds = 0.021;
constexpr double kFineSeconds = 0.011;
// A period is heard as one when the sound repeats at least this closely.
constexpr float kVoiced = 0.6f;
// The first lag nearly as alike as the best: a voice's period, not a multiple of it.
constexpr float kNearlyBest = 0.85f;
// Quieter than this (about -100 dBFS) is silence.
constexpr float kSilentEnergy = 1e-10f;

} // namespace

PitchTracker::PitchTracker(unsigned long sampleRate)
    : m_decimation(std::max<size_t>(1, static_cast<size_t>(std::lround(sampleRate / kRoughRate))))
{
    const double roughRate = static_cast<double>(sampleRate) / static_cast<double>(m_decimation);
    m_shortestLag = std::max<size_t>(2, static_cast<size_t>(roughRate / kHighestHz));
    m_longestLag = static_cast<size_t>(std::ceil(roughRate / kLowestHz));
    m_roughWindow = static_cast<size_t>(roughRate * kRoughSeconds);
    m_fineWindow = static_cast<size_t>(static_cast<double>(sampleRate) * kFineSeconds);
    m_rough.resize(m_roughWindow + m_longestLag + 1);
    m_fine.resize(m_fineWindow + (m_longestLag + 1) * m_decimation + 1);
    m_similarity.resize(m_longestLag + 2);
}

float PitchTracker::Correlation(const std::vector<float>& signal, size_t window, size_t lag)
{
    const float* now = signal.data() + signal.size() - window;
    const float* then = now - lag;
    float product = 0.0f, nowEnergy = 0.0f, thenEnergy = 0.0f;
    for (size_t i = 0; i < window; ++i) {
        product += now[i] * then[i];
        nowEnergy += now[i] * now[i];
        thenEnergy += then[i] * then[i];
    }
    if (nowEnergy < kSilentEnergy * static_cast<float>(window))
        return 0.0f;
    return product / std::sqrt(nowEnergy * thenEnergy + kSilentEnergy);
}

size_t PitchTracker::RoughLag(const SampleHistory& history)
{
    // Each rough sample is the mean of m_decimation full-rate ones: a box filter that keeps
    // a voice's fundamental and most of what would fold back down.
    int64_t at = history.Written() - static_cast<int64_t>(m_rough.size() * m_decimation);
    for (float& sample : m_rough) {
        float sum = 0.0f;
        for (size_t i = 0; i < m_decimation; ++i)
            sum += history.At(at++);
        sample = sum;
    }
    float best = 0.0f;
    for (size_t lag = m_shortestLag - 1; lag <= m_longestLag + 1; ++lag) {
        m_similarity[lag] = Correlation(m_rough, m_roughWindow, lag);
        best = std::max(best, m_similarity[lag]);
    }
    if (best < kVoiced)
        return 0;
    for (size_t lag = m_shortestLag; lag <= m_longestLag; ++lag) {
        const float here = m_similarity[lag];
        if (here >= kNearlyBest * best && here >= m_similarity[lag - 1] && here >= m_similarity[lag + 1])
            return lag;
    }
    return 0;
}

double PitchTracker::RefinedPeriod(const SampleHistory& history, size_t roughLag)
{
    int64_t at = history.Written() - static_cast<int64_t>(m_fine.size());
    for (float& sample : m_fine)
        sample = history.At(at++);
    const size_t lowest = std::max<size_t>(2, (roughLag - 1) * m_decimation);
    const size_t highest = (roughLag + 1) * m_decimation;
    size_t bestLag = 0;
    float best = -1.0f, before = 0.0f, after = 0.0f, previous = 0.0f;
    for (size_t lag = lowest; lag <= highest; ++lag) {
        const float here = Correlation(m_fine, m_fineWindow, lag);
        if (lag == bestLag + 1)
            after = here;
        if (here > best) {
            best = here;
            bestLag = lag;
            before = previous;
        }
        previous = here;
    }
    if (best < kVoiced)
        return 0.0;
    // The parabola through the best lag and its neighbours peaks between samples.
    const float curve = before - 2.0f * best + after;
    const bool inside = bestLag > lowest && bestLag < highest && curve < 0.0f;
    const double shift = inside ? 0.5 * (before - after) / curve : 0.0;
    return static_cast<double>(bestLag) + std::clamp(shift, -0.5, 0.5);
}

double PitchTracker::Period(const SampleHistory& history)
{
    const size_t lag = RoughLag(history);
    return lag ? RefinedPeriod(history, lag) : 0.0;
}

} // namespace osconf
