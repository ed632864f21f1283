#include "osconflib/ladspa/PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace osconf {

namespace {

using RubberBand::RubberBandStretcher;

// The largest period the sound server runs (8192 frames) in one call.
constexpr size_t kMaxPeriod = 8192;
// Room for what the engine gives ahead of the periods: far more than its delay.
constexpr size_t kReadyRoom = 8 * kMaxPeriod;

RubberBandStretcher::Options FormantOption(bool keepFormants)
{
    return keepFormants ? RubberBandStretcher::OptionFormantPreserved : RubberBandStretcher::OptionFormantShifted;
}

} // namespace

PitchShifter::PitchShifter(unsigned long sampleRate)
    : m_stretcher(std::make_unique<RubberBandStretcher>(
          sampleRate, 1,
          RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionWindowShort |
              RubberBandStretcher::OptionPitchHighQuality | RubberBandStretcher::OptionThreadingNever))
{
    m_stretcher->setMaxProcessSize(kMaxPeriod);
    m_given.resize(kMaxPeriod);
    m_ready.resize(kReadyRoom);
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::SetVoice(float semitones, bool keepFormants)
{
    if (semitones != m_semitones)
        m_stretcher->setPitchScale(std::pow(2.0, semitones / 12.0));
    if (keepFormants != m_keepFormants)
        m_stretcher->setFormantOption(FormantOption(keepFormants));
    m_semitones = semitones;
    m_keepFormants = keepFormants;
}

size_t PitchShifter::Latency() const
{
    return m_stretcher->getStartDelay() + m_latency;
}

void PitchShifter::Reset()
{
    m_stretcher->reset();
    m_readAt = 0;
    m_readyCount = 0;
    m_latency = 0;
}

void PitchShifter::Process(const float* input, float* output, unsigned long count)
{
    // Input first: output may be the same buffer.
    for (unsigned long done = 0; done < count;) {
        const size_t part = std::min<size_t>(count - done, kMaxPeriod);
        const float* channel = input + done;
        m_stretcher->process(&channel, part, false);
        done += part;
    }
    for (int available = m_stretcher->available(); available > 0; available = m_stretcher->available()) {
        float* channel = m_given.data();
        const size_t got = m_stretcher->retrieve(&channel, std::min(m_given.size(), static_cast<size_t>(available)));
        Push(m_given.data(), got);
    }
    if (m_readyCount < count) {
        const size_t missing = count - m_readyCount;
        Delay(missing);
        m_latency += missing;
    }
    Pop(output, count);
}

void PitchShifter::Push(const float* samples, size_t count)
{
    // More than the ring holds never comes: the engine gives what it was given, give or take
    // its window. Should it, the oldest samples make room.
    for (size_t i = 0; i < count; ++i) {
        if (m_readyCount == m_ready.size()) {
            m_readAt = (m_readAt + 1) % m_ready.size();
            --m_readyCount;
        }
        m_ready[(m_readAt + m_readyCount) % m_ready.size()] = samples[i];
        ++m_readyCount;
    }
}

void PitchShifter::Pop(float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        samples[i] = m_ready[m_readAt];
        m_readAt = (m_readAt + 1) % m_ready.size();
    }
    m_readyCount -= count;
}

void PitchShifter::Delay(size_t count)
{
    count = std::min(count, m_ready.size() - m_readyCount);
    m_readAt = (m_readAt + m_ready.size() - count) % m_ready.size();
    for (size_t i = 0; i < count; ++i)
        m_ready[(m_readAt + i) % m_ready.size()] = 0.0f;
    m_readyCount += count;
}

} // namespace osconf
