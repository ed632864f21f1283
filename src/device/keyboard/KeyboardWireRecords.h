#pragma once

#include "profile/CKeyboardProfiledata.h"
#include "profile/ProfileRecords.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// The keyboard's records as they travel on the command channel. Its information block and key
// block have the mouse's shape (see MouseWireRecords.h).
static_assert(std::endian::native == std::endian::little, "wire records are laid out for a little-endian host");

// What the settings record exchanges with the profile: lighting and system settings.
struct KeyboardHostSettings {
    LightInfo light;
    KeyboardSystemSettings system;
};

#pragma pack(push, 1)

// The 45-byte settings record of one device profile, at offset profile x 25 of the profile
// region (read with 0x05, written with 0x06). Records overlap at that stride, so only profile 0
// is ever used.
struct KeyboardSettingsRecord {
    static constexpr int kRecordStride = 25;
    static constexpr int kMaxSpeed = 4;
    // The device runs no effect of its own in the host-driven modes: it shows the stream.
    static constexpr uint8_t kHostDrivenValue = 254;
    static constexpr int kHostModeFirst = 29;
    static constexpr int kHostModeLast = 30;
    // The keys show the custom colour pages.
    static constexpr int kCustomColourMode = 20;

    uint8_t profile = 0;      // 0: profile number; on write the caller's value
    uint8_t lightMode = 0;    // 1: lighting mode as the device's value; 254 = host-driven
    uint8_t brightness = 0;   // 2: lighting brightness 0-4
    uint8_t speedInverse = 0; // 3: 4 - lighting speed
    uint8_t direction = 0;    // 4: lighting direction
    uint8_t multiColor = 0;   // 5: multicolour flag
    uint8_t red = 0;          // 6: lighting red
    uint8_t green = 0;        // 7: lighting green
    uint8_t blue = 0;         // 8: lighting blue
    uint8_t zero9[7] {};      // 9-15: 0
    uint8_t zero16 = 0;       // 16: 0 (cleared in the copy after every read)
    uint8_t noticeBits = 0;   // 17: bits 4-7 of the last change notice 0x11xx
    uint8_t zzccMode = 0;     // 18: the lighting sub-mode ("ZZCCLedMode")
    uint8_t wFlag = 0;        // 19: "wflag_option"
    uint8_t sixKeyFlag = 0;   // 20: "6flag_option"
    uint8_t winLockFlag = 0;  // 21: "winlockflag_option"
    uint8_t reportRate = 0;   // 22: report rate code 0-3
    uint8_t zero23[2] {};     // 23-24: 0
    uint8_t customGroup = 0;  // 25: the custom colour page shown ("CustomGroup")
    uint8_t zero26[19] {};    // 26-44: 0

    static bool IsHostDrivenMode(int mode) { return mode >= kHostModeFirst && mode <= kHostModeLast; }
    // The record of the host settings: byte 0 takes value, the mode goes as its value in
    // modeValues (as it is when the list has no such position), a host-driven mode as 254.
    static KeyboardSettingsRecord FromHost(const KeyboardHostSettings& host, uint8_t value,
                                           const std::vector<int>& modeValues);
    // Takes lighting and flags into host: the mode as its position in modeValues (as it is when
    // not found; 254 keeps the host's mode), speed turned round, the sub-mode and page, W, six-key
    // and Win flags. Report rate and repeat settings stay as host has them.
    void ApplyToHost(KeyboardHostSettings& host, const std::vector<int>& modeValues) const;

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

// The power status (command 0x1A, 6 bytes at offset 0); byte 3 is replaced by the connection
// before the power tile sees it.
struct KeyboardPowerStatus {
    uint8_t battery = 0;    // 0: battery level, percent
    uint8_t charge = 0;     // 1: charge state
    uint8_t byte2 = 0;      // 2: not interpreted
    uint8_t connection = 0; // 3: 1 = through the receiver, 0 = wired (set by the host)
    uint8_t noticeByte = 0; // 4: passed with message 3329
    uint8_t byte5 = 0;      // 5: not interpreted
};

#pragma pack(pop)

static_assert(sizeof(KeyboardSettingsRecord) == 45);
static_assert(offsetof(KeyboardSettingsRecord, zero16) == 16);
static_assert(offsetof(KeyboardSettingsRecord, reportRate) == 22);
static_assert(offsetof(KeyboardSettingsRecord, customGroup) == 25);
static_assert(sizeof(KeyboardPowerStatus) == 6);
