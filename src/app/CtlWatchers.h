#pragma once

#include <string>
#include <vector>

namespace Json {
class Value;
}
namespace platform {
class MessageBus;
}

// The qv742-ctl processes that watch the program ("qv742-ctl watch"): each gets every event as
// one line of JSON in a frame of platform::kCtlEventMessage at its bus endpoint, until it stops listening.
class CtlWatchers {
public:
    static constexpr size_t kMaxWatchers = 16;

    explicit CtlWatchers(platform::MessageBus& bus) : m_bus(bus) {}

    // False when kMaxWatchers watch already.
    bool Add(const std::string& endpoint);
    // Sends the event to every watcher; one that no longer listens is forgotten.
    void Publish(const Json::Value& event);
    size_t Count() const { return m_endpoints.size(); }

private:
    platform::MessageBus& m_bus;
    std::vector<std::string> m_endpoints;
};
