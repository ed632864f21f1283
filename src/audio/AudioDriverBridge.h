#pragma once

// The bridge to the audio chip's configuration library: loading and binding it, choosing the
// playback and capture devices, and PropertyControl, through which every sound setting is read
// and written by name. Used on the user-interface thread only.

#include "audio/OsConfLibApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DynamicLibrary;
}

// A device record as the library filled it, with three tokens of its feature list.
struct AudioDeviceRecord {
    OsConfDeviceRecord words {};
    int32_t feature0 = 0; // bit 0x20000: the voice changer is available
    int32_t feature4 = 0;
    int32_t feature6 = 0;
};

// The index a property takes: none, one 32-bit integer, or a record of three.
struct PropertyIndex {
    std::array<int32_t, 3> words {};
    size_t count = 0;

    static PropertyIndex None() { return {}; }
    static PropertyIndex Value(int32_t value) { return {{value, 0, 0}, 1}; }
    // The surround effect's index record {4, -1, 0}.
    static PropertyIndex SurroundRecord() { return {{4, -1, 0}, 3}; }
};

// What ReadAudioState found; a field is set only when its read succeeded.
struct AudioStateReadout {
    bool micMuteRead = false;
    int micMute = 0;
    bool micLevelRead = false;
    int micLevel = 0; // 0..100
    bool monitorMuteRead = false;
    int monitorMute = 0;
    bool monitorLevelRead = false;
    int monitorLevel = 0;
    bool magicEnableRead = false;
    int magicEnable = 0;
    bool magicTypeRead = false;
    int magicType = 0; // 1..4
};

class AudioDriverBridge {
public:
    enum class Target { Playback, Capture };
    // Beside the program: the folder "SDK" holds the library.
    static constexpr const char* kLibraryFile = "SDK/libosConfLib.so";
    static constexpr size_t kBufferBytes = OSCONF_VALUE_BUFFER_BYTES;
    static constexpr size_t kFeatureBufferBytes = 2048;
    static constexpr int kVoiceChangerFeature = 0x20000;
    // Feature bits of the sound effects, as "GetSupportFeature" and "GetUnavailableFeature" give them.
    static constexpr int32_t kEqualiserFeature = 0x1;
    static constexpr int32_t kSurroundFeature = 0x2;
    static constexpr int32_t kReverbFeature = 0x4;
    static constexpr int32_t kNoiseCancellingFeature = 0x8;
    using MessageSink = std::function<void(const std::string& text)>;
    // Hands back the functions to use in place of loading a file; false: no library.
    using LibrarySource = std::function<bool(AudioLibraryFunctions& functions)>;

    AudioDriverBridge();
    ~AudioDriverBridge();
    AudioDriverBridge(const AudioDriverBridge&) = delete;
    AudioDriverBridge& operator=(const AudioDriverBridge&) = delete;

    // Every bridge made from now on takes its functions from source instead of the library file
    // (tests); an empty source restores the file.
    static void SetLibrarySource(LibrarySource source);
    // Where the message boxes of the bridge go ("ConfLibInit called failed!" and the like).
    void SetMessageSink(MessageSink sink) { m_messages = std::move(sink); }

    // Loads and binds the library from the program folder; 1 when loaded (even with an export
    // missing), else 0.
    int LoadAudioLibrary();
    // Load, init, device list, selection, defaults. The library stays loaded for good.
    void InitAudioLibrary();
    void SelectAudioDevices();
    void EnsureAudioDefaults();
    AudioStateReadout ReadAudioState();

    // The library is loaded and has at least one playback device.
    bool IsAvailable() const { return m_loaded && m_devicesSelected; }
    bool IsLoaded() const { return m_loaded; }
    const AudioDeviceRecord& Playback() const { return m_playback; }
    const AudioDeviceRecord& Capture() const { return m_capture; }
    // The feature bits of the effects the library cannot make heard here (no sound server that
    // runs them, a plugin missing); 0 when all can, or the library does not say.
    int32_t UnavailableEffects() const { return m_unavailableEffects; }
    // A loader's reason when the library could not be loaded.
    const std::string& LoadError() const { return m_loadError; }

    // The two directions of PropertyControl; true when the library answered 0.
    bool GetProperty(Target target, const char* name, const PropertyIndex& index, std::string& text);
    bool GetInt(Target target, const char* name, const PropertyIndex& index, int& value);
    bool GetFloat(Target target, const char* name, const PropertyIndex& index, double& value);
    bool SetInt(Target target, const char* name, int32_t value, const PropertyIndex& index = PropertyIndex::None());
    bool SetFloat(Target target, const char* name, float value, const PropertyIndex& index = PropertyIndex::None());

private:
    bool Control(Target target, const char* name, const PropertyIndex* index, int direction, size_t valueBytes);
    // Reads name; only when that fails writes 0 with writeIndex.
    void EnsureDefault(Target target, const char* name, const PropertyIndex& readIndex, const PropertyIndex& writeIndex);
    void ReadFeatures(AudioDeviceRecord& record);
    void Message(const char* text);
    const AudioDeviceRecord& RecordOf(Target target) const;

    std::unique_ptr<platform::DynamicLibrary> m_library;
    AudioLibraryFunctions m_functions;
    bool m_loaded = false;
    bool m_devicesSelected = false;
    std::string m_loadError;
    int32_t m_unavailableEffects = 0;
    AudioDeviceRecord m_playback;
    AudioDeviceRecord m_capture;
    std::vector<uint8_t> m_value;
    std::vector<uint8_t> m_index;
    MessageSink m_messages;
};
