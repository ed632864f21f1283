/*
 * Shows each indicator content as a low-urgency desktop notification for durationMs milliseconds.
 */
#include "app/NotificationIndicator.h"

void NotificationIndicator::Show(const IndicatorContent& content, unsigned durationMs)
{
    m_notifications.Notify(content.title, content.detail, static_cast<int>(durationMs), true,
                           platform::DesktopNotifications::Urgency::Low);
}
