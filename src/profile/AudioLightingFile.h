#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>

// The four colour styles of audio lighting; one is selected and its colour goes to the recorder.
struct AudioStyleSet {
    static constexpr int kStyles = 4;
    static constexpr int kMaxLevel = 9;
    uint8_t selected = 0;                                // 0-3
    std::array<std::string, kStyles> names;              // UTF-8
    std::array<std::array<uint8_t, 3>, kStyles> colours{}; // red, green, blue levels 0-9, style 0 first
};

// The audio-lighting file "AudioFile.json" of the user data folder: a JSON object whose
// "Device" member holds the audio-lighting settings, the styles under "AudioLightInfo".
class AudioLightingFile {
public:
    // True for an object with a non-null "Device".
    static bool IsAudioDocument(const Json::Value& document);
    // The user's file; one that is missing or unusable (kept aside first) is replaced by a copy
    // of the default file. Null when neither gives a usable document.
    static Json::Value ReadOrCopyDefault(const std::string& userPath, const std::string& defaultPath);

    // The styles of a "Device" member; a missing or damaged "AudioLightInfo" reads as style 0,
    // empty names and black, a damaged field as its default, a level out of range clamped.
    static AudioStyleSet ReadStyles(const Json::Value& device);
    // Puts the styles into device as its "AudioLightInfo"; other members stay.
    static void WriteStyles(Json::Value& device, const AudioStyleSet& styles);
    // Replaces the "Device" member of the user's file and writes it back; other members stay.
    // A file that cannot be used is kept aside first. 0 on success, -1 on failure.
    static int SaveDevice(const std::string& userPath, const Json::Value& device);
    // Writes the default file over the user's file; its "Device" member (null when the default
    // file is unusable, in which case nothing is written).
    static Json::Value Restore(const std::string& userPath, const std::string& defaultPath);
};
