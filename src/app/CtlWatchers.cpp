/*
 * Keeps the bus endpoints of watching control processes, at most kMaxWatchers of them, and sends
 * each published event to all of them as one line of JSON; an endpoint whose send fails is dropped
 * during that same publish.
 */
#include "app/CtlWatchers.h"

#include "platform/BusFrame.h"
#include "platform/CtlFrames.h"
#include "platform/MessageBus.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>

bool CtlWatchers::Add(const std::string& endpoint)
{
    // An endpoint that already watches counts as added, so a repeated watch neither doubles it nor
    // takes a slot.
    if (std::find(m_endpoints.begin(), m_endpoints.end(), endpoint) != m_endpoints.end())
        return true;
    if (m_endpoints.size() >= kMaxWatchers)
        return false;
    m_endpoints.push_back(endpoint);
    return true;
}

void CtlWatchers::Publish(const Json::Value& event)
{
    if (m_endpoints.empty())
        return;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    platform::BusFrame frame;
    frame.message = platform::kCtlEventMessage;
    frame.hasData = true;
    frame.data = Json::writeString(builder, event);
    // Each failed Send marks its endpoint for removal, so a watcher that stopped listening is
    // never tried again.
    m_endpoints.erase(std::remove_if(m_endpoints.begin(), m_endpoints.end(),
                                     [&](const std::string& endpoint) { return !m_bus.Send(endpoint, frame); }),
                      m_endpoints.end());
}
