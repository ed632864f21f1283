#pragma once

#include "osconflib/EffectHost.h"
#include "osconflib/HeadsetNodes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace osconf {

// The effects in PipeWire: a filter-chain module loaded into this process's own connection to
// the server, while the headset's output is there. Its sink takes the streams that would go to
// the headset; its output goes to the headset. Loaded in-process, the chain goes when the
// process goes (exit or crash), and the session manager moves its streams back to the
// headset. Controls change live through the sink's parameters. The connection runs on the
// process's one PipeWire thread; the calls here take its lock.
class PipeWireEffects : public EffectHost {
public:
    // Connects to the user's PipeWire; null when there is none.
    static std::unique_ptr<PipeWireEffects> Connect(const HeadsetNodes& headset);
    ~PipeWireEffects() override;
    PipeWireEffects(const PipeWireEffects&) = delete;
    PipeWireEffects& operator=(const PipeWireEffects&) = delete;

    void Apply(const EffectSettings& settings) override;
    int32_t UnavailableEffects() const override;

    struct Connection;

private:
    explicit PipeWireEffects(const HeadsetNodes& headset);
    bool Start();

    std::unique_ptr<Connection> m_connection;
};

} // namespace osconf
