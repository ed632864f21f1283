#pragma once

#include "osconflib/ladspa/SampleHistory.h"

#include <vector>

namespace osconf {

// The period of a voice as it is now, from its latest samples: the normalised autocorrelation
// of a copy brought down to about 6 kHz finds the period roughly and cheaply, the full rate
// then refines it to a fraction of a sample. Sound without a clear period (noise, breath,
// silence) has none.
class PitchTracker {
public:
    explicit PitchTracker(unsigned long sampleRate);

    // The period in samples of the sound that ends just before history.Written(), or 0.
    double Period(const SampleHistory& history);
    // The longest period followed (the lowest voice), in samples.
    double LongestPeriod() const { return static_cast<double>(m_longestLag) * m_decimation; }

private:
    // The normalised correlation of signal's last window samples with the ones lag earlier;
    // signal ends with its newest sample.
    static float Correlation(const std::vector<float>& signal, size_t window, size_t lag);
    size_t RoughLag(const SampleHistory& history);
    double RefinedPeriod(const SampleHistory& history, size_t roughLag);

    size_t m_decimation;
    size_t m_shortestLag; // at the decimated rate
    size_t m_longestLag;
    size_t m_roughWindow;
    size_t m_fineWindow;
    std::vector<float> m_rough;      // the decimated copy, oldest first
    std::vector<float> m_fine;       // the full-rate samples the refinement looks at
    std::vector<float> m_similarity; // per rough lag
};

} // namespace osconf
