/*
 * Feed slides incoming samples into a fixed-length history and calls Analyse once per hop. Analyse
 * windows the history, runs a real FFT, turns bins into amplitudes and reads each band through its
 * precomputed reach. FillValues then derives the colour, loudness, loudest band and beat flag
 * before the block goes to the sink. The constructor precomputes the Hann window and each band's
 * bins. Reset, SetStyle and SetGain change state that the next Analyse reads.
 */
#include "audiorecord/AudioAnalyser.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::audiorecorder::kFullScale;
using platform::audiorecorder::kSampleCount;

constexpr double kPi = 3.14159265358979323846;
// The colour's thirds of the spectrum: red follows the bass, green the middle, blue the highs.
constexpr double kBassTopHz = 250.0;
constexpr double kMiddleTopHz = 4000.0;
// A beat: the block's energy this many times the running mean of about the last second.
constexpr double kBeatRatio = 1.5;
// The running mean is an exponential average with weight 1/60 per block, which spans about one
// second of blocks.
constexpr double kEnergyMeanWeight = 1.0 / AudioAnalyser::kBlocksPerSecond;

// Band edges are geometric from 20 Hz to 20 kHz: edge b is 20 * 1000^(b / kSampleCount), so the
// middle edge is about 632 Hz and edge kSampleCount is 20 kHz.
double BandEdgeHz(int band)
{
    return AudioAnalyser::kLowestHz *
           std::pow(AudioAnalyser::kHighestHz / AudioAnalyser::kLowestHz, static_cast<double>(band) / kSampleCount);
}

// 0 at the floor and below, full scale at 0 dB and above.
int32_t ScaledMagnitude(double amplitude)
{
    // log10 is undefined for zero, so silence returns 0 directly.
    if (amplitude <= 0.0)
        return 0;
    // With the -60 dB floor, amplitude 0.1 is -20 dB and scales to (-20 + 60) / 60 = 2/3 of
    // kFullScale.
    const double db = 20.0 * std::log10(amplitude);
    const double scaled = (db - AudioAnalyser::kFloorDb) / -AudioAnalyser::kFloorDb;
    return static_cast<int32_t>(std::lround(std::clamp(scaled, 0.0, 1.0) * kFullScale));
}

} // namespace

// The rate is raised to at least 8000 Hz and the hop is rate / 60. At 48000 Hz, blocks come every
// 800 samples while each FFT covers the last 2048, so consecutive windows overlap.
AudioAnalyser::AudioAnalyser(int sampleRate, BlockSink sink)
    : m_rate(std::max(sampleRate, 8000)), m_hop(m_rate / kBlocksPerSecond), m_sink(std::move(sink)),
      m_fft(kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr)), m_window(kFftSize), m_history(kFftSize, 0.0f)
{
    // Symmetric Hann window: 0 at both ends and 1 at the centre.
    for (int i = 0; i < kFftSize; ++i)
        m_window[size_t(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / (kFftSize - 1)));
    m_windowed.resize(kFftSize);
    m_spectrum.resize(kFftSize / 2 + 1);
    m_amplitude.resize(m_spectrum.size());
    // At 48000 Hz each bin is 48000 / 2048, about 23.4 Hz, and there are 1025 bins from 0 Hz to
    // half the rate.
    const double binHz = static_cast<double>(m_rate) / kFftSize;
    const double lastBin = static_cast<double>(m_amplitude.size() - 1);
    for (int band = 0; band < kSampleCount; ++band) {
        // from and to are the band's edges measured in fractional bins.
        const double from = BandEdgeHz(band) / binHz, to = BandEdgeHz(band + 1) / binHz;
        // A band narrower than a bin reads the spectrum between bins at its centre; a wider one
        // takes its loudest bin.
        const double centre = std::min(std::sqrt(from * to), lastBin);
        BandReach reach{};
        // below is capped one short of the last bin, so below + 1 is always a valid index for the
        // interpolation in Analyse.
        reach.below = std::min(static_cast<size_t>(centre), m_amplitude.size() - 2);
        reach.t = static_cast<float>(centre - static_cast<double>(reach.below));
        // first rounds the lower edge up so bins below the band are excluded, and last is one past
        // the final bin, capped at the bin count. For a band inside one bin interval first equals
        // last, and only the interpolated value is used.
        reach.first = static_cast<size_t>(std::ceil(from));
        reach.last = std::min(static_cast<size_t>(std::ceil(to)), m_amplitude.size());
        m_bands.push_back(reach);
    }
}

AudioAnalyser::~AudioAnalyser()
{
    kiss_fftr_free(m_fft);
}

// Inverts BandEdgeHz by taking the log position of hz on the 20 Hz..20 kHz scale times
// kSampleCount, truncated: 632 Hz lands near kSampleCount / 2. 20 kHz itself lies outside.
int AudioAnalyser::BandOf(double hz)
{
    if (hz < kLowestHz || hz >= kHighestHz)
        return -1;
    const int band = static_cast<int>(std::log(hz / kLowestHz) / std::log(kHighestHz / kLowestHz) * kSampleCount);
    return std::clamp(band, 0, kSampleCount - 1);
}

