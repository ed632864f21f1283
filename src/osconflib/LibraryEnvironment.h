#pragma once

#include "osconflib/OsConfLibrary.h"

namespace osconf {

// The library's options as the process environment gives them:
// - the store is "HD/osConfLib.json" in the user's data folder ($XDG_DATA_HOME/QV742-CORE);
// - QV742_OSCONF_ALSA_DEVICE names the ALSA device to drive ("pulse", "hw:1"), whatever is
//   plugged in;
// - otherwise a program that runs a simulated headset (QV742_SIM lists "headset") is served by
//   the store alone, so a real card is never touched on its behalf, and its effects are heard
//   through the sound server's stand-in nodes "qv742-headset-output" and
//   "qv742-headset-microphone" where they exist;
// - otherwise the headset's USB card in /proc/asound is driven as "hw:N", and without one the
//   store serves alone; the effects are heard through the server's nodes of that card.
class LibraryEnvironment {
public:
    static LibraryOptions Options();
    // True when the comma-separated list names "headset".
    static bool ListsHeadset(const char* simulated);

private:
    // The headset's card number in /proc/asound, or -1.
    static int FindHeadsetCard();
};

} // namespace osconf
