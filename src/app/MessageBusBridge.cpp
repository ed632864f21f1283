/*
 * Runs a worker thread that waits on the message bus, the power events and the termination
 * signals, and turns what arrives into work for the UI side: window messages posted under their
 * registered ids, copy-data and ctl requests posted as tasks on the message queue, and WM_CLOSE on
 * a termination signal. Start stores the window and the handlers before it starts the worker that
 * reads them. Stop, which the destructor also runs, requests the stop and wakes the waiter so the
 * loop can leave.
 */
#include "app/MessageBusBridge.h"

#include "platform/HandoverMessages.h"
#include "platform/TerminationSignals.h"
#include "toolkit/MessageQueue.h"

#include <algorithm>
#include <utility>

namespace {

// The wParam values WM_POWERBROADCAST carries for a suspend and for an automatic resume; the power
// callback picks one by its suspending flag.
constexpr WPARAM kPowerSuspend = 4;
constexpr WPARAM kPowerResumeAutomatic = 0x12;

} // namespace

MessageBusBridge::MessageBusBridge(std::string folder) : m_bus(std::move(folder)) {}

MessageBusBridge::~MessageBusBridge()
{
    Stop();
}

bool MessageBusBridge::Start(HWND window, std::vector<std::string> acceptedMessages, CopyDataHandler onCopyData,
                             SimControlHandler onSimControl)
{
    m_window = window;
    m_accepted = std::move(acceptedMessages);
    m_onCopyData = std::move(onCopyData);
    m_onSimControl = std::move(onSimControl);
    // The listening result is only returned: the power events and the worker start even when the
    // bus cannot listen.
    bool listening = m_bus.Listen(kEndpoint);
    m_power.Open([window](bool suspending) {
        ::PostMessage(window, WM_POWERBROADCAST, suspending ? kPowerSuspend : kPowerResumeAutomatic, 0);
    });
    m_thread.Start([this](platform::Event& stop) { Run(stop); });
    return listening;
}

void MessageBusBridge::Stop()
{
    // The request comes before the wake, so the loop sees it at its next check once Wait returns
    // instead of waiting again.
    m_thread.RequestStop();
    m_waiter.Wake();
    m_thread.Stop(1000);
}

int MessageBusBridge::Broadcast(const std::string& message, uint64_t wParam, int64_t lParam)
{
    platform::BusFrame frame;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    return m_bus.Broadcast(frame);
}

bool MessageBusBridge::SendCopyData(const std::string& endpoint, uint64_t wParam, uint32_t dataId,
                                    const std::string& data)
{
    platform::BusFrame frame;
    frame.message = HandoverMessages::kCopyData;
    frame.wParam = wParam;
    frame.hasData = true;
    frame.dataId = dataId;
    frame.data = data;
    return m_bus.Send(endpoint, frame);
}

void MessageBusBridge::Run(platform::Event& stop)
{
    platform::TerminationSignals::Watching(true);
    while (!stop.Wait(0)) {
        // Indices follow the list's order: 0 the bus, 1 power, 2 termination signals. A ready bus
        // is drained until Receive gives nothing, since one wake may cover several frames.
        for (size_t ready : m_waiter.Wait({m_bus.Fd(), m_power.Fd(), platform::TerminationSignals::Fd()})) {
            if (ready == 1) {
                m_power.Process();
                continue;
            }
            if (ready == 2) {
                OnTerminationSignal();
                continue;
            }
            while (auto frame = m_bus.Receive())
                Deliver(*frame);
        }
    }
    platform::TerminationSignals::Watching(false);
}

void MessageBusBridge::OnTerminationSignal()
{
    if (platform::TerminationSignals::Take() == 0)
        return;
    // The window closes as through the tray's "exit": threads stop, state is stored, the loop
    // ends and the process returns 0. A second signal while that hangs ends the process.
    platform::TerminationSignals::RestoreDefaults();
    ::PostMessage(m_window, WM_CLOSE, 0, 0);
}

void MessageBusBridge::Deliver(const platform::BusFrame& frame)
{
    // Simulation and ctl frames are handled before the accepted-list check, so they need not be in
    // that list; a simulation frame without data is dropped.
    if (frame.message == kSimControlMessage) {
        if (m_onSimControl && frame.hasData)
            m_onSimControl(static_cast<int>(frame.wParam), frame.data, frame.lParam);
        return;
    }
    if (frame.message == platform::kCtlRequestMessage)
        return DeliverCtlRequest(frame);
    if (std::find(m_accepted.begin(), m_accepted.end(), frame.message) == m_accepted.end())
        return; // not one of the program's messages
    if (frame.hasData) {
        if (m_onCopyData) {
            // The handler and the payload are copied into the task, so the task uses neither the
            // frame nor the bridge's members when it runs later.
            CopyDataHandler handler = m_onCopyData;
            uint32_t id = frame.dataId;
            std::string data = frame.data;
            CMessageQueue::Instance().PostTask([handler, id, data] { handler(id, data); });
        }
        return;
    }
    ::PostMessage(m_window, RegisterWindowMessage(frame.message), static_cast<WPARAM>(frame.wParam),
                  static_cast<LPARAM>(frame.lParam));
}

void MessageBusBridge::DeliverCtlRequest(const platform::BusFrame& frame)
{
    std::optional<platform::CtlRequest> request;
    if (frame.hasData)
        request = platform::CtlRequest::Unpack(frame.data);
    if (!request || !m_onCtlRequest)
        return; // without a well-formed request there is no one to answer
    // The task holds copies of all it needs and replies through a bus object of its own: it may
    // run after the bridge has gone.
    CMessageQueue::Instance().PostTask([handler = m_onCtlRequest, request = *request, folder = m_bus.Folder()] {
        platform::CtlReply reply = handler(request);
        // The id is set after the handler runs, so the reply carries the request's id whatever the
        // handler returned. An empty Pack result means the reply could not be packed, and an error
        // reply is packed instead.
        reply.id = request.id;
        platform::BusFrame answer;
        answer.message = platform::kCtlReplyMessage;
        answer.hasData = true;
        answer.data = reply.Pack();
        if (answer.data.empty()) {
            reply.status = platform::kCtlError;
            reply.body = "{\"error\": \"the reply is too long\"}";
            answer.data = reply.Pack();
        }
        platform::MessageBus(folder).Send(request.replyTo, answer);
    });
}
