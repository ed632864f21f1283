/*
 * Runs fake desktop services on a private bus for tests. FakeBusService opens a client connection
 * to the given address and requests a well-known name. Subclasses register their handlers and may
 * call StartServing, which starts a thread that drains messages under m_lock and then waits up to
 * 20 ms so that a stop request is noticed. FakeNotificationServer records each Notify call and
 * answers with an id. FakeLogind sends its signals from the caller's thread under the same lock.
 * Subclass destructors stop the thread before their own members are destroyed; the base destructor
 * then stops again, which does nothing, and closes the connection.
 */
#pragma once

// Stand-ins for desktop services on a private bus, each served by its own thread with sd-bus:
// a notification server that records every Notify call, and logind that announces sleep and
// wake (PrepareForSleep) when the test asks.

#include <systemd/sd-bus.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// One connection to the bus at address owning name; Serve runs on the service's thread.
class FakeBusService {
public:
    FakeBusService(const std::string& address, const char* name)
    {
        // On any failure the constructor returns early with m_named false, so Ready() reports
        // false; the destructor still closes whatever connection exists.
        if (sd_bus_new(&m_bus) < 0 || sd_bus_set_address(m_bus, address.c_str()) < 0 ||
            sd_bus_set_bus_client(m_bus, 1) < 0 || sd_bus_start(m_bus) < 0)
            return;
        m_named = sd_bus_request_name(m_bus, name, 0) >= 0;
    }

    virtual ~FakeBusService()
    {
        StopServing();
        sd_bus_slot_unref(m_slot);
        sd_bus_flush_close_unref(m_bus);
    }

    bool Ready() const { return m_named; }

protected:
    void StartServing()
    {
        m_thread = std::thread([this] {
            // m_stop is never reset, so serving cannot be restarted after a stop.
            while (!m_stop) {
                {
                    // The lock is held only while processing and released before waiting, so
                    // another thread can send on the connection between rounds.
                    std::lock_guard guard(m_lock);
                    // Processes until nothing is left (0) or an error occurs (negative).
                    while (sd_bus_process(m_bus, nullptr) > 0) {
                    }
                }
                // The 20 ms bound on the wait means a stop request is seen within about one wait.
                sd_bus_wait(m_bus, 20 * 1000);
            }
        });
    }

    // Derived services stop the thread before their members go.
    void StopServing()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_slot = nullptr;
    std::mutex m_lock;

private:
    bool m_named = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class FakeNotificationServer : public FakeBusService {
public:
    // urgency stays -1 when the hints carry no urgency byte.
    struct Call {
        std::string application;
        uint32_t replaces = 0;
        std::string summary;
        std::string body;
        int urgency = -1;
        int timeoutMs = 0;
        uint32_t id = 0;
    };

    explicit FakeNotificationServer(const std::string& address) : FakeBusService(address, "org.freedesktop.Notifications")
    {
        // `this` is passed as userdata so the static OnNotify reaches this server. The object is
        // added only once the name is owned, but the thread starts either way.
        static const sd_bus_vtable kTable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END};
        if (Ready())
            sd_bus_add_object_vtable(m_bus, &m_slot, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                     kTable, this);
        StartServing();
    }

    // Stops the thread before m_calls and m_recorded are destroyed, since OnNotify uses them.
    ~FakeNotificationServer() override { StopServing(); }

    // Returns a copy taken under the lock, so the caller can read it while calls keep arriving.
    std::vector<Call> Calls()
    {
        std::lock_guard guard(m_calls);
        return m_recorded;
    }

private:
    static int OnNotify(sd_bus_message* message, void* self, sd_bus_error*)
    {
        auto& server = *static_cast<FakeNotificationServer*>(self);
        Call call;
        const char* application = nullptr;
        const char* icon = nullptr;
        const char* summary = nullptr;
        const char* body = nullptr;
        // Reads the application name, replaces id, icon, summary and body, and ignores the icon. A
        // malformed message fails with -EINVAL.
        if (sd_bus_message_read(message, "susss", &application, &call.replaces, &icon, &summary, &body) < 0)
            return -EINVAL;
        call.application = application;
        call.summary = summary;
        call.body = body;
        // Skips the actions, then walks the hints dictionary taking only a byte-typed "urgency"
        // and skipping every other value.
        sd_bus_message_skip(message, "as");
        sd_bus_message_enter_container(message, 'a', "{sv}");
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(message, "s", &key);
            uint8_t urgency = 0;
            if (std::string(key) == "urgency" && sd_bus_message_read(message, "v", "y", &urgency) >= 0)
                call.urgency = urgency;
            else
                sd_bus_message_skip(message, "v");
            sd_bus_message_exit_container(message);
        }
        sd_bus_message_exit_container(message);
        int32_t timeout = 0;
        sd_bus_message_read(message, "i", &timeout);
        call.timeoutMs = timeout;
        {
            std::lock_guard guard(server.m_calls);
            // A nonzero replaces id is echoed back; otherwise ids count up from 1, for example 1,
            // 2, 3 for three new notifications.
            call.id = call.replaces != 0 ? call.replaces : ++server.m_lastId;
            server.m_recorded.push_back(call);
        }
        return sd_bus_reply_method_return(message, "u", call.id);
    }

    std::mutex m_calls;
    std::vector<Call> m_recorded;
    uint32_t m_lastId = 0;
};

class FakeLogind : public FakeBusService {
public:
    // Answers no methods, so it needs no thread: the signals go out from the test's.
    explicit FakeLogind(const std::string& address) : FakeBusService(address, "org.freedesktop.login1") {}

    // PrepareForSleep(suspending), as logind sends it before the machine sleeps and after it woke.
    bool PrepareForSleep(bool suspending)
    {
        // Takes the lock shared with the serving loop and flushes, so the signal has been written
        // when the call returns true.
        std::lock_guard guard(m_lock);
        const int sent = sd_bus_emit_signal(m_bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                            "PrepareForSleep", "b", suspending ? 1 : 0);
        return sent >= 0 && sd_bus_flush(m_bus) >= 0;
    }
};

} // namespace testsupport
