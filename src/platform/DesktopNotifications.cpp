/*
 * Sends desktop notifications as Notify method calls on the user's session bus through sd-bus.
 * Connect opens the connection on first need and keeps it in a heap-held Bus record, so the header
 * carries no sd-bus types. Each Notify builds the call, waits at most half a second for the
 * server's reply, and stores the id the server returns so that the next call can ask to replace
 * it. When a call fails and the bus is no longer open, the connection is dropped and the next
 * Notify opens a new one.
 */
#include "platform/DesktopNotifications.h"

#include "platform/DebugOutput.h"

#include <systemd/sd-bus.h>

namespace platform {

namespace {

constexpr char kApplication[] = "QV742-CORE";
constexpr char kIcon[] = "qv742-core";
// A server that does not answer soon must not hold the UI thread.
constexpr uint64_t kCallTimeoutUs = 500 * 1000;

} // namespace

struct DesktopNotifications::Bus {
    sd_bus* bus = nullptr;
};

DesktopNotifications::DesktopNotifications() = default;

DesktopNotifications::~DesktopNotifications()
{
    if (!m_bus)
        return;
    sd_bus_flush_close_unref(m_bus->bus);
    delete m_bus;
}

bool DesktopNotifications::Connect()
{
    if (m_bus)
        return true;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        DebugOutput("notifications: no session bus");
        return false;
    }
    m_bus = new Bus{bus};
    return true;
}

bool DesktopNotifications::Notify(const std::string& summary, const std::string& body, int timeoutMs,
                                  bool replaceLast, Urgency urgency)
{
    if (!Connect())
        return false;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // An id of 0 asks the server for a new notification, so replaceLast before the first success
    // (m_lastId still 0) also shows a new one.
    const uint32_t replaces = replaceLast ? m_lastId : 0;
    int result = sd_bus_message_new_method_call(m_bus->bus, &call, "org.freedesktop.Notifications",
                                                "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                "Notify");
    if (result >= 0)
        result = sd_bus_message_append(call, "susssas", kApplication, replaces, kIcon, summary.c_str(), body.c_str(), 0);
    if (result >= 0)
        result = sd_bus_message_append(call, "a{sv}i", 1, "urgency", "y", static_cast<uint8_t>(urgency), timeoutMs);
    if (result >= 0)
        result = sd_bus_call(m_bus->bus, call, kCallTimeoutUs, &error, &reply);
    uint32_t id = 0;
    if (result >= 0)
        result = sd_bus_message_read(reply, "u", &id);
    if (result < 0) {
        // error.message is set only when the server answered with an error; a failure before or
        // without an answer is reported as "no server".
        DebugOutput(std::string("notifications: not shown: ") + (error.message ? error.message : "no server"));
    } else {
        m_lastId = id;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    // A failure on a bus that is still open keeps the connection for the next call.
    if (result < 0 && sd_bus_is_open(m_bus->bus) <= 0) {
        // The session bus went away; the next notice connects again.
        sd_bus_flush_close_unref(m_bus->bus);
        delete m_bus;
        m_bus = nullptr;
    }
    return result >= 0;
}

} // namespace platform
