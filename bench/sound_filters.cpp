// bench-deps: qv742_filters_core
// What each of the effects' own filters costs on the sound server's thread, without the server:
// one 1024-frame period of 48 kHz sound per iteration, through the filter as the plugin file
// runs it. "core%" is the share of one core the filter takes to keep up with one channel.
//
//     build/bench/bench_sound_filters
#include "osconflib/ladspa/PeakingBand.h"
#include "osconflib/ladspa/PitchShifter.h"
#include "osconflib/ladspa/SpeexDenoiser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr unsigned long kRate = 48000;
constexpr size_t kPeriod = 1024;

// A second of a voice-like sound: a 150 Hz sawtooth with steady noise under it.
std::vector<float> VoiceLike()
{
    std::vector<float> samples(kRate);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double phase = 150.0 * static_cast<double>(i) / kRate;
        samples[i] = static_cast<float>(0.2 * (2.0 * (phase - std::floor(phase)) - 1.0)) + noise(random);
    }
    return samples;
}

template <typename Run>
void Periods(benchmark::State& state, Run run)
{
    const std::vector<float> voice = VoiceLike();
    std::vector<float> out(kPeriod);
    size_t at = 0;
    for (auto _ : state) {
        run(voice.data() + at, out.data());
        benchmark::DoNotOptimize(out.data());
        at = (at + kPeriod) % (voice.size() - kPeriod);
    }
    const double audioSeconds = static_cast<double>(state.iterations() * kPeriod) / kRate;
    state.counters["core%"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Equaliser(benchmark::State& state)
{
    std::vector<osconf::PeakingBand> bands;
    const float centres[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    for (size_t i = 0; i < 10; ++i) {
        bands.emplace_back(kRate);
        bands.back().Set(centres[i], 1.414f, i % 2 ? 6.0f : -6.0f);
        bands.back().Reset();
    }
    Periods(state, [&](const float* in, float* out) {
        bands[0].Process(in, out, kPeriod);
        for (size_t i = 1; i < bands.size(); ++i)
            bands[i].Process(out, out, kPeriod);
    });
}
BENCHMARK(Equaliser);

void Denoiser(benchmark::State& state)
{
    osconf::SpeexDenoiser denoiser(kRate);
    denoiser.SetSuppression(-30.0f);
    Periods(state, [&](const float* in, float* out) { denoiser.Process(in, out, kPeriod); });
}
BENCHMARK(Denoiser);

// Arguments: semitones, formants kept.
void Voice(benchmark::State& state)
{
    osconf::PitchShifter shifter(kRate);
    shifter.SetVoice(static_cast<float>(state.range(0)), state.range(1) != 0);
    shifter.Reset();
    Periods(state, [&](const float* in, float* out) { shifter.Process(in, out, kPeriod); });
}
BENCHMARK(Voice)->Args({-4, 1})->Args({4, 1})->Args({-12, 0})->Args({12, 0});

} // namespace

BENCHMARK_MAIN();
