#pragma once

#include <array>
#include <string>
#include <vector>

namespace osconf {

// The head-related impulse responses of a measured head: for each loudspeaker of a 7.1 set-up
// around the listener, what reaches the left and the right ear. Read from an OpenAL Soft HRTF
// data set ("MinPHR02": minimum-phase responses with each ear's delay), written as one stereo
// 32-bit float WAV file per loudspeaker (left ear, right ear) for the filter-chain's convolver.
class HeadResponses {
public:
    // OpenAL Soft's default head (Debian's libopenal-data), at the sound server's rate.
    static constexpr const char* kDefaultSet = "/usr/share/openal/hrtf/default-48000.mhr";
    static constexpr int kSampleRate = 48000;

    struct Speaker {
        const char* position; // the channel's name in the sound server
        int azimuth;          // degrees clockwise from straight ahead
    };
    // The 7.1 loudspeakers in the order of the sink's channels; the LFE plays from the centre.
    static constexpr std::array<Speaker, 8> kSpeakers = {{{"FL", 330},
                                                          {"FR", 30},
                                                          {"FC", 0},
                                                          {"LFE", 0},
                                                          {"RL", 210},
                                                          {"RR", 150},
                                                          {"SL", 270},
                                                          {"SR", 90}}};

    // Reads the data set at path; false when it is missing or not one this reads.
    bool Load(const std::string& path);
    // Writes "<position>.wav" for every loudspeaker into folder (made when missing); false on
    // failure.
    bool Write(const std::string& folder) const;

private:
    // One ear's response to a sound from azimuth degrees on the horizontal plane, its delay
    // put in front as silence.
    std::vector<float> Ear(int azimuth, bool left) const;
    bool Parse(const std::string& bytes);

    int m_taps = 0;
    // The horizontal plane's responses and delays of the left ear, one every 360/count degrees
    // clockwise; the right ear hears the mirror image.
    std::vector<std::vector<float>> m_horizontal;
    std::vector<int> m_delays;
};

} // namespace osconf
