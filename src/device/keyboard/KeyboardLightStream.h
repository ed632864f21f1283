#pragma once

#include "platform/Event.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The host-driven lighting stream of the keyboard: frames come from the preview timer on the UI
// thread and go to the keyboard on a thread of their own, so the window never waits for the
// device. One frame is in flight at a time; a frame that arrives meanwhile waits in the single
// pending place and is replaced by a newer one, so a slow device gets the latest picture and the
// channel never floods. After a failed send the stream rests 200 ms.
class KeyboardLightStream {
public:
    // Sends one frame; the channel's result code (1 sent).
    using Sender = std::function<int(const std::vector<uint8_t>& frame)>;
    static constexpr int kFailurePauseMs = 200;

    explicit KeyboardLightStream(Sender sender);
    ~KeyboardLightStream();
    KeyboardLightStream(const KeyboardLightStream&) = delete;
    KeyboardLightStream& operator=(const KeyboardLightStream&) = delete;

    // Hands the next frame over, starting the thread on first use.
    void Submit(std::vector<uint8_t> frame);
    // Drops the pending frame and ends the thread after the frame in flight.
    void Stop();
    bool IsRunning() const { return m_thread.IsRunning(); }

    uint64_t FramesSent() const { return m_sent; }
    // Frames that a newer one replaced before they went.
    uint64_t FramesReplaced() const { return m_replaced; }
    // The most frames ever in flight at once (1 by design).
    int MostInFlight() const { return m_mostInFlight; }

private:
    void Run(platform::Event& stop);

    Sender m_sender;
    std::mutex m_lock;
    std::optional<std::vector<uint8_t>> m_pending;
    platform::Event m_wake{platform::Event::Mode::AutoReset};
    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_replaced{0};
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_mostInFlight{0};
    platform::WorkerThread m_thread{"light stream"};
};
