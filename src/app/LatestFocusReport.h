#pragma once

#include "platform/FocusWatcher.h"

#include <mutex>
#include <optional>

// The focus report the UI thread has yet to take. The watcher's thread puts reports in; one put
// while another waits replaces it, so the UI thread never works through a backlog: alt-tab
// during a profile write ends on the window it stops at, with one write.
class LatestFocusReport {
public:
    // True when nothing was waiting: the caller then has the UI thread Take.
    bool Put(const platform::FocusedApplication& app);
    // The latest report, once; nullopt when none waits.
    std::optional<platform::FocusedApplication> Take();

private:
    std::mutex m_mutex;
    std::optional<platform::FocusedApplication> m_app;
};
