#pragma once

// What keeps the user from opening a served product, and what to do about it: the udev rule is
// not installed, it is installed but the node was made before it, or the node is the seat's and
// this session is not the seat's active one (a remote or second session).

#include "hid/HidBackend.h"

#include <string>

enum class AccessProblem { RuleMissing, RuleNotApplied, NotActiveSeat };

struct DeviceAccessAdvice {
    AccessProblem problem = AccessProblem::RuleMissing;
    std::string id;      // "rule-missing", "rule-not-applied" or "not-active-seat"
    std::string textKey; // the language key of what happened and what to do
    std::string command; // the command to type; empty when there is none

    bool operator==(const DeviceAccessAdvice& other) const
    {
        return problem == other.problem && textKey == other.textKey && command == other.command;
    }

    // seat: what the system says of the refused node; the rule folders and programFolder (its
    // copy of the rule) say the rest.
    static DeviceAccessAdvice For(HidSeatAccess seat, const std::string& programFolder);
};
