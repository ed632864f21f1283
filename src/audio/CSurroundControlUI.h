#pragma once

#include <cstdint>

// The headset's surround panel: virtual 7.1 on/off, the room effect on/off and its room kind.

#include "audio/PanelParts.h"
#include "toolkit/VerticalLayoutUI.h"

class CSurroundControlUI : public CVerticalLayoutUI {
public:
    static constexpr const char* kLayoutFile = "XML\\CustomControlXML\\SurroundControl.xml";
    static constexpr const char* kItemName = "SurroundControlItem";
    static constexpr int kEnvironments = 4;

    const char* GetClass() const override { return "SurroundControl"; }
    void* GetInterface(std::string_view name) override;

    void SelectSurround(bool on);
    bool IsSurroundOn() const;
    // The room-kind options follow the room effect's switch.
    void SelectReverb(bool on);
    bool IsReverbOn() const;
    // Selects room kind n (0..3), the others deselected.
    void SelectEnvironment(int n);
    // Without the audio library the controls are disabled and the note says why; with it, the
    // note names this panel's effects that cannot be heard here (unavailableEffects: feature bits).
    void SetAudioAvailable(bool available, int32_t unavailableEffects = 0);

private:
    // The note's text key for the panel's effects that cannot be heard; "" when both can.
    static const char* UnavailableKey(int32_t unavailableEffects);

    PanelParts m_parts{this};
};
