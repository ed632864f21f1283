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
    if (app.pid != 0 && app.pid == m_ownPid)
        return true;
    return std::any_of(m_ownIds.begin(), m_ownIds.end(),
                       [&](const std::string& own) { return NameRules::EqualIgnoringCase(own, app.appId); });
}

void ApplicationProfileSwitcher::OnFocus(const platform::FocusedApplication& app)
{
    // A repeated report of the window that has the focus is no change: a profile the user
    // chose meanwhile stays.
    if (app == m_focused)
        return;
    m_focused = app;
    if (!IsOwn(app) && !m_target.CaptureRunning())
        Apply(app);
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
