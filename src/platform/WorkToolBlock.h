#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the program tells the tool window about itself: its version and the product families it
// serves. On the wire 1024 bytes, 256 little-endian 32-bit integers, zero where not set.
struct WorkToolBlock {
    struct Family {
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        int kind = 0; // DeviceKind
    };

    static constexpr size_t kSize = 1024;
    static constexpr size_t kMaxFamilies = 83;

    int version[4] = {}; // the program version's four parts
    std::vector<Family> families;

    // The wire bytes (kSize); families past kMaxFamilies are left out.
    std::string Pack() const;
    // Parses wire bytes; nullopt unless exactly kSize bytes with a family count that fits.
    static std::optional<WorkToolBlock> Unpack(const std::string& bytes);
};
