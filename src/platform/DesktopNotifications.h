#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Desktop notifications through org.freedesktop.Notifications on the session bus. Each object
// keeps the id of what it showed last, so that a notice can take the place of the one before.
// Without a session bus or a notification server Notify fails and nothing is shown.
class DesktopNotifications {
public:
    enum class Urgency : uint8_t { Low = 0, Normal = 1, Critical = 2 };

    DesktopNotifications();
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows summary and body for timeoutMs (-1: as the server likes). replaceLast puts it in
    // place of this object's last notification. False when no server took it.
    bool Notify(const std::string& summary, const std::string& body, int timeoutMs, bool replaceLast,
                Urgency urgency = Urgency::Normal);
    // The server's id of the last notification shown; 0 before the first.
    uint32_t LastId() const { return m_lastId; }

private:
    bool Connect();

    struct Bus;
    Bus* m_bus = nullptr;
    uint32_t m_lastId = 0;
};

} // namespace platform
