#pragma once

// Where the recorder's samples come from: the sound server (PulseCapture) or, in tests, a
// generator. Samples and a lost server are reported through the sinks given at creation.

#include <cstddef>
#include <functional>
#include <memory>

class CaptureSource {
public:
    using SampleSink = std::function<void(const float* samples, size_t count)>;
    using LostSink = std::function<void()>;
    using Factory = std::function<std::unique_ptr<CaptureSource>(int sampleRate, SampleSink, LostSink)>;

    virtual ~CaptureSource() = default;
    // Starts recording; false when there is nothing to record from (no sound server).
    virtual bool Start() = 0;
    virtual void Stop() = 0;
};
