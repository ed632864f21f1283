#pragma once

#include <cstdint>

// The headset's voice-changer panel: an on/off option and four voice types.

#include "audio/PanelParts.h"
#include "toolkit/VerticalLayoutUI.h"

class CMagicControlUI : public CVerticalLayoutUI {
public:
    static constexpr const char* kLayoutFile = "XML\\CustomControlXML\\MagicControl.xml";
    static constexpr const char* kItemName = "MagicControlItem";
    static constexpr int kVoiceTypes = 4;

    const char* GetClass() const override { return "MagicControl"; }
    void* GetInterface(std::string_view name) override;

    // The option and the voice-type layout together.
    void EnableVoiceChanger(bool on);
    bool IsVoiceChangerOn() const;
    // Selects type n (1..4) and deselects the others; other values deselect all.
    void SelectVoiceType(int n);
    // Without the audio library the controls are disabled and the note says why.
    // With it, the note names this panel's effects that cannot be heard here
    // (unavailableEffects: feature bits); their controls stay as they are.
    void SetAudioAvailable(bool available, int32_t unavailableEffects = 0);

private:
    PanelParts m_parts{this};
};
