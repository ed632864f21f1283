/*
 * Keeps the "Device" member of the audio lighting file as JSON text together with its parsed
 * styles, and routes the lighting panel's notifications to handlers. Most handlers read the
 * device's audio light record, change a colour or flag and pass the record to Store, while gain
 * sliders go to the recorder and the panel. StoreAudioStyles changes only the kept text; the file
 * is written only by SaveAudioFile.
 */
#include "app/AudioLightCommands.h"

#include "app/AudioCapture.h"
#include "device/COrlithUSBDevice.h"
#include "panels/CLightControlUI.h"
#include "profile/JsonFile.h"
#include "profile/StringUtils.h"
#include "toolkit/SliderUI.h"

#include <cstring>

namespace {

constexpr const char* kAudioEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
constexpr const char* kGainSliders[] = {"R_light_slider", "G_light_slider", "B_light_slider"};

void SetColour(AudioLightInfo& record, bool foreground, uint32_t argb)
{
    // Alpha is dropped: 0xFF102030 gives red 0x10, green 0x20 and blue 0x30.
    const uint8_t red = static_cast<uint8_t>(argb >> 16), green = static_cast<uint8_t>(argb >> 8),
                  blue = static_cast<uint8_t>(argb);
    if (foreground) {
        record.foreRed = red, record.foreGreen = green, record.foreBlue = blue;
    } else {
        record.backRed = red, record.backGreen = green, record.backBlue = blue;
    }
}

} // namespace

void AudioLightCommands::Load(const std::string& userPath, const std::string& defaultPath)
{
    m_userPath = userPath;
    m_defaultPath = defaultPath;
    const Json::Value document = AudioLightingFile::ReadOrCopyDefault(userPath, defaultPath);
    // A document that is not an object yields a null Device, and the styles are read from that.
    const Json::Value device = document.isObject() ? document["Device"] : Json::Value();
    m_device = JsonFile::StyledText(device);
    m_styles = AudioLightingFile::ReadStyles(device);
    SendAudioStyle();
}

void AudioLightCommands::StoreAudioStyles(const AudioStyleSet& styles)
{
    m_styles = styles;
    Json::Value device = JsonFile::ParseJson(m_device);
    AudioLightingFile::WriteStyles(device, styles);
    m_device = JsonFile::StyledText(device);
}

int AudioLightCommands::SaveAudioFile()
{
    // Empty until Load has run, so saving before then returns -1.
    if (m_userPath.empty())
        return -1;
    return AudioLightingFile::SaveDevice(m_userPath, JsonFile::ParseJson(m_device));
}

void AudioLightCommands::RestoreAudioFile()
{
    const Json::Value device = AudioLightingFile::Restore(m_userPath, m_defaultPath);
    // A null result leaves the kept text and styles unchanged.
    if (device.isNull())
        return;
    m_device = JsonFile::StyledText(device);
    m_styles = AudioLightingFile::ReadStyles(device);
}

void AudioLightCommands::SendAudioStyle() const
{
    m_capture.SendAudioStyle(m_styles);
}

void AudioLightCommands::OpenStyleEditor()
{
    // m_editorOpen turns away a second call while m_editor still runs; with no editor set nothing
    // opens.
    if (m_editorOpen || !m_editor)
        return;
    // The editor works on a copy, so cancelling leaves m_styles as it was.
    AudioStyleSet styles = LoadAudioStyles();
    m_editorOpen = true;
    const bool confirmed = m_editor(styles);
    m_editorOpen = false;
    if (!confirmed)
        return;
    m_capture.SendAudioStyle(styles);
    StoreAudioStyles(styles);
    SaveAudioFile();
}

void AudioLightCommands::Store(COrlithUSBDevice& device, const AudioLightInfo& record)
{
    device.SetAudioLightColour(record);
    device.SaveProfile();
    device.LoadLightState();
}

