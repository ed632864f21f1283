/*
 * Picks the advice for a refused product in a fixed order. A node tagged for a seat this session
 * is not active on comes first. An installed rule that has not reached the node comes next.
 * Otherwise the rule is missing: when the program's folder holds a copy, the command copies it
 * into the udev rules folder, then reloads and re-triggers the hidraw nodes; when no copy is
 * found, the advice is to install the package.
 */
#include "app/DeviceAccessAdvice.h"

#include "platform/UdevRules.h"

namespace {

constexpr char kReloadAndApply[] =
    "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw --action=change";
constexpr char kPackageCommand[] = "sudo apt install qv742-core";

// Single quotes keep a folder name with spaces or signs one word; a quote inside ends them.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // Each single quote becomes '\'' (close, an escaped quote, reopen), so a folder such as it's
    // yields 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

DeviceAccessAdvice DeviceAccessAdvice::For(HidSeatAccess seat, const std::string& programFolder)
{
    DeviceAccessAdvice advice;
    if (seat == HidSeatAccess::Tagged) {
        advice.problem = AccessProblem::NotActiveSeat;
        advice.id = "not-active-seat";
        advice.textKey = "device_noaccess_seat";
        return advice;
    }
    // The rule is on disk but access is still refused, so the command only re-triggers the hidraw
    // nodes and does not reload the rules.
    if (platform::UdevRules::Installed()) {
        advice.problem = AccessProblem::RuleNotApplied;
        advice.id = "rule-not-applied";
        advice.textKey = "device_noaccess_rule_old";
        advice.command = "sudo udevadm trigger --subsystem-match=hidraw --action=change";
        return advice;
    }
    advice.problem = AccessProblem::RuleMissing;
    advice.id = "rule-missing";
    const std::string shipped = platform::UdevRules::ShippedRule(programFolder);
    if (shipped.empty()) {
        advice.textKey = "device_noaccess_rule_package";
        advice.command = kPackageCommand;
        return advice;
    }
    advice.textKey = "device_noaccess_rule_missing";
    advice.command = "sudo install -m 0644 " + ShellQuoted(shipped) + " /etc/udev/rules.d/ && " + kReloadAndApply;
    return advice;
}
