#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's udev rule: whether udev has it in one of the folders it reads rules from, and
// where the program folder keeps a copy to install.
class UdevRules {
public:
    static constexpr char kRuleFileName[] = "70-qv742-core.rules";

    // The folders udev reads rules from, those of the administrator first.
    static std::vector<std::string> Folders();
    // Looks in these folders instead (empty: udev's again); for tests.
    static void UseFolders(std::vector<std::string> folders);
    // True when one of the folders holds the rule file.
    static bool Installed();
    // The copy in the program folder ("udev/" + kRuleFileName); empty when it has none.
    static std::string ShippedRule(const std::string& programFolder);
};

} // namespace platform
