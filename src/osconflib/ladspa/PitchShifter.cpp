#include "osconflib/ladspa/PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace osconf {

namespace {

// The voice's period is looked for every 5 ms or so.
constexpr int64_t kTrackingStep = 256;
// Grains of sound without a period: short enough to follow it, long enough not to buzz.
constexpr double kUnvoicedSeconds = 0.005;
// Room to look back: the longest grain, its delay and the tracker's windows, many times over.
constexpr double kHistorySeconds = 0.2;
// Beyond an octave either way the grains would no longer overlap or fit.
constexpr double kLargestRatio = 2.0;

} // namespace

PitchShifter::PitchShifter(unsigned long sampleRate)
    : m_history(static_cast<size_t>(kHistorySeconds * static_cast<double>(sampleRate))),
      m_tracker(sampleRate),
      m_unvoicedPeriod(kUnvoicedSeconds * static_cast<double>(sampleRate))
{
}

void PitchShifter::SetVoice(float semitones, bool keepFormants)
{
    if (semitones != m_semitones)
        m_ratio = std::clamp(std::pow(2.0, semitones / 12.0), 1.0 / kLargestRatio, kLargestRatio);
    m_semitones = semitones;
    m_keepFormants = keepFormants;
}

void PitchShifter::Reset()
{
    m_history.Clear();
    m_period = 0.0;
    m_mark = 0.0;
    m_nextStart = 0.0;
    m_nextTracking = kTrackingStep;
    m_latency = 0;
    m_grainCount = 0;
}

void PitchShifter::Process(const float* input, float* output, unsigned long count)
{
    for (size_t done = 0; done < count;) {
        const int64_t now = m_history.Written();
        if (now >= m_nextTracking) {
            m_period = m_tracker.Period(m_history);
            m_nextTracking += kTrackingStep;
        }
        while (m_nextStart <= static_cast<double>(now))
            StartGrain();
        const auto nextEvent = std::min(m_nextTracking, static_cast<int64_t>(std::ceil(m_nextStart)));
        const size_t part = std::min<size_t>(count - done, static_cast<size_t>(nextEvent - now));
        // In first: output may be the same buffer.
        m_history.Push(input + done, part);
        Render(output + done, now, part);
        done += part;
    }
}

void PitchShifter::StartGrain()
{
    const bool voiced = m_period > 0.0;
    const double period = voiced ? m_period : m_unvoicedPeriod;
    // Without a period there is no pitch to keep apart from the formants: such sound stays.
    const double ratio = m_keepFormants && !voiced ? 1.0 : m_ratio;
    const double speed = m_keepFormants ? 1.0 : m_ratio;
    Grain grain{};
    grain.start = m_nextStart;
    // Two periods of the voice, however fast they are read.
    grain.length = 2.0 * period / speed;
    grain.speed = speed;
    const double spacing = period / ratio;
    // Windows of this length at this spacing add up to 1 / gain on average.
    grain.gain = static_cast<float>(2.0 * spacing / grain.length);
    const double centre = grain.start + grain.length / 2.0;
    // The latest input position the grain's centre may read: no sample is read before it came
    // in. Read faster the grain's end gets ahead, read slower its start does.
    const double latest = centre - std::abs(1.0 - speed) * grain.length / 2.0 - 2.0;
    // Voiced, the centre goes back to where a period begins, so the grains meet in step.
    const double source = voiced ? m_mark + std::floor((latest - m_mark) / period) * period : latest;
    m_mark = source;
    grain.source = source - speed * grain.length / 2.0;
    // Never further back than the history holds (a voice longer silent than it holds).
    const double oldest = static_cast<double>(m_history.Written()) - static_cast<double>(m_history.Capacity()) + 2.0;
    grain.source = std::max(grain.source, oldest);
    // The most so far: the figure stays put while the voice's period wanders.
    m_latency = std::max(m_latency, static_cast<size_t>(std::max(0.0, centre - source)));
    if (m_grainCount < m_grains.size())
        m_grains[m_grainCount++] = grain;
    m_nextStart += spacing;
}

void PitchShifter::Render(float* output, int64_t first, size_t count)
{
    std::fill_n(output, count, 0.0f);
    const auto end = static_cast<double>(first + static_cast<int64_t>(count));
    for (size_t i = 0; i < m_grainCount;) {
        const Grain& grain = m_grains[i];
        AddGrain(grain, m_history, output, first, count);
        if (grain.start + grain.length <= end)
            m_grains[i] = m_grains[--m_grainCount];
        else
            ++i;
    }
}

void PitchShifter::AddGrain(const Grain& grain, const SampleHistory& history, float* output, int64_t first,
                            size_t count)
{
    const auto from = std::max(first, static_cast<int64_t>(std::ceil(grain.start)));
    const auto to = std::min(first + static_cast<int64_t>(count),
                             static_cast<int64_t>(std::ceil(grain.start + grain.length)));
    if (from >= to)
        return;
    // A Hann window, its cosine stepped by rotation rather than computed per sample.
    const double step = 2.0 * M_PI / grain.length;
    const double angle = (static_cast<double>(from) - grain.start) * step;
    const double twiceCosStep = 2.0 * std::cos(step);
    double cosine = std::cos(angle);
    double previousCosine = std::cos(angle - step);
    double position = grain.source + (static_cast<double>(from) - grain.start) * grain.speed;
    const float halfGain = 0.5f * grain.gain;
    for (int64_t at = from; at < to; ++at) {
        output[at - first] += halfGain * static_cast<float>(1.0 - cosine) * history.At(position);
        const double nextCosine = twiceCosStep * cosine - previousCosine;
        previousCosine = cosine;
        cosine = nextCosine;
        position += grain.speed;
    }
}

} // namespace osconf
