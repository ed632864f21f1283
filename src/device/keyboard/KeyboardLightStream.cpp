/*
 * Submit puts a frame in the single pending slot under the lock, counting a replacement when an
 * unsent frame was still there, starts the worker on first use and wakes it. Run takes the slot
 * out under the lock, sends it outside the lock and blocks on the auto-reset wake event when the
 * slot is empty. Stop clears the slot before asking the worker to stop, so no queued frame goes
 * after it.
 */
#include "device/keyboard/KeyboardLightStream.h"

#include <algorithm>

namespace {

constexpr int kSent = 1;
constexpr int kStopWaitMs = 1000;

} // namespace

KeyboardLightStream::KeyboardLightStream(Sender sender) : m_sender(std::move(sender)) {}

KeyboardLightStream::~KeyboardLightStream()
{
    Stop();
}

void KeyboardLightStream::Submit(std::vector<uint8_t> frame)
{
    {
        std::lock_guard guard(m_lock);
        if (m_pending)
            ++m_replaced;
        m_pending = std::move(frame);
    }
    if (!m_thread.IsRunning())
        m_thread.Start([this](platform::Event& stop) { Run(stop); });
    m_wake.Set();
}

void KeyboardLightStream::Stop()
{
    {
        std::lock_guard guard(m_lock);
        m_pending.reset();
    }
    m_thread.RequestStop();
    // Setting the wake event after RequestStop lets a worker blocked in its infinite wait return
    // and see the stop.
    m_wake.Set();
    m_thread.Stop(kStopWaitMs);
}

void KeyboardLightStream::Run(platform::Event& stop)
{
    while (!stop.IsSet()) {
        std::optional<std::vector<uint8_t>> frame;
        {
            std::lock_guard guard(m_lock);
            frame.swap(m_pending);
        }
        if (!frame) {
            m_wake.Wait(platform::Event::kInfinite);
            continue;
        }
        const int inFlight = ++m_inFlight;
        int most = m_mostInFlight;
        // compare_exchange_weak reloads most when it fails, so the loop ends once the recorded
        // peak is at least inFlight.
        while (inFlight > most && !m_mostInFlight.compare_exchange_weak(most, inFlight)) {
        }
        const int result = m_sender(*frame);
        --m_inFlight;
        if (result == kSent)
            ++m_sent;
        else
            stop.Wait(kFailurePauseMs);
    }
}
