#pragma once

#include "platform/DesktopNotifications.h"
#include "toolkit/UIHost.h"

// The indicator as a desktop notification, where the program cannot place a window of its own
// (Wayland): each change takes the place of the one before.
class NotificationIndicator : public IIndicatorWindowImpl {
public:
    void Show(const IndicatorContent& content, unsigned durationMs) override;
    const platform::DesktopNotifications& Notifications() const { return m_notifications; }

private:
    platform::DesktopNotifications m_notifications;
};
