#pragma once

// Carries the program's registered messages between the per-user message bus and the main
// window: frames that arrive become window messages under their registered ids, copy-data
// frames reach a handler on the UI thread, the machine's sleep and wake become
// WM_POWERBROADCAST, and a termination signal (once TerminationSignals is installed) closes
// the window. Frames for the simulated devices go to their own handler.

#include "platform/CtlFrames.h"
#include "platform/MessageBus.h"
#include "platform/PowerEvents.h"
#include "platform/ReadinessWaiter.h"
#include "platform/WorkerThread.h"
#include "toolkit/UIDefs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MessageBusBridge {
public:
    static constexpr const char* kEndpoint = "QV742-CORE";
    // wParam: 0 plug, 1 unplug, 2 link, 3 unlink, 4 press, 5 effect; data: the device name
    // ("NAME:MODE:SPEED" for effect). 6: a user action played on a control (data: the action,
    // see ControlDriver). 7 deny, 8 allow, 9 the mouse's DPI button, 10 the battery a product
    // reports ("NAME:LEVEL[:CHARGE]"). lParam, when not 0, asks for a kSimReplyMessage broadcast.
    static constexpr const char* kSimControlMessage = "QV742-SIM-CONTROL";
    // wParam: the request's lParam; lParam: 1 when the program acted on it, 0 when it did nothing.
    static constexpr const char* kSimReplyMessage = "QV742-SIM-REPLY";

    using CopyDataHandler = std::function<void(uint32_t dataId, const std::string& data)>;
    using SimControlHandler = std::function<void(int action, const std::string& device, int64_t request)>;
    // Answers a qv742-ctl request on the UI thread (set before Start).
    using CtlHandler = std::function<platform::CtlReply(const platform::CtlRequest& request)>;

    explicit MessageBusBridge(std::string folder = {});
    ~MessageBusBridge();

    // Listens as the program's endpoint and starts the worker; false when the bus is unusable.
    // Only frames of the accepted registered messages reach the window; others are dropped.
    bool Start(HWND window, std::vector<std::string> acceptedMessages, CopyDataHandler onCopyData,
               SimControlHandler onSimControl);
    void Stop();
    void SetCtlHandler(CtlHandler handler) { m_onCtlRequest = std::move(handler); }
    // Sends a registered message to every other program on the bus; how many it reached.
    int Broadcast(const std::string& message, uint64_t wParam, int64_t lParam);
    // Sends a copy-data record to one program, as WM_COPYDATA reaches a window; false when it
    // does not listen.
    bool SendCopyData(const std::string& endpoint, uint64_t wParam, uint32_t dataId, const std::string& data);
    platform::MessageBus& Bus() { return m_bus; }

private:
    void Run(platform::Event& stop);
    void Deliver(const platform::BusFrame& frame);
    void OnTerminationSignal();
    // Runs the request on the UI thread and sends the reply to the requester's endpoint.
    void DeliverCtlRequest(const platform::BusFrame& frame);

    platform::MessageBus m_bus;
    platform::PowerEvents m_power;
    platform::ReadinessWaiter m_waiter;
    platform::WorkerThread m_thread{"message bus"};
    HWND m_window = nullptr;
    std::vector<std::string> m_accepted;
    CopyDataHandler m_onCopyData;
    SimControlHandler m_onSimControl;
    CtlHandler m_onCtlRequest;
};
