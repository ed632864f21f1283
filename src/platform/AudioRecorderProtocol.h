#pragma once

// What the program and its audio recorder (qv742-audiorecord) say to each other on the message
// bus. Both sides use the registered "audio daemon" message; commands carry a code in wParam
// and a value in lParam, records are copy-data frames under a data id. The recorder listens on
// the endpoint named like its window class and holds a lock named like its mutex while it runs.

#include <cstdint>

namespace platform::audiorecorder {

// The recorder's bus endpoint (its window class "QV742-COREAudioRecord"; sockets have no
// title, so the class alone names it) and its lock (its mutex).
inline constexpr const char kEndpoint[] = "QV742-COREAudioRecord";
inline constexpr const char kLockName[] = "QV742-COREAudioRecord";
// The registered message both sides send.
inline constexpr const char kMessage[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";
// The program's own endpoint, where records and reports go.
inline constexpr const char kProgramEndpoint[] = "QV742-CORE";

// Commands to the recorder (wParam). Start is Hello, Reset, Start; stop is Stop, Release, Quit.
enum Command : uint64_t {
    kHello = 0,     // lParam: the program's process id (it stands for the main window)
    kStart = 1,     // capture and send records
    kStop = 2,      // stop capturing
    kReset = 3,     // forget what the analysis kept
    kRelease = 4,   // forget the program
    kQuit = 5,      // end the recorder
    kRedGain = 6,   // lParam: "R_light_slider" (percent)
    kGreenGain = 7, // lParam: "G_light_slider"
    kBlueGain = 8,  // lParam: "B_light_slider"
};

// The recorder's report to the program (wParam kState, lParam one of RecorderState).
inline constexpr uint64_t kState = 9;
enum RecorderState : int64_t {
    kCapturing = 0,     // connected to the sound server and recording its default output
    kNoSoundServer = 1, // no sound server answers; the recorder tries again now and then
    kIdle = 2,          // stopped by the program
};

// Record ids (dwData).
inline constexpr uint32_t kSamplesId = 1;
inline constexpr uint32_t kValuesId = 2;
inline constexpr uint32_t kStyleColourId = 10;

inline constexpr int kSampleCount = 500;
inline constexpr int kValueCount = 6;
// The value a full-scale magnitude gets.
inline constexpr int32_t kFullScale = 8192;

#pragma pack(push, 1)
// Data id 1: the spectrum of one block, 500 log-spaced bands from low to high, 0 to kFullScale.
struct SampleRecord {
    int32_t value[kSampleCount];
};
static_assert(sizeof(SampleRecord) == 2000);

// Data id 2: six values of one block.
struct ValuesRecord {
    int32_t red;      // 0-255: the style's red weighted by the low band's loudness
    int32_t green;    // 0-255: the style's green weighted by the middle band's loudness
    int32_t blue;     // 0-255: the style's blue weighted by the high band's loudness
    int32_t loudness; // 0-1000: the whole block's level
    int32_t peakBand; // 0-499: the loudest band (0 in silence)
    int32_t beat;     // 1 when the block's energy jumped well above the last second's mean
};
static_assert(sizeof(ValuesRecord) == 24);

// Data id 10: the selected style's colour, levels 0-9 (a green of 0 travels as 1).
struct StyleColourRecord {
    int32_t red;
    int32_t green;
    int32_t blue;
    uint8_t reserved[28]; // zero
};
static_assert(sizeof(StyleColourRecord) == 40);
#pragma pack(pop)

} // namespace platform::audiorecorder
