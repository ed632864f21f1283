#pragma once

#include "platform/FocusWatcher.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the switcher acts on: the families' profile lists and the program's state.
class IProfileSwitchTarget {
public:
    virtual ~IProfileSwitchTarget() = default;
    virtual size_t FamilyCount() = 0;
    // The profile of family linked to one of identifiers (or its default profile); -1 for none.
    virtual int LinkedProfile(size_t family, const std::vector<std::string>& identifiers) = 0;
    virtual int CurrentProfile(size_t family) = 0;
    // Selects the profile as the user's choice in the profile combo does.
    virtual void SelectProfile(size_t family, int index) = 0;
    // True while a macro recording or another input capture runs.
    virtual bool CaptureRunning() = 0;
};

// Selects each family's profile linked to the application that has the focus. A focus change
// settles for kSettleMs first, so that alt-tab through several windows writes only the profile
// of the window it ends on (and nothing when that one's profile is already selected). The
// program's own windows and a running capture leave the profiles as they are. Time comes from
// the caller; the caller runs OnTimer when the returned delay has passed.
class ApplicationProfileSwitcher {
public:
    static constexpr int kSettleMs = 60;

    // ownPid and ownIds: the program's process and the identifiers of its windows.
    ApplicationProfileSwitcher(IProfileSwitchTarget& target, int ownPid, std::vector<std::string> ownIds);

    // A focus change at nowMs; the delay until OnTimer is due, -1 when nothing is pending.
    int OnFocus(const platform::FocusedApplication& app, int64_t nowMs);
    // Applies a change that has settled; the delay until the next is due, -1 when none.
    int OnTimer(int64_t nowMs);
    // The application that has the focus, as last reported.
    const platform::FocusedApplication& Focused() const { return m_focused; }
    // True for the program's own windows: they never switch a profile and are never offered.
    bool IsOwn(const platform::FocusedApplication& app) const;

private:
    void Apply(const platform::FocusedApplication& app);

    IProfileSwitchTarget& m_target;
    int m_ownPid;
    std::vector<std::string> m_ownIds;
    platform::FocusedApplication m_focused;
    std::optional<platform::FocusedApplication> m_pending;
    int64_t m_dueMs = 0;
};
