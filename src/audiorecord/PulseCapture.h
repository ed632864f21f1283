#pragma once

// Records the sound the machine plays: the monitor of the sound server's default output
// ("@DEFAULT_MONITOR@"), through libpulse's threaded main loop, as mono 32-bit float samples in
// fragments of about 16 ms. Works on PulseAudio and on PipeWire's PulseAudio server. When the
// default output changes, recording moves to the new one's monitor. Samples and state changes
// arrive on the main loop's own thread.

#include "audiorecord/CaptureSource.h"

#include <pulse/def.h>

#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_server_info;

class PulseCapture : public CaptureSource {
public:
    static constexpr int kFragmentMs = 16;

    PulseCapture(int sampleRate, SampleSink samples, LostSink lost);
    ~PulseCapture() override; // Stop()
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects (never starting a server) and records; false when no server answers or the
    // monitor cannot be recorded. Returns once connected or failed.
    bool Start() override;
    void Stop() override;
    bool IsRecording() const { return m_stream != nullptr; }

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamRead(pa_stream* stream, size_t bytes, void* self);
    static void OnServerEvent(pa_context* context, pa_subscription_event_type_t event, unsigned index, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    bool OpenStream();
    void CloseStream();

    int m_rate;
    SampleSink m_samples;
    LostSink m_lost;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::string m_defaultSink; // the output whose monitor is recorded
    bool m_failed = false;     // the context failed after it was ready
};