// Each pass takes at most what completes the current hop. With hop 800 and 300 pending, 1000
// samples give one block after 500 of them and leave 500 pending.
void AudioAnalyser::Feed(const float* samples, size_t count)
{
    while (count > 0) {
        const size_t take = std::min(count, size_t(m_hop) - m_pending);
        // The history slides by what arrives; it stays kFftSize long.
        std::move(m_history.begin() + long(take), m_history.end(), m_history.begin());
        std::copy(samples, samples + take, m_history.end() - long(take));
        samples += take;
        count -= take;
        m_pending += take;
        if (m_pending == size_t(m_hop)) {
            m_pending = 0;
            Analyse();
        }
    }
}

// Style and gain are kept; only the history, the partial hop and the beat mean start over.
void AudioAnalyser::Reset()
{
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    m_pending = 0;
    m_energyMean = 0.0;
}

void AudioAnalyser::SetStyle(int red, int green, int blue)
{
    // Levels outside 0-9 are clamped, e.g. 12 becomes 9.
    m_style = {std::clamp(red, 0, 9), std::clamp(green, 0, 9), std::clamp(blue, 0, 9)};
}

void AudioAnalyser::SetGain(int component, int percent)
{
    // Components outside 0..2 are ignored.
    if (component >= 0 && component < 3)
        m_gain[size_t(component)] = std::clamp(percent, 0, 200);
}

void AudioAnalyser::Analyse()
{
    for (size_t i = 0; i < m_windowed.size(); ++i)
        m_windowed[i] = m_history[i] * m_window[i];
    // The real FFT yields kFftSize / 2 + 1 complex bins, the size m_spectrum was given.
    kiss_fftr(m_fft, m_windowed.data(), m_spectrum.data());
    // A Hann window halves a sine's peak: a full-scale sine on a bin reads as amplitude 1.
    for (size_t k = 0; k < m_spectrum.size(); ++k)
        m_amplitude[k] = std::sqrt(m_spectrum[k].r * m_spectrum[k].r + m_spectrum[k].i * m_spectrum[k].i) * 4.0f / kFftSize;

    Block block{};
    for (size_t band = 0; band < m_bands.size(); ++band) {
        const BandReach& reach = m_bands[band];
        // Starts from the value interpolated at the band's centre, then raises it to the loudest
        // whole bin inside the band.
        float value = m_amplitude[reach.below] * (1.0f - reach.t) + m_amplitude[reach.below + 1] * reach.t;
        for (size_t k = reach.first; k < reach.last; ++k)
            value = std::max(value, m_amplitude[k]);
        block.samples.value[band] = ScaledMagnitude(value);
    }
    // FillValues reads the per-bin amplitudes, not the band values.
    FillValues(block, m_amplitude);
    m_sink(block);
}

// Scans from bin floor(fromHz / binHz) while the bin's frequency is below toHz, and returns the
// loudest bin's scaled magnitude as a fraction from 0 to 1.
double AudioAnalyser::BandLoudness(const std::vector<float>& magnitude, double fromHz, double toHz) const
{
    const double binHz = static_cast<double>(m_rate) / kFftSize;
    float loudest = 0.0f;
    for (size_t k = static_cast<size_t>(fromHz / binHz); k < magnitude.size() && k * binHz < toHz; ++k)
        loudest = std::max(loudest, magnitude[k]);
    return static_cast<double>(ScaledMagnitude(loudest)) / kFullScale;
}

void AudioAnalyser::FillValues(Block& block, const std::vector<float>& magnitude)
{
    const double loudness[3] = {BandLoudness(magnitude, kLowestHz, kBassTopHz),
                                BandLoudness(magnitude, kBassTopHz, kMiddleTopHz),
                                BandLoudness(magnitude, kMiddleTopHz, kHighestHz)};
    int32_t* colour[3] = {&block.values.red, &block.values.green, &block.values.blue};
    for (size_t c = 0; c < 3; ++c) {
        // Example: style 9, loudness 0.5 and gain 150 give 255 * 1 * 0.5 * 1.5 = 191.25, rounded
        // to 191; results above 255 are clamped.
        const double value = 255.0 * m_style[c] / 9.0 * loudness[c] * m_gain[c] / 100.0;
        *colour[c] = static_cast<int32_t>(std::lround(std::clamp(value, 0.0, 255.0)));
    }

    // The mean square covers only the newest hop, not the whole FFT window.
    double energy = 0.0;
    for (auto it = m_history.end() - m_hop; it != m_history.end(); ++it)
        energy += double(*it) * double(*it);
    energy /= m_hop;
    // sqrt(2 * mean square) is the peak of a sine with that energy, so a full-scale sine reads as
    // 1 here as in the spectrum.
    const int32_t level = ScaledMagnitude(std::sqrt(2.0 * energy));
    // Loudness is sent on a 0-1000 scale.
    block.values.loudness = level * 1000 / kFullScale;
    const auto* loudest = std::max_element(block.samples.value, block.samples.value + kSampleCount);
    // A block whose bands are all 0 reports band 0.
    block.values.peakBand = *loudest > 0 ? static_cast<int32_t>(loudest - block.samples.value) : 0;
    // The mean is updated after the test, so a block is not compared with its own energy. After
    // Reset the mean is 0, so the first audible block counts as a beat.
    block.values.beat = level > 0 && energy > kBeatRatio * m_energyMean ? 1 : 0;
    m_energyMean += (energy - m_energyMean) * kEnergyMeanWeight;
}
