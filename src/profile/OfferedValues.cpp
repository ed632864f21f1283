#include "profile/OfferedValues.h"

#include <utility>

namespace {

// Calls visit(member, defaultMember) for every member path reaches in node, with the default
// profile's member at the same place (null when it has none). Node is const for a look only.
template <typename Node, typename Visit>
void Walk(const std::vector<std::string>& path, size_t depth, Node& node, const Json::Value& defaults, Visit&& visit)
{
    if (depth == path.size()) {
        visit(node, defaults);
        return;
    }
    const std::string& key = path[depth];
    if (key == "*") {
        if (!node.isArray())
            return;
        for (Json::ArrayIndex i = 0; i < node.size(); ++i) {
            const Json::Value& fallback = defaults.isArray() && i < defaults.size() ? defaults[i] : Json::Value::nullSingleton();
            Walk(path, depth + 1, node[i], fallback, visit);
        }
        return;
    }
    if (!node.isObject() || !node.isMember(key))
        return;
    const Json::Value* fallback = defaults.isObject() ? defaults.find(key.data(), key.data() + key.size()) : nullptr;
    Walk(path, depth + 1, node[key], fallback ? *fallback : Json::Value::nullSingleton(), visit);
}

} // namespace

void OfferedValues::Add(std::vector<std::string> path, Test offers, int64_t fallback)
{
    m_rules.push_back({std::move(path), std::move(offers), fallback});
}

void OfferedValues::Range(std::vector<std::string> path, int64_t low, int64_t high)
{
    Add(std::move(path), [low, high](int64_t value) { return value >= low && value <= high; }, low);
}

bool OfferedValues::IsOffered(const Rule& rule, const Json::Value& value)
{
    if (value.isNull())
        return true; // missing: the getters read their default
    if (value.isBool())
        return rule.offers(value.asBool() ? 1 : 0);
    // isInt64 also holds for a fraction-free double within range; 2^64 - 1, 2.5 and texts fail.
    return value.isInt64() && rule.offers(value.asInt64());
}

bool OfferedValues::Holds(const Json::Value& node) const
{
    bool holds = true;
    for (const Rule& rule : m_rules) {
        Walk(rule.path, 0, node, Json::Value::nullSingleton(), [&](const Json::Value& member, const Json::Value&) {
            holds = holds && IsOffered(rule, member);
        });
    }
    return holds;
}

int OfferedValues::Repair(Json::Value& node, const Json::Value& defaults) const
{
    int repaired = 0;
    for (const Rule& rule : m_rules) {
        Walk(rule.path, 0, node, defaults, [&](Json::Value& member, const Json::Value& fallback) {
            if (IsOffered(rule, member))
                return;
            if (!fallback.isNull() && IsOffered(rule, fallback)) {
                member = fallback;
            } else if (rule.offers(rule.fallback)) {
                member = static_cast<Json::Int64>(rule.fallback);
            } else {
                return; // nothing the product offers is known for this place
            }
            ++repaired;
        });
    }
    return repaired;
}
