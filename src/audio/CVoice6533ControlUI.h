#pragma once

#include <cstdint>

// The headset's sound panel: the equaliser (twelve presets, the custom curve, ten bands and the
// user's named curves), the microphone switch and level, and the microphone monitor switch and
// level. It only shows and reads its controls; the headset device decides what they mean.

#include "audio/PanelParts.h"
#include "toolkit/VerticalLayoutUI.h"

#include <string>

class CComboUI;

class CVoice6533ControlUI : public CVerticalLayoutUI {
public:
    static constexpr const char* kLayoutFile = "XML\\CustomControlXML\\Voice6533Control.xml";
    static constexpr const char* kItemName = "Voice6533ControlItem";
    static constexpr int kEqOptions = 13;
    static constexpr int kBands = 10;
    static constexpr int kNameItemHeight = 30;

    const char* GetClass() const override { return "Voice6533Control"; }
    void* GetInterface(std::string_view name) override;

    // Band 0..9; 0 without its slider.
    void SetBand(int band, int level);
    int GetBand(int band) const;
    // Selects option n (1..13) and deselects the others; other values deselect all.
    void SelectEqOption(int n);
    void EnableCustomLayout(bool enabled);
    void SelectMicOption(bool on);
    bool IsMicOptionSelected() const;
    void SelectMonitorOption(bool on);
    bool IsMonitorOptionSelected() const;
    void SetMicLevel(int level);
    int GetMicLevel() const;
    void SetMonitorLevel(int level);
    int GetMonitorLevel() const;
    void SetNameText(const std::string& text);
    std::string GetNameText() const;

    // The custom curve names: items shown as typed, the name also their user data.
    void AddName(const std::string& name);
    // -1 without a selection.
    int SelectedNameIndex() const;
    int NameCount() const;
    std::string NameAt(int index) const;
    // Selects item index without a notification (-1: none) and empties the name edit.
    void SelectName(int index);
    void RemoveName(int index);
    void RemoveAllNames();

    // Without the audio library the controls are disabled and the note says why.
    // With it, the note names this panel's effects that cannot be heard here
    // (unavailableEffects: feature bits); their controls stay as they are.
    void SetAudioAvailable(bool available, int32_t unavailableEffects = 0);

private:
    CComboUI* NameCombo() const;

    PanelParts m_parts{this};
};
