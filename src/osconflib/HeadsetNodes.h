#pragma once

#include <string>
#include <string_view>

namespace osconf {

// How the sound server's nodes of the headset are recognised: by node name (a stand-in sink
// and source), or as the nodes of the headset's ALSA card.
struct HeadsetNodes {
    std::string sinkName;
    std::string sourceName;
    int card = -1;

    // The stand-ins a simulated headset is heard through.
    static constexpr const char* kSimulatedSink = "qv742-headset-output";
    static constexpr const char* kSimulatedSource = "qv742-headset-microphone";

    // True when a node of that name, class and ALSA card ("" when it has none) is the headset's
    // output.
    bool IsSink(std::string_view name, std::string_view mediaClass, std::string_view alsaCard) const
    {
        return mediaClass == "Audio/Sink" && Names(name, sinkName, alsaCard);
    }
    // The same for the headset's microphone (a stand-in may be a virtual source).
    bool IsSource(std::string_view name, std::string_view mediaClass, std::string_view alsaCard) const
    {
        return (mediaClass == "Audio/Source" || mediaClass == "Audio/Source/Virtual") &&
               Names(name, sourceName, alsaCard);
    }

private:
    bool Names(std::string_view name, std::string_view wanted, std::string_view alsaCard) const
    {
        if (!wanted.empty() && name == wanted)
            return true;
        return card >= 0 && alsaCard == std::to_string(card);
    }
};

} // namespace osconf
