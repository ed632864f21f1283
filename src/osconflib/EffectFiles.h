#pragma once

#include <string>

namespace osconf {

// The files some effects need beside the sound server's own filters; an empty path is an
// effect that cannot be heard here.
struct EffectFiles {
    // The microphone's filters (noise suppressor, pitch shifter), a LADSPA plugin file built with
    // the library and kept beside it.
    std::string filters;
    // The folder of the head responses surround is rendered with (HeadResponses).
    std::string headResponses;

    static constexpr const char* kFiltersFile = "qv742-filters.so";

    // Finds the plugin file beside this library and writes the head responses of the system's HRTF
    // data set into the user's runtime folder.
    static EffectFiles Find();
};

} // namespace osconf
