#pragma once

#include "platform/FocusWatcher.h"
#include "platform/ReadinessWaiter.h"
#include "platform/WorkerThread.h"

#include <systemd/sd-bus.h>

#include <functional>
#include <string>

namespace platform {

// The program's end of the session-bus call a desktop shell makes at every focus change: a KWin
// script or a GNOME Shell extension calls WindowActivated(appId, instance, pid, title) on
// org.qv742.Core /org/qv742/Core/Focus. Only calls from the connection that owns the desktop's
// bus name count; when the shell restarts, its new connection's calls count instead. The thread
// sleeps on the bus connection between calls.
class DesktopFocusReceiver {
public:
    static constexpr const char* kBusName = "org.qv742.Core";
    static constexpr const char* kObjectPath = "/org/qv742/Core/Focus";
    static constexpr const char* kInterface = "org.qv742.Core.Focus";

    DesktopFocusReceiver() = default;
    ~DesktopFocusReceiver();
    DesktopFocusReceiver(const DesktopFocusReceiver&) = delete;
    DesktopFocusReceiver& operator=(const DesktopFocusReceiver&) = delete;

    // Connects to the session bus when desktopName has an owner there, takes kBusName, offers
    // the object and follows who owns desktopName. False, and nothing kept, otherwise.
    bool Open(const char* desktopName, IFocusWatcher::Handler onFocus);
    // Calls a method of the desktop shell on the connection, before Listen, after
    // StopListening or from onShellBack; the reply to unref, or null when the call failed or
    // the shell is gone.
    template <typename... Args>
    sd_bus_message* CallDesktop(const char* path, const char* interface, const char* method, const char* types,
                                Args... args)
    {
        if (m_desktopOwner.empty())
            return nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        sd_bus_call_method(m_bus, m_desktopOwner.c_str(), path, interface, method, &error, &reply, types, args...);
        sd_bus_error_free(&error);
        return reply;
    }
    // Starts the thread that receives the calls. onShellBack runs on that thread whenever the
    // desktop's name has a new owner (the shell restarted), once its calls count.
    bool Listen(std::function<void()> onShellBack = {});
    // Stops the thread; the connection stays until Close so that a goodbye call can use it.
    void StopListening();
    void Close();

    // The application a call names, its texts checked as the user's typed input would be:
    // ids of 1 to 255 bytes (the instance may be empty) without control characters, the
    // process id as decimal text or empty, a title of up to 1024 bytes (dropped when not so).
    static bool ToApplication(const std::string& appId, const std::string& instance, const std::string& pid,
                              const std::string& title, FocusedApplication& app);

    // The handlers' way back in.
    int OnWindowActivated(sd_bus_message* message);
    int OnOwnerChanged(sd_bus_message* message);

private:
    void Run(Event& stop);

    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_object = nullptr;
    sd_bus_slot* m_ownerMatch = nullptr;
    std::string m_desktopName;
    std::string m_desktopOwner; // the unique name of the desktop shell's connection; empty while gone
    std::function<void()> m_onShellBack;
    IFocusWatcher::Handler m_onFocus;
    ReadinessWaiter m_waiter;
    WorkerThread m_thread {"desktop focus"};
};

} // namespace platform
