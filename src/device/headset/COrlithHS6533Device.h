#pragma once

// The USB headset on the HS6533 audio chip. Its page shows the headset's 13 lights, which the
// program streams to the headset in output reports, and its sound settings, which live in the
// audio driver and are reached through the audio library bridge: the equaliser with its presets
// and the user's named curves, microphone and monitor, voice changer, surround. Every change goes
// library first, then the headset state and the profile file.
//
// Index: page and profile · lighting and its output reports · sound flows (one per control).

#include "audio/AudioDriverBridge.h"
#include "device/COrlithProfileLightDevice.h"
#include "profile/CHs6533Profiledata.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CMagicControlUI;
class CSurroundControlUI;
class CVoice6533ControlUI;

class COrlithHS6533Device : public COrlithProfileLightDevice<CHs6533Profiledata> {
public:
    using Bands = CHs6533Profiledata::Bands;
    // Shows a message box: a text key ("message_text_5") or, with isKey false, the text itself.
    using MessageSink = std::function<void(const std::string& text, bool isKey)>;
    static const std::array<Bands, CHs6533Profiledata::kPresetCount> kEqPresets;

    COrlithHS6533Device();
    ~COrlithHS6533Device() override;
    const char* GetClass() const override { return "OrlithHS6533Device"; }
    void* GetInterface(std::string_view name) override;

    void SetMessageSink(MessageSink sink);

    // Binds the lights and the sound panels, starts the audio library, loads the profile and
    // shows it (no headset needed).
    void BindPageControls() override;
    // Loads the profile, reads the audio state, shows both and starts the lighting thread.
    void ReadAllFromDevice() override;
    void ReloadFromDevice() override;
    void LoadProfile() override;
    void RefreshPage() override;
    // The default profile's settings; the user's custom curves stay.
    void ResetToDefaults() override;
    int ApplyProfile(const std::string& profilePath) override;
    // Paints the picture's lights and sends the per-light colours to the headset when they
    // changed (or the headset came back).
    bool PaintLightPreview() override;
    void OnPageNotify(TNotifyUI& msg) override;

    // The headset is not synchronised by the hand-over: only its light output follows it.
    // Cleared, no report is sent; set again, the current frame is sent afresh.
    void FollowLightingHandover(bool on) override;

    // The sound flows, as the panels' notifications run them.
    void SelectEqualiser(int n);
    void SetBand(int band);
    void ApplyCustomCurve();
    // 1 saved, 0 the name is taken, -1 refused (empty name with no curve chosen, or no room).
    int SaveCustomCurve();
    // The chosen curve takes the name edit's text: 1 renamed, 0 the name is taken, -1 refused.
    int RenameCustomCurve();
    void DeleteCustomCurve();
    void ToggleMicrophone();
    void SetMicrophoneLevel();
    void ToggleMonitor();
    void SetMonitorLevel();
    void ToggleVoiceChanger();
    void SetVoiceType(int n);
    void ToggleSurround();
    void ToggleReverb();
    void SetEnvironment(int n);
    // Shows the headset state on the panels.
    void RefreshSoundPanels();

    const HeadsetSystemSettings& State() const { return m_state; }
    const HeadsetSurroundSettings& Surround() const { return m_surround; }
    const Bands& CurrentBands() const { return m_bands; }
    const std::vector<std::string>& CustomNames() const { return m_customNames; }
    AudioDriverBridge& Audio() { return m_audio; }

private:
    void SetProfileFile(const std::string& path);
    // The headset state from the profile: settings, current band levels and curve names.
    void TakeProfileState();
    void TakeAudioState();
    // The state into the profile and the profile file.
    void StoreState();
    // Sets the sliders and sends the curve to the library (equaliser on first).
    void SendCurve(const Bands& bands);
    Bands SliderBands() const;
    bool NameTaken(const std::string& name, int except) const;
    void ShowMessageKey(const char* key);
    void SendLightReports(const std::vector<uint32_t>& lights);
    void SetAudioAvailable(bool available);

    AudioDriverBridge m_audio;
    MessageSink m_messages;

    HeadsetSystemSettings m_state;
    HeadsetSurroundSettings m_surround;
    Bands m_bands {};
    std::vector<std::string> m_customNames;
    int m_micMute = 0;
    int m_monitorMute = 0;

    CVoice6533ControlUI* m_voice = nullptr;
    CMagicControlUI* m_magic = nullptr;
    CSurroundControlUI* m_surroundPanel = nullptr;

    bool m_lightOutput = true;
    std::vector<uint32_t> m_sentLights;
};
