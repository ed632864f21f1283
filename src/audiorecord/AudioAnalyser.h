#pragma once

// Turns a stream of mono samples into blocks of analysis, about 60 a second: a Hann-windowed
// FFT (KissFFT) over the last 2048 samples, reduced to 500 log-spaced band magnitudes on a
// decibel scale, and six values (a colour from the style and the loudness of low, middle and
// high frequencies, the loudness, the loudest band, a beat flag). Silence gives zeros. Needs no
// sound server: tests feed it generated samples.

#include "platform/AudioRecorderProtocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <kiss_fft.h>

struct kiss_fftr_state;

class AudioAnalyser {
public:
    static constexpr int kFftSize = 2048;
    static constexpr int kBlocksPerSecond = 60;
    static constexpr double kLowestHz = 20.0;
    static constexpr double kHighestHz = 20000.0;
    // Magnitudes this far below full scale and lower count as silence.
    static constexpr double kFloorDb = -60.0;

    struct Block {
        platform::audiorecorder::SampleRecord samples;
        platform::audiorecorder::ValuesRecord values;
    };
    using BlockSink = std::function<void(const Block&)>;

    // sampleRate in Hz (at least 8000); a block every sampleRate / 60 samples.
    AudioAnalyser(int sampleRate, BlockSink sink);
    ~AudioAnalyser();
    AudioAnalyser(const AudioAnalyser&) = delete;
    AudioAnalyser& operator=(const AudioAnalyser&) = delete;

    // Mono samples, full scale +-1; emits every block they complete.
    void Feed(const float* samples, size_t count);
    // Forgets the kept samples and the beat history.
    void Reset();
    // The style colour, levels 0-9 each.
    void SetStyle(int red, int green, int blue);
    // The gain of the colour's red (0), green (1) or blue (2) in percent, 0-200.
    void SetGain(int component, int percent);

    int HopSize() const { return m_hop; }
    // The band (0-499) that holds frequency hz; -1 outside the bands.
    static int BandOf(double hz);

private:
    void Analyse();
    void FillValues(Block& block, const std::vector<float>& magnitude);
    double BandLoudness(const std::vector<float>& magnitude, double fromHz, double toHz) const;

    // Where band b reads the spectrum: between bins below and below + 1 at fraction t, and the
    // loudest of bins first .. last - 1 when the band spans whole bins.
    struct BandReach {
        size_t below;
        float t;
        size_t first, last;
    };

    int m_rate;
    int m_hop;
    BlockSink m_sink;
    kiss_fftr_state* m_fft = nullptr;
    std::vector<float> m_window;
    std::vector<BandReach> m_bands;
    std::vector<float> m_windowed;       // per block, kept to spare allocations
    std::vector<kiss_fft_cpx> m_spectrum;
    std::vector<float> m_amplitude;
    std::vector<float> m_history; // the last kFftSize samples, oldest first
    size_t m_pending = 0;         // samples since the last block
    std::array<int, 3> m_style{9, 9, 9};
    std::array<int, 3> m_gain{100, 100, 100};
    double m_energyMean = 0.0;
};
