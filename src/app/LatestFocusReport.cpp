/*
 * Keeps at most one pending focus report under a mutex. Put overwrites it and says whether the
 * slot was empty; Take hands it over and empties it.
 */
#include "app/LatestFocusReport.h"

bool LatestFocusReport::Put(const platform::FocusedApplication& app)
{
    std::lock_guard lock(m_mutex);
    const bool wasEmpty = !m_app.has_value();
    m_app = app;
    return wasEmpty;
}

std::optional<platform::FocusedApplication> LatestFocusReport::Take()
{
    std::lock_guard lock(m_mutex);
    std::optional<platform::FocusedApplication> app = std::move(m_app);
    m_app.reset();
    return app;
}
