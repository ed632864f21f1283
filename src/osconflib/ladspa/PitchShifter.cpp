#include "osconflib/ladspa/PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace osconf {

namespace {

using RubberBand::RubberBandStretcher;

// The largest period the sound server runs (8192 frames) in one call.
constexpr size_t kMaxPeriod = 8192;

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
    m_ready.clear();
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
        m_given.resize(std::max(m_given.size(), static_cast<size_t>(available)));
        float* channel = m_given.data();
        const size_t got = m_stretcher->retrieve(&channel, static_cast<size_t>(available));
        m_ready.insert(m_ready.end(), m_given.begin(), m_given.begin() + static_cast<long>(got));
    }
    if (m_ready.size() < count) {
        const size_t missing = count - m_ready.size();
        m_ready.insert(m_ready.begin(), missing, 0.0f);
        m_latency += missing;
    }
    std::copy_n(m_ready.begin(), count, output);
    m_ready.erase(m_ready.begin(), m_ready.begin() + count);
}

} // namespace osconf