bool AudioLightCommands::OnNotify(TNotifyUI& msg, COrlithUSBDevice* device)
{
    // Only a missing sender returns false; every other notification returns true, even one that no
    // branch matches.
    if (!msg.pSender)
        return false;
    const std::string name = msg.pSender->GetName();
    const std::string& type = msg.sType;
    // The style editor needs no device, so it is checked before the device and panel.
    if (type == "click" && name == "music_setting_btn") {
        OpenStyleEditor();
        return true;
    }
    auto* panel = device ? dynamic_cast<CLightControlUI*>(device->LightPanel()) : nullptr;
    // Without a device, or when its light panel is not a CLightControlUI, the notification is
    // consumed with no change.
    if (!device || !panel)
        return true;
    std::string prefix;
    int index = -1;
    // The mode combo and the seven-colour check store the record read with true; the background
    // and foreground checks store the one read with false.
    if ((type == "itemselect" && name == "light_combo_audiomodeSelect") ||
        (type == "selectchanged" && name == "deng_7audiocolor_check")) {
        Store(*device, device->GetAudioLightColour(true));
    } else if (type == "selectchanged" && (name == "audio_BkColor_check" || name == "audio_FgColor_check")) {
        Store(*device, device->GetAudioLightColour(false));
    } else if (type == "colorchanged" && name == "deng_audioColor_Pallet") {
        // A palette colour keeps the seven-colour flag; an option click or a picked colour clears
        // it when the colour goes to the foreground.
        OnColour(*device, panel->GetAudioPaletteColour(), false);
    } else if (type == "click" && SplitNameIndex(name, prefix, index) && prefix == "audiocolor_option_" && index >= 0) {
        OnColour(*device, panel->GetAudioColourOption(index), true);
    } else if (type == "click" && name == "deng_audiocolordp_btn") {
        uint32_t argb = 0;
        if (panel->PickAudioColour(argb))
            OnColour(*device, argb, true);
    } else if (type == "click" && name == "Close_bkColor_btn") {
        // Closing the background colour sets it to 0, 0, 0 and keeps the foreground.
        AudioLightInfo record = device->GetAudioLightColour(true);
        SetColour(record, false, 0);
        Store(*device, record);
    } else {
        // Each of the three components has its own edit and slider: an edit applies on losing
        // focus, a slider on every value change or move.
        for (int i = 0; i < 3; ++i) {
            if (type == "killfocus" && name == kAudioEdits[i])
                OnComponentEdit(*device, *panel, i);
            else if ((type == "valuechanged" || type == "movevaluechanged") && name == kGainSliders[i])
                OnGain(*device, msg, i);
        }
    }
    return true;
}

void AudioLightCommands::OnColour(COrlithUSBDevice& device, uint32_t argb, bool clearsSevenColour)
{
    AudioLightInfo record = device.GetAudioLightColour(true);
    // A nonzero colorTypeFlag writes the foreground and 0 writes the background; for example, flag
    // 1 with clearsSevenColour true sets the foreground and sevenColorFlag 0.
    const bool foreground = record.colorTypeFlag != 0;
    SetColour(record, foreground, argb);
    if (foreground && clearsSevenColour)
        record.sevenColorFlag = 0;
    Store(device, record);
}

void AudioLightCommands::OnComponentEdit(COrlithUSBDevice& device, CLightControlUI& panel, int component)
{
    const uint8_t value = static_cast<uint8_t>(CLightControlUI::ComponentOf(panel.GetAudioEditText(component)));
    AudioLightInfo record = device.GetAudioLightColour(false);
    // A typed foreground component clears the seven-colour flag; a background one leaves it.
    if (record.colorTypeFlag != 0) {
        uint8_t* fore[] = {&record.foreRed, &record.foreGreen, &record.foreBlue};
        *fore[component] = value;
        record.sevenColorFlag = 0;
    } else {
        uint8_t* back[] = {&record.backRed, &record.backGreen, &record.backBlue};
        *back[component] = value;
    }
    Store(device, record);
}

void AudioLightCommands::OnGain(COrlithUSBDevice& device, TNotifyUI& msg, int component)
{
    auto* slider = static_cast<CSliderUI*>(msg.pSender->GetInterface("Slider"));
    // A sender that is not a slider is ignored.
    if (!slider)
        return;
    const int value = slider->GetValue();
    m_capture.SendGain(component, value);
    // The panel shows the value even when SendGain sends nothing because the recorder is not
    // found.
    if (auto* panel = dynamic_cast<CLightControlUI*>(device.LightPanel()))
        panel->ShowAudioGain(component, value);
}
