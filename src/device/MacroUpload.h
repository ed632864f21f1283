#pragma once

#include "profile/ProfileRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The macro container a mouse or keyboard receives with command 0x15: the macros of a device
// folder in upload order, checked against the device's limits before anything is sent.
struct MacroUpload {
    static constexpr int kMaxMacroEvents = 60;

    // 0 with the container filled; a macro of more than 60 events: its event count; a container
    // past capacity bytes: the number of events to remove. A number without a macro file still
    // takes its place, so the upload order stays the one the key block refers to.
    static int Build(const std::string& folder, const std::vector<int>& macroNumbers, size_t capacity,
                     std::vector<uint8_t>& container);
    // The number of macros in the folder's index.
    static int MacroCount(const std::string& folder);
    // Keys that play a macro numbered macroCount or above (one the index no longer has) go back
    // to their default function; true when a key changed.
    static bool ResetKeysPastMacroCount(std::vector<KeyAssignment>& keys, int macroCount);
};
