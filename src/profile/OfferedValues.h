#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a product offers for the numbers of its profile's device node, and the one repair every
// family's profile gets (CBasicProfiledata::HoldToOffer): a member that holds something the
// product does not offer (a number out of range, a fraction, a text, 2^64 - 1) takes the default
// profile's member at the same place when the product offers that, else the rule's fallback when
// the product offers that; with neither it stays as it is. A missing or null member is no repair:
// the profile's getters read it as their default.
class OfferedValues {
public:
    // Whether the product offers an integer.
    using Test = std::function<bool(int64_t value)>;

    // The member at path (keys under the device node; "*" stands for every element of an array)
    // holds an integer that offers accepts.
    void Add(std::vector<std::string> path, Test offers, int64_t fallback);
    // The same for the integers low..high; the fallback is low.
    void Range(std::vector<std::string> path, int64_t low, int64_t high);

    // True when every member the rules name is missing, null or offered.
    bool Holds(const Json::Value& node) const;
    // Repairs node as the class says, taking replacements from defaults (the default profile's
    // device node); the number of members replaced.
    int Repair(Json::Value& node, const Json::Value& defaults) const;

    size_t RuleCount() const { return m_rules.size(); }

private:
    struct Rule {
        std::vector<std::string> path;
        Test offers;
        int64_t fallback = 0;
    };

    static bool IsOffered(const Rule& rule, const Json::Value& value);

    std::vector<Rule> m_rules;
};
