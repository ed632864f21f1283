#pragma once

// The keyboard, wired or through its 2.4 GHz receiver: one object serves both paths. It is the
// keyboard's settings page and owns the keyboard's profile object, command set and the stream
// of its host-driven lighting. No served keyboard reports a product id yet, so the page exists
// before any keyboard can arrive.
//
// Index: device operations (COrlithKeyboardDevice.cpp: connect, re-read, notices, profile
// files, host-driven lighting) · page (COrlithKeyboardPage.cpp: the page's controls, per-key
// colours, RefreshPage).

#include "device/COrlithKeyTableDevice.h"
#include "device/keyboard/KeyboardCommandSet.h"
#include "device/keyboard/KeyboardLightStream.h"
#include "profile/CKeyboardProfiledata.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class COrlithKeyboardDevice : public COrlithKeyTableDevice<CKeyboardProfiledata, KeyboardCommandSet> {
public:
    // Opens the colour dialog: the colour to edit in, the chosen colour out; false cancelled.
    using ColourDialog = std::function<bool(uint32_t& argb)>;

    COrlithKeyboardDevice();
    // Stops the readers and the stream before the command set and profile they call go away.
    ~COrlithKeyboardDevice() override;
    const char* GetClass() const override { return "OrlithKeyboardDevice"; }
    void* GetInterface(std::string_view name) override;

    void ReadAllFromDevice() override;
    void ReloadFromDevice() override;
    void ReadPowerStatus() override;
    void LoadProfile() override;
    void RefreshPage() override;
    void ResetToDefaults() override;
    int ApplyProfile(const std::string& profilePath) override;
    int MacroMemoryUnits() const override { return m_commands.InfoBlock().macroUnits; }
    void SetLightSettings(const LightInfo& settings) override;
    // In the custom colour mode the keyboard also sends code 0 when its colours changed.
    bool IsResyncNotice(int code) const override;
    // The audio-light record also goes into the profile ("AudioLightInfo").
    void SetAudioLightColour(const AudioLightInfo& record) override;
    void LoadLightState() override;
    // While another program holds the lights the keyboard is not streamed; taking them back
    // hands them to the host again (command 0x1C) in a host-driven mode.
    void SetHostLightingControl(bool on) override;
    // On the lighting tab a key click paints the key with the paint colour.
    void SelectKey(int index) override;
    // The macro editor takes the page's whole width: the picture steps aside while it shows.
    void ShowFunctionPanel(int type) override;
    void OnDeviceNotice(int code, const uint8_t* report, size_t length) override;
    void OnPageNotify(TNotifyUI& msg) override;
    // Paints the picture (unless the window is hidden) and, in a host-driven mode over the
    // cable, hands the lights to the stream. True when a light changed.
    bool PaintLightPreview() override;
    // A host-driven mode over the cable keeps the lights and the stream running while hidden.
    bool RunsWhileHidden() const override;
    // The notice names no key: the keys take turns, going down and up, so that the reactive,
    // ripple and splash effects answer a press on the keyboard.
    void OnKeyPressNotice() override;

    // The colour painted on keys: 0x00RRGGBB.
    void SetPaintColour(uint32_t rgb) { m_paintColour = rgb & 0xFFFFFF; }
    uint32_t PaintColour() const { return m_paintColour; }
    // Paints keys of the current custom page, shows custom colours (mode 20), stores the
    // profile and writes the page to the keyboard.
    void PaintKeys(const std::vector<int>& keys);
    // The colours of the current custom page, one per light (PackLight values).
    std::vector<uint32_t> CustomColourLights();

    KeyboardLightStream& Stream() { return m_stream; }
    void SetColourDialog(ColourDialog dialog) { m_colourDialog = std::move(dialog); }

protected:
    std::unique_ptr<LightEngine> CreateLightEngine(int lightCount) override;

private:
    void StartLighting();
    void SetProfileFile(const std::string& path);
    void ReadProfileSections();
    bool HostDrivenOverCable() const;
    // Hands the lights to the stream when they changed since the last frame (or a still frame
    // once a second); true when handed.
    bool StreamCurrentLights();

    // Page handlers (COrlithKeyboardPage.cpp).
    void OnSystemValue(KeyboardSystemSettings::Field field, int value, bool writeDevice);
    void OnPaintColourButton(bool off);
    void OnSelectionEnd();
    // The page combo chose another custom colour page: it becomes the profile's and the
    // keyboard's, and the keys show it.
    void OnCustomGroupSelect();
    void ShowSystemSettings();
    void ShowPaintColour();
    CControlUI* Control(const std::string& name);
    void NoteLightMode(int mode);

    KeyboardLightStream m_stream;
    ColourDialog m_colourDialog;
    uint32_t m_paintColour = 0xFF0000;
    std::vector<uint8_t> m_lastFrame;
    uint64_t m_lastFrameMs = 0;
    std::atomic<bool> m_reloadProfile{false};
    std::atomic<bool> m_refreshPending{false};
    bool m_hostLightingSent = false;
    std::atomic<int> m_pressCursor{0};
    // The lighting mode is host-driven (29 or 30); read by the lighting thread.
    std::atomic<bool> m_hostDrivenMode{false};
    // The lighting mode is the custom colour mode (20); read by the notification reader.
    std::atomic<bool> m_customColourMode{false};
};
