/*
 * Builds FocusedApplication's list of names: app id, instance and executable in that order,
 * skipping empty ones and repeats. Equality compares appId, instance and pid only, ignoring title
 * and executable.
 */
#include "platform/FocusWatcher.h"

#include <algorithm>

namespace platform {

std::vector<std::string> FocusedApplication::Identifiers() const
{
    std::vector<std::string> names;
    for (const std::string* name : {&appId, &instance, &executable}) {
        if (!name->empty() && std::find(names.begin(), names.end(), *name) == names.end())
            names.push_back(*name);
    }
    return names;
}

bool FocusedApplication::operator==(const FocusedApplication& other) const
{
    return appId == other.appId && instance == other.instance && pid == other.pid;
}

} // namespace platform
