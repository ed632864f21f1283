#pragma once

// The main window's handlers of audio lighting: the audio page of the lighting panel (audio
// mode, background and foreground colour, seven-colour flag), the recorder's colour gains, and
// the four colour styles of "AudioFile.json" with their editor. Each handler takes the selected
// device and stores a changed record in the order: device, profile, preview.

#include "profile/AudioLightingFile.h"
#include "toolkit/NotifyUI.h"

#include <functional>
#include <string>

class AudioCapture;
class CLightControlUI;
class COrlithUSBDevice;
struct AudioLightInfo;

class AudioLightCommands {
public:
    // Shows the editor with styles; true with the edited styles when it closed with "okbtn".
    using StyleEditor = std::function<bool(AudioStyleSet& styles)>;

    explicit AudioLightCommands(AudioCapture& capture) : m_capture(capture) {}

    // Start-up: the "Device" member of the user's file (made from the default file when it has
    // none), the styles from it, and the selected style's colour to the recorder.
    void Load(const std::string& userPath, const std::string& defaultPath);
    AudioStyleSet LoadAudioStyles() const { return m_styles; }
    void StoreAudioStyles(const AudioStyleSet& styles);
    // Writes the kept "Device" member into the user's file; 0 on success.
    int SaveAudioFile();
    // The profile reset: the default file over the user's, and its styles kept.
    void RestoreAudioFile();
    void SendAudioStyle() const;

    // A notification of an audio control; true when handled (also without a device).
    bool OnNotify(TNotifyUI& msg, COrlithUSBDevice* device);
    void SetStyleEditor(StyleEditor editor) { m_editor = std::move(editor); }
    // Opens the editor unless one is open; a confirmed set is sent, kept and saved.
    void OpenStyleEditor();

private:
    void Store(COrlithUSBDevice& device, const AudioLightInfo& record);
    void OnComponentEdit(COrlithUSBDevice& device, CLightControlUI& panel, int component);
    void OnColour(COrlithUSBDevice& device, uint32_t argb, bool clearsSevenColour);
    void OnGain(COrlithUSBDevice& device, TNotifyUI& msg, int component);

    AudioCapture& m_capture;
    AudioStyleSet m_styles;
    std::string m_device; // the "Device" member of "AudioFile.json" as JSON text
    std::string m_userPath, m_defaultPath;
    StyleEditor m_editor;
    bool m_editorOpen = false;
};
