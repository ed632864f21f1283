// bench-deps: qv742_app qv742_toolkit_headless pulse-simple pulse
// Latency of audio lighting, from a tone reaching the sound server's output to the band levels
// the keyboard is handed: plays short tones on the default output (a PulseAudio stream with a
// 10 ms buffer, its reported latency added to the write time), while the program's side of the
// recorder (AudioCapture, as the main window runs it) takes the records of a running
// qv742-audiorecord. Prints per tone the time to the first sample record with the tone's band
// loud and to the first keyboard levels that rose, then the medians. Run by
// bench/audio_lighting.sh, which gives it a private sound server and a recorder.
//
//   bench_audio_latency [tones]

#include "app/AudioCapture.h"
#include "device/COrlithUSBDevice.h"
#include "platform/AudioRecorderProtocol.h"
#include "platform/ReadinessWaiter.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ar = platform::audiorecorder;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
// Within the first 125 samples, which the keyboard's 25 bands are made of.
constexpr double kToneHz = 70.0;
constexpr int kToneMs = 300, kPauseMs = 700;
constexpr int32_t kLevelRise = 1000;

std::atomic<long long> g_toneAt{0}; // when the current tone reaches the output, ns since epoch

long long Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class TimingKeyboard : public COrlithUSBDevice {
public:
    void OnAudioLevels(const int32_t* levels, int count) override
    {
        const int32_t loudest = *std::max_element(levels, levels + count);
        if (loudest > kLevelRise && levelsAt == 0)
            levelsAt = Now();
    }
    long long levelsAt = 0;
};

void Play(int tones)
{
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xff, sizeof attributes);
    attributes.tlength = static_cast<uint32_t>(kRate / 100 * sizeof(float)); // 10 ms
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "audio latency", PA_STREAM_PLAYBACK, nullptr, "tones", &spec, nullptr,
                                      &attributes, &error);
    if (!stream) {
        std::fprintf(stderr, "no playback stream: %s\n", pa_strerror(error));
        std::exit(1);
    }
    const int chunk = kRate / 200; // 5 ms
    std::vector<float> silence(size_t(chunk), 0.0f);
    std::vector<float> tone(silence.size());
    long long sample = 0;
    auto write = [&](std::vector<float>& block) { pa_simple_write(stream, block.data(), block.size() * sizeof(float), &error); };
    for (int i = 0; i < 200; ++i)
        write(silence); // a primed stream
    for (int t = 0; t < tones; ++t) {
        const long long latency = static_cast<long long>(pa_simple_get_latency(stream, &error)) * 1000;
        g_toneAt = Now() + latency;
        for (int i = 0; i < kToneMs / 5; ++i) {
            for (int k = 0; k < chunk; ++k, ++sample)
                tone[size_t(k)] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * kToneHz * double(sample) / kRate));
            write(tone);
        }
        for (int i = 0; i < kPauseMs / 5; ++i)
            write(silence);
    }
    pa_simple_drain(stream, &error);
    pa_simple_free(stream);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int tones = argc > 1 ? std::atoi(argv[1]) : 20;
    platform::MessageBus bus;
    if (!bus.Listen(ar::kProgramEndpoint)) {
        std::fprintf(stderr, "cannot listen on the bus\n");
        return 1;
    }
    TimingKeyboard keyboard;
    AudioCapture capture(bus);
    capture.SetTarget([&] { return &keyboard; });
    if (!capture.StartAudioCapture()) {
        std::fprintf(stderr, "no qv742-audiorecord runs\n");
        return 1;
    }
    std::thread player(Play, tones);
    std::vector<double> recordMs, levelsMs;
    long long tone = 0, recordAt = 0;
    platform::ReadinessWaiter waiter;
    const auto end = Clock::now() + std::chrono::milliseconds((kToneMs + kPauseMs) * (tones + 3));
    while (Clock::now() < end) {
        waiter.Wait({bus.Fd()}, 50);
        while (auto frame = bus.Receive()) {
            if (!frame->hasData)
                continue;
            if (g_toneAt != tone) { // a new tone: results of the last one
                if (tone && recordAt)
                    recordMs.push_back((recordAt - tone) / 1e6);
                if (tone && keyboard.levelsAt)
                    levelsMs.push_back((keyboard.levelsAt - tone) / 1e6);
                tone = g_toneAt;
                recordAt = 0;
                keyboard.levelsAt = 0;
            }
            if (frame->dataId == ar::kSamplesId && frame->data.size() == sizeof(ar::SampleRecord) && tone && !recordAt &&
                Now() > tone - 20000000) {
                ar::SampleRecord record;
                std::memcpy(&record, frame->data.data(), sizeof record);
                // The tone's band lies among the first 125, the ones the keyboard's bands look at.
                if (*std::max_element(record.value, record.value + 125) > ar::kFullScale / 2)
                    recordAt = Now();
            }
            capture.OnRecord(frame->dataId, frame->data);
        }
    }
    player.join();
    for (size_t i = 0; i < std::max(recordMs.size(), levelsMs.size()); ++i)
        std::printf("tone %2zu: record %6.1f ms   keyboard levels %6.1f ms\n", i + 1,
                    i < recordMs.size() ? recordMs[i] : -1.0, i < levelsMs.size() ? levelsMs[i] : -1.0);
    std::printf("median: tone to loud sample record %.1f ms, tone to keyboard levels %.1f ms (goal < 50 ms)\n",
                Median(recordMs), Median(levelsMs));
    return 0;
}
