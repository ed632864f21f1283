/*
 * Finds devices on a thread of its own. Each DeviceScanPass over the shared slot list reports
 * arrivals, removals and access results to the window with SendMessage, so the thread waits until
 * the window has handled each one. The window is told once, through a posted instanceMessage,
 * after the first pass that enumerated. Stop both requests the stop and wakes the backend's wait,
 * so the loop sees the request without sitting out the fall-back period.
 */
#include "app/DeviceScanThread.h"

#include "device/DeviceMessages.h"
#include "hid/DeviceScanPass.h"
#include "hid/HidBackend.h"
#include "log/LogFile.h"
#include "platform/DebugOutput.h"
#include "toolkit/MessageQueue.h"

#include <chrono>

DeviceScanThread::DeviceScanThread() = default;

DeviceScanThread::~DeviceScanThread()
{
    Stop();
}

bool DeviceScanThread::Start(HWND window, DeviceSlotList& slots, UINT instanceMessage)
{
    m_window = window;
    m_slots = &slots;
    m_instanceMessage = instanceMessage;
    m_backend = HidBackend::Current();
    return m_thread.Start([this](platform::Event& stop) { Run(stop); });
}

bool DeviceScanThread::Stop(int timeoutMs)
{
    m_thread.RequestStop();
    // Without this wake, the loop would notice the stop only when WaitForChange returns on its
    // own.
    if (m_backend)
        m_backend->InterruptWait();
    return m_thread.Stop(timeoutMs);
}

void DeviceScanThread::Run(platform::Event& stop)
{
    using Clock = std::chrono::steady_clock;
    // The local shared_ptr keeps the backend alive for the whole loop.
    std::shared_ptr<HidBackend> backend = m_backend;
    DeviceScanPass pass(*m_slots, backend);
    HWND window = m_window;
    auto arrived = [window](int slot) { ::SendMessage(window, kMsgDeviceArrived, static_cast<WPARAM>(slot), 0); };
    auto removed = [window](int slot) { ::SendMessage(window, kMsgDeviceRemoved, static_cast<WPARAM>(slot), 0); };
    pass.SetAccessHandlers(
        [window](int slot, bool refused, HidSeatAccess seat) {
            // An lParam of 0 means access was granted; a refusal sends 1 plus the seat value, so
            // every refusal is nonzero.
            const LPARAM state = refused ? 1 + static_cast<LPARAM>(seat) : 0;
            ::SendMessage(window, kMsgDeviceAccess, static_cast<WPARAM>(slot), state);
        },
        [](const std::string& path, HidOpenError error) {
            WriteLog("DeviceOpen>" + path + "    " + HidOpenErrorName(error));
        });
    bool announced = false;
    Clock::time_point lastPass;
    bool changed = true;
    while (!stop.Wait(0)) {
        // A pass runs when a change was signalled or when kFallbackPassMs have passed since the
        // last pass; because changed starts true, the first iteration always scans.
        if (changed || Clock::now() - lastPass >= std::chrono::milliseconds(kFallbackPassMs)) {
            DeviceScanPass::Result result = pass.Run(arrived, removed);
            lastPass = Clock::now();
            // A failed enumeration ends the thread's loop for good.
            if (result.enumerationFailed)
                break;
            if (result.enumerated && !announced) {
                ::PostMessage(window, m_instanceMessage, 0, 0);
                announced = true;
            }
        }
        // Sleeps until an interface comes or goes, the fall-back pass is due, or Stop.
        changed = backend->WaitForChange(kFallbackPassMs);
    }
    platform::DebugOutput("抓取设备线程设定退出");
}
