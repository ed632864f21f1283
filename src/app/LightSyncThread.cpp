/*
 * Runs the synchronised lighting on a worker thread. The setters change the device list or the
 * effect under m_lock, or the pause flag atomically, and then set the auto-reset wake event. The
 * loop steps the effect, paints the participants when a new frame exists, and sleeps for the
 * returned wait or until it is woken.
 */
#include "app/LightSyncThread.h"

#include "device/COrlithUSBDevice.h"
#include "platform/DebugOutput.h"

void LightSyncThread::Start()
{
    m_thread.Start([this](platform::Event& stop) { Run(stop); });
}

bool LightSyncThread::Stop(int timeoutMs)
{
    // The wake is set so that a loop sleeping with no deadline comes round to check the stop
    // request.
    m_thread.RequestStop();
    m_wake.Set();
    return m_thread.Stop(timeoutMs);
}

void LightSyncThread::SetDevices(std::vector<COrlithUSBDevice*> devices)
{
    {
        std::lock_guard guard(m_lock);
        m_devices = std::move(devices);
    }
    m_wake.Set();
}

void LightSyncThread::StartEffect(const LightSyncSettings& settings)
{
    {
        std::lock_guard guard(m_lock);
        m_effect.Start(settings);
    }
    m_wake.Set();
}

void LightSyncThread::SetPaused(bool paused)
{
    // While paused, the loop skips Step entirely and waits without a deadline until the next wake.
    m_paused = paused;
    m_wake.Set();
}

// All three conditions must hold; any device failing one is skipped in both the participant check
// and the painting.
bool LightSyncThread::TakesPart(const COrlithUSBDevice& device)
{
    // A product whose lights another program drives keeps its last colours meanwhile.
    return device.IsConnected() && device.IsSynchronised() && device.HostLightingControl();
}

bool LightSyncThread::AnyParticipant()
{
    std::lock_guard guard(m_lock);
    for (COrlithUSBDevice* device : m_devices) {
        if (TakesPart(*device))
            return true;
    }
    return false;
}

int LightSyncThread::Step(uint64_t nowMs)
{
    // AnyParticipant takes m_lock itself, so it must run before the guard below; std::mutex is not
    // recursive.
    if (!AnyParticipant())
        return LightSyncEffect::kNoWake;
    std::lock_guard guard(m_lock);
    const int wait = m_effect.Advance(nowMs);
    // Devices are written only when the effect's serial moved, so repeated colours cost no device
    // traffic.
    if (m_effect.FrameSerial() != m_paintedSerial) {
        m_paintedSerial = m_effect.FrameSerial();
        const uint32_t colour = m_effect.Colour();
        for (COrlithUSBDevice* device : m_devices) {
            if (!TakesPart(*device))
                continue;
            // Every light of a participant gets the same colour.
            for (int light = 0; light < device->LightCount(); ++light)
                device->SetLightColour(light, colour);
        }
    }
    return wait;
}

void LightSyncThread::Run(platform::Event& stop)
{
    while (!stop.IsSet()) {
        // The wait is milliseconds until the next frame; kNoWake turns into an unbounded wait that
        // only Set ends.
        const int wait = m_paused ? LightSyncEffect::kNoWake : Step(COrlithUSBDevice::SteadyNowMs());
        m_wake.Wait(wait == LightSyncEffect::kNoWake ? platform::Event::kInfinite : wait);
    }
    platform::DebugOutput("同步灯光线程设定退出");
}
