#pragma once

// The lighting panel of a device page: the effect (mode) list with the custom effects after the
// modes, brightness, speed, direction, the seven-colour flag and the colour (palette, three
// decimal edits, preset swatches and the colour dialog). The panel shows values and enables the
// groups that make sense for the chosen effect; the main window hands it the notifications of
// its controls together with the page's LightPanelOwner, and its handlers change the page's
// lighting settings in one order: working copy, profile, profile file, preview, device.
//
// Index: LightPanelView · controls (set and get without events) · audio page · layout rules ·
// notification handlers · custom effects.

#include "panels/LightPanelView.h"
#include "toolkit/HorizontalLayoutUI.h"
#include "toolkit/NotifyUI.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class LightPanelOwner;

class CLightControlUI : public CHorizontalLayoutUI, public LightPanelView {
public:
    // The subtree file the page's "LightSetControlUI" tag is built from.
    static constexpr const char* kLayoutFile = "XML\\CustomControlXML\\LightControl.xml";
    static constexpr DWORD kNoPaletteColour = 0xFF000000;
    static constexpr int kMaxComponent = 255;
    // The frame a custom effect saved from the panel lasts, in milliseconds.
    static constexpr int kSavedStepMs = 2000;
    // Opens the colour dialog with the colour in argb; true with the chosen colour in argb.
    using ColourDialog = std::function<bool(uint32_t& argb)>;

    const char* GetClass() const override { return "LightControl"; }
    // A component edit's text as a number: digits only count, empty or none is 0, at most 255.
    static int ComponentOf(const std::string& text);
    void* GetInterface(std::string_view name) override;

    // LightPanelView
    void SetDeviceKind(int kind) override { m_kind = kind; }
    int DeviceKind() const { return m_kind; }
    void FillModeList(const std::vector<std::string>& names, const std::vector<int>& visible, int maxBrightness,
                      int maxSpeed) override;
    void FillCustomEffects(const std::vector<std::string>& names) override;
    void ShowLightInfo(const LightInfo& settings) override;
    void SetSameModeAvailable(bool available) override;
    // The hint takes the direction's row, which such an effect does not use.
    void ShowCustomFramesHint(bool shown) override;
    void ShowAudioLightInfo(const AudioLightInfo& record) override;
    bool ReadAudioLightInfo(bool takeColour, AudioLightInfo& record) override;

    // Selects item mode of "light_combo_modeSelect", then lays the groups out for it.
    void SelectLightMode(int mode);
    // The selected item; -1 without the combo.
    int GetLightMode() const;
    int ModeCount() const { return m_modeCount; }
    void SelectCustomGroup(int index) override;
    int GetCustomGroup() const override;
    void SelectZzccMode(int index);
    int GetZzccMode() const;
    void SetBrightness(int value);
    int GetBrightness() const;
    void SetSpeed(int value);
    int GetSpeed() const;
    void SetRedText(const std::string& text);
    void SetGreenText(const std::string& text);
    void SetBlueText(const std::string& text);
    std::string GetRedText() const;
    std::string GetGreenText() const;
    std::string GetBlueText() const;
    // The palette's colour, then the colour button.
    void SetPaletteColour(DWORD argb);
    // kNoPaletteColour without the palette.
    DWORD GetPaletteColour() const;
    void SetColourButton(DWORD argb);
    // The background colour of "color_option_<n>"; 0 without it.
    DWORD GetColourOption(int n) const;
    void SetMultiColour(int flag);
    int GetMultiColour() const;
    // The audio page. The background colour of "audiocolor_option_<n>"; 0 without it.
    DWORD GetAudioColourOption(int n) const;
    // kNoPaletteColour without the palette.
    DWORD GetAudioPaletteColour() const;
    // The text of the red (0), green (1) or blue (2) audio edit; empty for another i or without it.
    std::string GetAudioEditText(int i) const;
    // The text of language key under the audio page; an empty key hides it.
    void ShowAudioStatus(const std::string& key);
    // The label beside a colour gain slider shows "R 100" (component 0-2).
    void ShowAudioGain(int component, int value);
    // flag != 0 selects "deng_FXL_check", 0 "deng_FXR_check"; nothing unless both exist.
    void SetDirection(int flag);
    // "deng_same_mode" shows when flag and the same-mode flag are both set.
    void ShowSameModeButton(int flag);
    // Enables, disables, shows and hides the groups for mode by the kind's table.
    void UpdateLayout(int kind, int mode);

    // A notification of one of the panel's controls, with the selected page's owner: true when the
    // panel handled it.
    bool HandleNotify(TNotifyUI& msg, LightPanelOwner& owner);
    // The colour dialog behind "deng_colordp_btn" (the main window's; tests replace it).
    void SetColourDialog(ColourDialog dialog) { m_colourDialog = std::move(dialog); }
    // The colour dialog opened at the audio page's swatch colour: true with argb the colour chosen.
    bool PickAudioColour(uint32_t& argb);

private:
    struct Handler;
    static const Handler kHandlers[];

    CControlUI* Part(const std::string& name) const;
    template <typename T>
    T* PartAs(const std::string& name, const char* interface) const;
    void SetGroup(const char* name, bool enabled);
    void ShowPart(const char* name, bool visible);
    void ShowComponents(DWORD argb);

    // Sync off (when asked), then the owner's settings changed by change, stored, previewed,
    // the panel updated, and last the device written.
    void Apply(LightPanelOwner& owner, bool syncOff, const std::function<void(LightInfo&)>& change,
               const std::function<void()>& panelUpdate = {});
    void ApplyColour(LightPanelOwner& owner, DWORD argb, bool syncOff);
    void OnModeSelect(LightPanelOwner& owner);
    void OnBrightness(LightPanelOwner& owner);
    void OnSpeed(LightPanelOwner& owner);
    void OnMultiColour(LightPanelOwner& owner);
    void OnDirection(LightPanelOwner& owner, int direction);
    void OnPalette(LightPanelOwner& owner);
    void OnComponentEdit(LightPanelOwner& owner, const std::string& name);
    void OnColourOption(LightPanelOwner& owner, int n);
    void OnColourButton(LightPanelOwner& owner);
    // The dialog from the swatch's colour; false when closed, missing or already open.
    bool PickColour(const char* swatch, uint32_t& argb);
    void OnZzccSelect(LightPanelOwner& owner);
    void OnSaveEffect(LightPanelOwner& owner);
    void OnDeleteEffect(LightPanelOwner& owner);
    void ShowCustomEffectButtons(int mode);
    // The frames a new custom effect gets from the current settings.
    std::vector<LightEffectStep> StepsFromSettings(const LightPanelOwner& owner) const;

    int m_kind = 0;
    AudioLightInfo m_audioLight; // the record the audio page shows
    bool m_sameModeAvailable = false;
    int m_modeCount = 0;
    std::vector<std::string> m_modeNames;
    ColourDialog m_colourDialog;
    bool m_colourDialogOpen = false;
    mutable std::unordered_map<std::string, CControlUI*> m_parts;
};
