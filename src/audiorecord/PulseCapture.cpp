/*
 * Captures sound on libpulse's threaded main loop. Start creates the loop and connects a context,
 * waiting under the loop lock until it is ready or has failed. It then subscribes to server
 * events, asks for the current default output and opens a mono float record stream on the default
 * monitor. The static callbacks run on the loop's thread; they pass samples to the sample sink,
 * wake Start's wait, report a lost server and reopen the stream when the default output changes.
 * Stop tears everything down and also cleans up after a failed Start.
 */
#include "audiorecord/PulseCapture.h"

#include "platform/DebugOutput.h"

#include <pulse/pulseaudio.h>

PulseCapture::PulseCapture(int sampleRate, SampleSink samples, LostSink lost)
    : m_rate(sampleRate), m_samples(std::move(samples)), m_lost(std::move(lost))
{
}

PulseCapture::~PulseCapture()
{
    Stop();
}

bool PulseCapture::Start()
{
    // A second Start while a loop exists does not reconnect; it only reports whether a stream is
    // open.
    if (m_loop)
        return m_stream != nullptr;
    // Cleared so that a server lost during an earlier run can be reported again.
    m_failed = false;
    m_loop = pa_threaded_mainloop_new();
    // Stop copes with a partly built state, so a failed loop creation or start is cleaned up the
    // same way.
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        Stop();
        return false;
    }
    pa_threaded_mainloop_lock(m_loop);
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "qv742-audiorecord");
    bool ready = false;
    if (m_context) {
        pa_context_set_state_callback(m_context, &PulseCapture::OnContextState, this);
        // PA_CONTEXT_NOAUTOSPAWN keeps the connect from launching a server when none is running.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            // OnContextState signals the loop on each state change, which wakes this wait; the
            // wait releases the lock meanwhile. It ends on READY or on any failed or terminated
            // state.
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(m_context);
                if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
                    ready = state == PA_CONTEXT_READY;
                    break;
                }
                pa_threaded_mainloop_wait(m_loop);
            }
        }
    }
    if (ready) {
        pa_context_set_subscribe_callback(m_context, &PulseCapture::OnServerEvent, this);
        // The operation handle is released at once because its completion is never awaited.
        pa_operation* subscribe = pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr);
        if (subscribe)
            pa_operation_unref(subscribe);
        // The output recorded now, to tell a later change of the default from other events.
        if (pa_operation* query = pa_context_get_server_info(m_context, &PulseCapture::OnServerInfo, this))
            pa_operation_unref(query);
        // The stream is opened while the loop lock is still held, as libpulse calls from outside
        // the loop thread require.
        ready = OpenStream();
    }
    pa_threaded_mainloop_unlock(m_loop);
    // Stop is called only after unlocking, since it takes the lock itself.
    if (!ready) {
        Stop();
        return false;
    }
    return true;
}

void PulseCapture::Stop()
{
    if (!m_loop)
        return;
    // The callbacks are cleared under the lock before disconnecting, so none of them reaches this
    // object during teardown.
    pa_threaded_mainloop_lock(m_loop);
    CloseStream();
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    // The loop thread is stopped only after the lock is released.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

bool PulseCapture::OpenStream()
{
    // One channel of 32-bit little-endian float at m_rate Hz; the server converts the monitor's
    // format to this.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(m_rate), 1};
    m_stream = pa_stream_new(m_context, "audio lighting", &spec, nullptr);
    if (!m_stream)
        return false;
    pa_stream_set_read_callback(m_stream, &PulseCapture::OnStreamRead, this);
    // The server sends blocks of ~16 ms: about one analysis block each. Without
    // PA_STREAM_ADJUST_LATENCY the source keeps its own latency, and the recorder wakes about
    // 60 times a second instead of for every few milliseconds the output renders.
    pa_buffer_attr attributes{};
    // (uint32_t)-1 leaves a buffer value to the server; only fragsize is set.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<uint32_t>(-1);
    // 16 ms in bytes: at 48000 Hz that is 768 frames of 4 bytes, 3072 bytes.
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentMs * 1000, &spec));
    if (pa_stream_connect_record(m_stream, "@DEFAULT_MONITOR@", &attributes, PA_STREAM_NOFLAGS) < 0) {
        CloseStream();
        return false;
    }
    return true;
}

void PulseCapture::CloseStream()
{
    if (!m_stream)
        return;
    // The read callback is cleared before the stream is released, so no read reaches a released
    // stream.
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseCapture::OnContextState(pa_context* context, void* self)
{
    auto* capture = static_cast<PulseCapture*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    // Signalled on every change, so Start's wait checks the state again.
    pa_threaded_mainloop_signal(capture->m_loop, 0);
    // A failure counts as a lost server only once a stream exists, and m_failed limits it to one
    // report per Start. Failures during Start's connect show up in its false return instead.
    if (!PA_CONTEXT_IS_GOOD(state) && capture->m_stream && !capture->m_failed) {
        // The server went away while recording.
        capture->m_failed = true;
        platform::DebugOutput("audio recorder: the sound server went away");
        capture->m_lost();
    }
}

void PulseCapture::OnStreamRead(pa_stream* stream, size_t, void* self)
{
    auto* capture = static_cast<PulseCapture*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    // Every available fragment is read, and each peek is followed by a drop, holes included, so
    // the stream moves on.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        // A hole (no data for a while) is dropped like silence that never came.
        if (data)
            capture->m_samples(static_cast<const float*>(data), bytes / sizeof(float));
        pa_stream_drop(stream);
    }
}

void PulseCapture::OnServerEvent(pa_context* context, pa_subscription_event_type_t event, unsigned, void* self)
{
    // Only server-facility events, such as a change of default sink, start a new server info
    // query.
    if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    pa_operation* query = pa_context_get_server_info(context, &PulseCapture::OnServerInfo, self);
    if (query)
        pa_operation_unref(query);
}

void PulseCapture::OnServerInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* capture = static_cast<PulseCapture*>(self);
    if (!info || !info->default_sink_name)
        return;
    const std::string sink = info->default_sink_name;
    // The first answer, from Start, only records the current default.
    if (capture->m_defaultSink.empty()) {
        capture->m_defaultSink = sink;
        return;
    }
    if (sink == capture->m_defaultSink)
        return;
    // Another default output: record its monitor from now on.
    capture->m_defaultSink = sink;
    platform::DebugOutput("audio recorder: default output is now " + sink);
    // The old monitor's stream is closed before one opens on the new default's monitor; this
    // callback runs on the loop thread.
    capture->CloseStream();
    capture->OpenStream();
}
