// bench-deps: qv742_device
// One second of a keyboard lighting effect at speed 4, stepped the way the lighting thread steps
// it: sleep until the next step is due, step, repeat. The time per iteration is the thread's CPU
// per second of animation (1 ms = 0.1 % of a core); the "wakeups" counter is the thread's
// wake-ups per second (a key press wakes it too). A key goes down and up every 200 ms and
// audio levels come every 30 ms.
#include "device/lighting/KeyboardLightEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void KeyboardSecond(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    KeyboardLightEngine engine;
    LightInfo settings;
    settings.selectItem = static_cast<uint8_t>(mode);
    settings.speed = 4;
    settings.brightness = 4;
    settings.direction = 1;
    settings.multiColor = 1;
    engine.SetSettings(settings);
    LightEffectStep wave;
    wave.mode = 4;
    wave.brightness = 4;
    wave.speed = 4;
    wave.multiColor = 1;
    wave.time = 5000;
    engine.SetEffectSteps({wave});
    AudioLightInfo audio;
    audio.foreRed = 255;
    engine.SetAudioLight(audio);
    const std::vector<int32_t> levels(KeyboardLightEngine::kAudioBands, KeyboardLightEngine::kAudioFullScale / 2);

    uint64_t now = 0;
    int64_t wakeUps = 0;
    for (auto _ : state) {
        const uint64_t end = now + 1000;
        uint64_t nextKey = now;
        uint64_t nextAudio = now;
        while (now < end) {
            if (now >= nextKey) {
                engine.OnKeyNumberEvent(52, 1);
                engine.OnKeyNumberEvent(52, 2);
                nextKey += 200;
            }
            // Audio deliveries do not wake the thread; the next step draws what came.
            for (; nextAudio <= now; nextAudio += 30)
                engine.OnAudioLevels(levels.data(), KeyboardLightEngine::kAudioBands);
            const int wait = engine.Advance(now);
            ++wakeUps;
            benchmark::DoNotOptimize(engine.Lights().data());
            const uint64_t due = wait == LightEngine::kNoWake ? end : now + static_cast<uint64_t>(wait);
            now = std::min({due, nextKey, end});
        }
    }
    state.counters["wakeups"] = benchmark::Counter(static_cast<double>(wakeUps) / static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(KeyboardSecond)->ArgName("mode")->Arg(0)->Arg(1)->Arg(3)->Arg(8)->Arg(10)->Arg(11)->Arg(14)->Arg(15)->Arg(21)->Arg(24)->Arg(29)->Arg(30);

BENCHMARK_MAIN();
