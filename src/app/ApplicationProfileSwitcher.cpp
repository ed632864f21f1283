/*
 * Holds one pending focus report with its due time: OnFocus replaces it and restarts the delay,
 * the caller runs OnTimer once the returned delay passes, and OnTimer makes it the focused
 * application and lets Apply select each family's linked profile.
 */
#include "app/ApplicationProfileSwitcher.h"

#include "profile/NameRules.h"

#include <algorithm>

ApplicationProfileSwitcher::ApplicationProfileSwitcher(IProfileSwitchTarget& target, int ownPid,
                                                       std::vector<std::string> ownIds)
    : m_target(target), m_ownPid(ownPid), m_ownIds(std::move(ownIds))
{
}

bool ApplicationProfileSwitcher::IsOwn(const platform::FocusedApplication& app) const
{
    // A pid of 0 never counts as own, even when m_ownPid is 0; the case-blind identifier match
    // decides then.
    if (app.pid != 0 && app.pid == m_ownPid)
        return true;
    return std::any_of(m_ownIds.begin(), m_ownIds.end(),
                       [&](const std::string& own) { return NameRules::EqualIgnoringCase(own, app.appId); });
}

int ApplicationProfileSwitcher::OnFocus(const platform::FocusedApplication& app, int64_t nowMs)
{
    // A repeated report of the window that has the focus is no change: a profile the user
    // chose meanwhile stays.
    const platform::FocusedApplication& last = m_pending ? *m_pending : m_focused;
    if (app == last)
        return m_pending ? static_cast<int>(std::max<int64_t>(m_dueMs - nowMs, 0)) : -1;
    m_pending = app;
    // A different report restarts the delay: A at 1000 and B at 1040 make B due at 1100, and A is
    // never applied.
    m_dueMs = nowMs + kSettleMs;
    return kSettleMs;
}

int ApplicationProfileSwitcher::OnTimer(int64_t nowMs)
{
    if (!m_pending)
        return -1;
    if (nowMs < m_dueMs)
        return static_cast<int>(m_dueMs - nowMs);
    platform::FocusedApplication app = std::move(*m_pending);
    m_pending.reset();
    // Focused is updated even when the checks below apply nothing.
    m_focused = app;
    if (!IsOwn(app) && !m_target.CaptureRunning())
        Apply(app);
    return -1;
}

void ApplicationProfileSwitcher::Apply(const platform::FocusedApplication& app)
{
    const std::vector<std::string> identifiers = app.Identifiers();
    for (size_t family = 0; family < m_target.FamilyCount(); ++family) {
        int linked = m_target.LinkedProfile(family, identifiers);
        if (linked >= 0 && linked != m_target.CurrentProfile(family))
            m_target.SelectProfile(family, linked);
    }
}
