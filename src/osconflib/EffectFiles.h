#pragma once

#include <string>

namespace osconf {

// The files some effects need beside the sound server's own filters; an empty path is an
// effect that cannot be heard here.
struct EffectFiles {
    // The microphone's noise suppressor, a LADSPA plugin built with the library and kept beside it.
    std::string denoiser;
    // The folder of the head responses surround is rendered with (HeadResponses).
    std::string headResponses;

    static constexpr const char* kDenoiserFile = "qv742-denoiser.so";

    // Finds the plugin beside this library and writes the head responses of the system's HRTF
    // data set into the user's runtime folder.
    static EffectFiles Find();
};

} // namespace osconf
