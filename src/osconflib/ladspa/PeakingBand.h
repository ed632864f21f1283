#pragma once

namespace osconf {

// One band of the equaliser: Robert Bristow-Johnson's peaking filter, whose gain glides to a
// new value over a few milliseconds instead of jumping, so a slider moved while sound plays
// changes it without a click. A band that has rested at 0 dB passes its sound untouched, bit
// for bit.
class PeakingBand {
public:
    explicit PeakingBand(unsigned long sampleRate);

    // Centre in Hz, Q, and the gain in dB the band glides to.
    void Set(float frequency, float q, float gain);
    void Process(const float* input, float* output, unsigned long count);
    void Reset();
    unsigned long Latency() const { return 0; }

private:
    void Design(float gain);
    void Filter(const float* input, float* output, unsigned long count);

    float m_sampleRate;
    float m_frequency = 1000.0f;
    float m_q = 1.0f;
    float m_target = 0.0f;  // dB
    float m_current = 0.0f; // dB, as the coefficients are now
    bool m_designed = false;
    // Samples the band has rested at 0 dB; past the rest it passes its sound untouched.
    unsigned long m_resting = 0;
    float m_b0 = 1.0f, m_b1 = 0.0f, m_b2 = 0.0f, m_a1 = 0.0f, m_a2 = 0.0f;
    float m_s1 = 0.0f, m_s2 = 0.0f; // transposed direct form II state
};

} // namespace osconf
