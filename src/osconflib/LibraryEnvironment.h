#pragma once

#include "osconflib/OsConfLibrary.h"

namespace osconf {

// The library's options as the process environment gives them:
// - the store is "HD/osConfLib.json" in the user's data folder ($XDG_DATA_HOME/QV742-CORE);
// - QV742_OSCONF_ALSA_DEVICE names the ALSA device to drive ("pulse", "hw:1"), whatever is
//   plugged in;
// - otherwise a program that runs a simulated headset (QV742_SIM lists "headset") is served by
//   the store alone, so a real card is never touched on its behalf;
// - otherwise the headset's USB card in /proc/asound is driven as "hw:N", and without one the
//   store serves alone.
class LibraryEnvironment {
public:
    static LibraryOptions Options();
    // True when the comma-separated list names "headset".
    static bool ListsHeadset(const char* simulated);
};

} // namespace osconf
