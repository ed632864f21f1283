#pragma once

#include "profile/ProfileRecords.h"

#include <string>
#include <vector>

// The lighting panel of a device page as its device sees it: the device fills the effect list
// once, shows its lighting settings on every refresh and says whether synchronised lighting may
// be offered. Every call only sets controls and raises no notification.
class LightPanelView {
public:
    // The interface name under which the panel's control answers GetInterface.
    static constexpr const char* kInterface = "LightPanelView";
    // The name the panel has in a device page.
    static constexpr const char* kItemName = "LightControlItem";

    virtual ~LightPanelView() = default;
    // The DeviceKind of the page's device; it selects the layout rules.
    virtual void SetDeviceKind(int kind) = 0;
    // One combo item per mode, in mode order (item index = mode); names are language keys and
    // hidden modes keep their place. Then the sliders' maxima.
    virtual void FillModeList(const std::vector<std::string>& names, const std::vector<int>& visible, int maxBrightness,
                              int maxSpeed) = 0;
    // The custom effects after the modes, shown by their own names (items mode count + k).
    virtual void FillCustomEffects(const std::vector<std::string>& names) = 0;
    virtual void ShowLightInfo(const LightInfo& settings) = 0;
    // The keyboard's custom colour page (0-4) shown in its page combo; -1 without the combo.
    virtual void SelectCustomGroup(int index) { (void)index; }
    virtual int GetCustomGroup() const { return -1; }
    // A line that says the effect plays custom frames and has none yet.
    virtual void ShowCustomFramesHint(bool shown) { (void)shown; }
    // Whether two or more devices are present, so that "deng_same_mode" may show.
    virtual void SetSameModeAvailable(bool available) = 0;
    // The audio page: shows the audio-light record (a panel without one shows nothing).
    virtual void ShowAudioLightInfo(const AudioLightInfo& record) { (void)record; }
    // Reads the audio page into record (with takeColour the shown colour too); false, record
    // unchanged, when the panel lacks one of the controls.
    virtual bool ReadAudioLightInfo(bool takeColour, AudioLightInfo& record)
    {
        (void)takeColour, (void)record;
        return false;
    }
};
