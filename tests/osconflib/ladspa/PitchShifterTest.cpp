#include "osconflib/ladspa/PitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr unsigned long kRate = 48000;
constexpr size_t kServerPeriod = 1024;

std::vector<float> Voice(double frequency, bool sawtooth, size_t silence, size_t count)
{
    std::vector<float> samples(silence + count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const double phase = frequency * static_cast<double>(i) / kRate;
        samples[silence + i] = static_cast<float>(
            sawtooth ? 0.2 * (2.0 * (phase - std::floor(phase)) - 1.0) : 0.2 * std::sin(2 * M_PI * phase));
    }
    return samples;
}

// The sound handed over in periods of `period` frames, in place, as the sound server does.
std::vector<float> Shifted(std::vector<float> samples, float semitones, bool keepFormants,
                           size_t period = kServerPeriod)
{
    osconf::PitchShifter shifter(kRate);
    shifter.SetVoice(semitones, keepFormants);
    shifter.Reset();
    for (size_t at = 0; at < samples.size(); at += period)
        shifter.Process(samples.data() + at, samples.data() + at, std::min(period, samples.size() - at));
    return samples;
}

// The strongest frequency of the last half second, to a fraction of a hertz: a Hann-windowed
// Goertzel scan in 1 Hz steps and a parabola through the peak.
double StrongestFrequency(const std::vector<float>& samples)
{
    const size_t count = kRate / 2;
    std::vector<double> segment(count);
    for (size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / count);
        segment[i] = window * samples[samples.size() - count + i];
    }
    const auto level = [&](double frequency) {
        const double coefficient = 2.0 * std::cos(2 * M_PI * frequency / kRate);
        double s1 = 0.0, s2 = 0.0;
        for (double sample : segment) {
            const double s0 = sample + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::log(s1 * s1 + s2 * s2 - coefficient * s1 * s2 + 1e-30);
    };
    double best = 0.0, bestLevel = -1e9;
    for (double frequency = 40.0; frequency <= 1200.0; frequency += 1.0) {
        if (const double here = level(frequency); here > bestLevel) {
            bestLevel = here;
            best = frequency;
        }
    }
    const double below = level(best - 1.0), above = level(best + 1.0);
    return best + 0.5 * (below - above) / (below - 2.0 * bestLevel + above);
}

// The first sample from `from` on louder than level.
size_t FirstAbove(const std::vector<float>& samples, size_t from, float level)
{
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > level)
            return i;
    }
    return samples.size();
}

const struct VoiceType {
    float semitones;
    bool keepFormants;
} kVoiceTypes[] = {{-4, true}, {4, true}, {-12, false}, {12, false}};

// Each voice type moves a tone, pure or rich in harmonics, high or low, by its interval: the
// period is found and the grains meet in step.
TEST(PitchShifter, EachVoiceTypeMovesAToneByItsInterval)
{
    const struct {
        double frequency;
        bool sawtooth;
    } tones[] = {{440.0, false}, {110.0, true}, {220.0, false}};
    for (const auto& tone : tones) {
        for (const VoiceType& voice : kVoiceTypes) {
            const double wanted = tone.frequency * std::pow(2.0, voice.semitones / 12.0);
            const std::vector<float> sung = Voice(tone.frequency, tone.sawtooth, 0, kRate);
            const double heard = StrongestFrequency(Shifted(sung, voice.semitones, voice.keepFormants));
            EXPECT_NEAR(heard, wanted, wanted * 0.01) << tone.frequency << " Hz" << (tone.sawtooth ? " sawtooth" : "")
                                                      << ", " << voice.semitones << " semitones";
        }
    }
}

// A voice that grows four times louder while it sings comes out louder at most two of its
// periods later from every voice type, and as loud as it went in (within 3 dB), whatever
// periods the server hands it in.
TEST(PitchShifter, AVoiceComesOutWithinTwoPeriodsAndAsLoud)
{
    constexpr double kFrequency = 220.0;
    const size_t step = kRate / 2;
    std::vector<float> growing = Voice(kFrequency, false, 0, kRate);
    for (size_t i = 0; i < step; ++i)
        growing[i] *= 0.25f;
    const auto period = static_cast<size_t>(kRate / kFrequency);
    for (const size_t serverPeriod : {kServerPeriod, size_t{77}}) {
        for (const VoiceType& voice : kVoiceTypes) {
            const std::vector<float> heard = Shifted(growing, voice.semitones, voice.keepFormants, serverPeriod);
            const size_t louder = FirstAbove(heard, step - period, 0.1f);
            EXPECT_GE(louder, step) << voice.semitones << " semitones, periods of " << serverPeriod;
            EXPECT_LE(louder, step + 2 * period) << voice.semitones << " semitones, periods of " << serverPeriod;
            double energy = 0.0;
            for (size_t i = heard.size() - kRate / 4; i < heard.size(); ++i)
                energy += static_cast<double>(heard[i]) * heard[i];
            const double level = 10.0 * std::log10(energy / (kRate / 4) / (0.2 * 0.2 / 2));
            EXPECT_NEAR(level, 0.0, 3.0) << voice.semitones << " semitones, periods of " << serverPeriod;
        }
    }
}

} // namespace
