/*
 * Runs the HS6533 headset's page: it binds the sound panels, loads the family profile into the
 * headset state, shows that state, and streams the light preview to the headset. OnPageNotify
 * routes each panel notification to one flow method. Most flows write to the audio library through
 * m_audio first, then update m_state, m_surround or m_bands, and then save the profile through
 * StoreState or the profile setters. The panel pointers stay null until BindPageControls runs, and
 * the flows check them before use. PaintLightPreview sends a light frame only when it differs from
 * m_sentLights, so clearing that vector forces the next frame out in full.
 */
#include "device/headset/COrlithHS6533Device.h"

#include "audio/CMagicControlUI.h"
#include "audio/CSurroundControlUI.h"
#include "audio/CVoice6533ControlUI.h"
#include "audio/PanelParts.h"
#include "device/DeviceKind.h"
#include "device/headset/HeadsetLightReports.h"
#include "profile/OfferedValues.h"
#include "profile/StringUtils.h"
#include "toolkit/ControlUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/UIParse.h"

#include <algorithm>

namespace {

// Passed to OpenFamilyProfiles to choose this headset's profile set.
const char kFamily[] = "HD";
// The eqType value for the user's named curves; values 1 to kCustom - 1 are presets, and
// kEqPresets holds preset n at index n - 1.
constexpr int kCustom = CHs6533Profiledata::kCustomEqType;
// The most named curves SaveCustomCurve accepts; a new name is refused once the list holds this
// many.
constexpr int kMaxCurves = CHs6533Profiledata::kMaxCustomCurves;
using Target = AudioDriverBridge::Target;

// Driver band properties count from one, so band 0 becomes "EQ_Slider1" and band 9 becomes
// "EQ_Slider10".
std::string BandProperty(int band)
{
    return "EQ_Slider" + std::to_string(band + 1);
}

// Copies as many levels as both sizes allow. A shorter vector leaves the trailing bands at 0, and
// a longer one is cut off, so an empty vector gives a flat curve.
COrlithHS6533Device::Bands BandsOf(const std::vector<int>& levels)
{
    COrlithHS6533Device::Bands bands {};
    std::copy_n(levels.begin(), std::min(levels.size(), bands.size()), bands.begin());
    return bands;
}

} // namespace

// Row n - 1 holds the band levels of preset eqType n, one per band. SelectEqualiser sends the row
// and writes it to the profile.
const std::array<COrlithHS6533Device::Bands, CHs6533Profiledata::kPresetCount> COrlithHS6533Device::kEqPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

COrlithHS6533Device::COrlithHS6533Device()
{
    m_kind = kDeviceHs6533;
    // The headset's effects are the mouse pad's, over its 13 lights.
    SetLightModeTable(LightEngine::ModeTable::Headset);
    SetLightingStopText("HS灯光线程设定退出");
}

COrlithHS6533Device::~COrlithHS6533Device()
{
    // The lighting thread stops here while this class's members, such as m_sentLights that
    // PaintLightPreview uses, still exist.
    StopLighting();
}

void* COrlithHS6533Device::GetInterface(std::string_view name)
{
    // Answers its own class name with this object; any other name goes to the base chain.
    if (name == "OrlithHS6533Device")
        return this;
    return COrlithProfileLightDevice::GetInterface(name);
}

void COrlithHS6533Device::SetMessageSink(MessageSink sink)
{
    m_messages = std::move(sink);
    // Library messages reach the sink as literal text (isKey false). m_messages is checked at each
    // call, so a sink set later or cleared still applies. The lambda captures this, which holds
    // because m_audio is a member and dies with the device.
    m_audio.SetMessageSink([this](const std::string& text) {
        if (m_messages)
            m_messages(text, false);
    });
}

// ---- page and profile

void COrlithHS6533Device::BindPageControls()
{
    // The base binds the light controls first; the three sound panels are then looked up and may
    // come back null.
    COrlithUSBDevice::BindPageControls();
    const PanelParts parts(this);
    m_voice = parts.As<CVoice6533ControlUI>(CVoice6533ControlUI::kItemName, "Voice6533Control");
    m_magic = parts.As<CMagicControlUI>(CMagicControlUI::kItemName, "MagicControl");
    m_surroundPanel = parts.As<CSurroundControlUI>(CSurroundControlUI::kItemName, "SurroundControl");
    // The library must be initialised before IsAvailable and UnavailableEffects are asked.
    m_audio.InitAudioLibrary();
    SetAudioAvailable(m_audio.IsAvailable());
    // The order matters: the profile first, then the library's readings overwrite the profile's
    // mute and level fields, then the page shows the merged state, then the lights load.
    LoadProfile();
    TakeAudioState();
    RefreshPage();
    LoadLightState();
}

void COrlithHS6533Device::SetAudioAvailable(bool available)
{
    // The effect mask is only asked for when the library is present; without it the panels get 0.
    const int32_t unavailable = available ? m_audio.UnavailableEffects() : 0;
    if (m_voice)
        m_voice->SetAudioAvailable(available, unavailable);
    if (m_magic)
        m_magic->SetAudioAvailable(available, unavailable);
    if (m_surroundPanel)
        m_surroundPanel->SetAudioAvailable(available, unavailable);
}

void COrlithHS6533Device::ReadAllFromDevice()
{
    // Same sequence as BindPageControls minus binding, then the lighting thread starts.
    LoadProfile();
    TakeAudioState();
    RefreshPage();
    LoadLightState();
    // The headset may have come back dark: the next preview sends every light.
    m_sentLights.clear();
    StartLighting();
}

void COrlithHS6533Device::ReloadFromDevice()
{
    ReadAllFromDevice();
}

void COrlithHS6533Device::LoadProfile()
{
    // OpenFamilyProfiles picks the current profile path for kFamily, and SetProfileFile loads it.
    SetProfileFile(OpenFamilyProfiles(m_library, m_profile, kFamily));
}

void COrlithHS6533Device::SetProfileFile(const std::string& path)
{
    // The path is set before loading so that later SaveProfile calls write to this file.
    m_profile.SetProfilePath(path);
    m_profile.LoadProfile(path);
    OfferedValues offer;
    m_profile.AddHeadsetOffer(offer);
    // The loaded profile is held to the values the headset offers before any of its fields are
    // copied out.
    HoldProfileToOffer(m_profile, std::move(offer));
    TakeProfileState();
}

// Copies the profile into the working state. With eqType 3, the bands come from the profile's
// saved preset 3. With eqType kCustom, index 1 and two names, they come from curve 1. With index 2
// and two names, levels stays empty and BandsOf gives all zeros.
void COrlithHS6533Device::TakeProfileState()
{
    m_state = m_profile.GetHeadsetSystem();
    m_surround = m_profile.GetSurround();
    m_customNames = m_profile.GetCustomEqNames();
    std::vector<int> levels;
    if (m_state.eqType != kCustom)
        levels = m_profile.GetEqBands(m_state.eqType);
    else if (m_state.customEqSeletIndex < static_cast<int>(m_customNames.size()))
        levels = m_profile.GetCustomEqBands(m_state.customEqSeletIndex);
    // A custom curve without a name is none of the user's: the bands read flat.
    m_bands = BandsOf(levels);
    // The library's mute values follow the profile until the library says otherwise.
    m_micMute = m_state.micInSelect ? 0 : 1;
    // The profile stores "selected" as on, so a select of 1 means mute 0, and a select of 0 means
    // mute 1.
    m_monitorMute = m_state.micMoniterSelect ? 0 : 1;
}

// Without the library, the profile's values stand. Otherwise only the fields the library reported
// replace them, and a mute reading also rewrites the matching select flag.
void COrlithHS6533Device::TakeAudioState()
{
    if (!m_audio.IsAvailable())
        return;
    const AudioStateReadout read = m_audio.ReadAudioState();
    // Levels are clamped into 0 to kMaxLevel: a negative reading becomes 0, and one above
    // kMaxLevel becomes kMaxLevel.
    const auto level = [](int value) { return std::clamp(value, 0, CHs6533Profiledata::kMaxLevel); };
    if (read.micMuteRead) {
        m_micMute = read.micMute ? 1 : 0;
        m_state.micInSelect = m_micMute ? 0 : 1;
    }
    if (read.micLevelRead)
        m_state.micInValue = level(read.micLevel);
    if (read.monitorMuteRead) {
        m_monitorMute = read.monitorMute ? 1 : 0;
        m_state.micMoniterSelect = m_monitorMute ? 0 : 1;
    }
    if (read.monitorLevelRead)
        m_state.micMoniterValue = level(read.monitorLevel);
    if (read.magicEnableRead)
        m_state.magicEnable = read.magicEnable ? 1 : 0;
    if (read.magicTypeRead)
        m_state.magicType = read.magicType;
}

void COrlithHS6533Device::RefreshPage()
{
    m_profile.GetLightInfo();
    ShowLightPanel();
    RefreshSoundPanels();
}

// Each panel gets the current state. When the library is absent, the panel is marked unavailable
// after its values are set, so that mark is the last word.
void COrlithHS6533Device::RefreshSoundPanels()
{
    if (m_magic) {
        m_magic->EnableVoiceChanger(m_state.magicEnable != 0);
        m_magic->SelectVoiceType(m_state.magicType);
        if (!m_audio.IsAvailable())
            m_magic->SetAudioAvailable(false);
    }
    if (m_surroundPanel) {
        m_surroundPanel->SelectSurround(m_surround.surroundEnable != 0);
        m_surroundPanel->SelectReverb(m_surround.reverbEnable != 0);
        m_surroundPanel->SelectEnvironment(m_surround.reverbEnvironment);
        if (!m_audio.IsAvailable())
            m_surroundPanel->SetAudioAvailable(false);
    }
    if (!m_voice)
        return;
    m_voice->SelectMicOption(m_state.micInSelect != 0);
    m_voice->SetMicLevel(m_state.micInValue);
    m_voice->SelectMonitorOption(m_state.micMoniterSelect != 0);
    m_voice->SetMonitorLevel(m_state.micMoniterValue);
    m_voice->SelectEqOption(m_state.eqType);
    // The name list is rebuilt from m_customNames each time, so the combo and the vector share
    // indices.
    m_voice->RemoveAllNames();
    for (const std::string& name : m_customNames)
        m_voice->AddName(name);
    // A name is selected only in custom mode with an index inside the list; otherwise -1 leaves
    // none selected.
    m_voice->SelectName(m_state.eqType == kCustom && m_state.customEqSeletIndex < static_cast<int>(m_customNames.size())
                            ? m_state.customEqSeletIndex
                            : -1);
    m_voice->EnableCustomLayout(m_state.eqType == kCustom);
    for (int band = 0; band < CHs6533Profiledata::kBandCount; ++band)
        m_voice->SetBand(band, m_bands[static_cast<size_t>(band)]);
    if (!m_audio.IsAvailable())
        m_voice->SetAudioAvailable(false);
}

// The custom names and their curves are captured before the default profile replaces them, and
// then written back. The user's path is restored so that SaveProfile writes the defaults into the
// user's file, not the default one.
void COrlithHS6533Device::ResetToDefaults()
{
    const std::string current = m_profile.GetProfilePath();
    const std::vector<std::string> names = m_profile.GetCustomEqNames();
    std::vector<Bands> curves;
    for (size_t i = 0; i < names.size(); ++i)
        curves.push_back(BandsOf(m_profile.GetCustomEqBands(static_cast<int>(i))));
    m_profile.LoadProfile(m_profile.GetDefaultProfilePath());
    m_profile.SetProfilePath(current);
    m_profile.SetCustomEqNames(names);
    for (size_t i = 0; i < curves.size(); ++i)
        m_profile.SetCustomEqBands(static_cast<int>(i), curves[i]);
    TakeProfileState();
    SaveProfile();
    RefreshPage();
    LoadLightState();
}

int COrlithHS6533Device::ApplyProfile(const std::string& profilePath)
{
    // Always returns 0.
    SetProfileFile(profilePath);
    RefreshPage();
    LoadLightState();
    return 0;
}

void COrlithHS6533Device::StoreState()
{
    // Writes both settings groups; the bands are saved only by the curve and preset flows.
    m_profile.SetHeadsetSystem(m_state);
    m_profile.SetSurround(m_surround);
    SaveProfile();
}

// ---- lighting

bool COrlithHS6533Device::PaintLightPreview()
{
    // While the light output is handed over, nothing is painted and false is returned.
    if (!m_lightOutput)
        return false;
    // The base preview is painted first, and its result is returned when no report goes out.
    const bool painted = COrlithUSBDevice::PaintLightPreview();
    std::vector<uint32_t> lights(static_cast<size_t>(kHeadsetLights), 0);
    for (int i = 0; i < kHeadsetLights; ++i)
        lights[static_cast<size_t>(i)] = GetLightColour(i);
    // An unchanged frame, or a disconnected headset, sends nothing. m_sentLights keeps the last
    // frame that was sent, so the frame after a reconnect goes out only if it differs or the
    // vector was cleared.
    if (lights == m_sentLights || !IsConnected())
        return painted;
    SendLightReports(lights);
    m_sentLights = std::move(lights);
    return true;
}

void COrlithHS6533Device::FollowLightingHandover(bool on)
{
    // Clearing m_sentLights on the off-to-on edge makes the next frame differ, so the whole frame
    // is sent again.
    if (on && !m_lightOutput)
        m_sentLights.clear();
    m_lightOutput = on;
}

void COrlithHS6533Device::SendLightReports(const std::vector<uint32_t>& lights)
{
    // The reports go to the wired HID device, in the order BuildHeadsetLightReports returns them.
    HidDevice& headset = Channel().WiredDevice();
    // The results are not looked at: the next frame follows shortly.
    for (const HeadsetLightReport& report : BuildHeadsetLightReports(lights))
        headset.SetOutputReport(reinterpret_cast<const uint8_t*>(&report), sizeof report);
}

// ---- sound flows

void COrlithHS6533Device::OnPageNotify(TNotifyUI& msg)
{
    // A notification without a sender is dropped.
    if (!msg.pSender)
        return;
    const std::string name = msg.pSender->GetName();
    const std::string type = msg.sType;
    std::string prefix;
    int n = -1;
    // Indexed names are matched by their prefix, with n as their number. Fixed names are matched
    // whole and case-insensitively.
    const bool indexed = SplitNameIndex(name, prefix, n);
    auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"));
    const bool selected = option && option->IsSelected();
    // A slider's in-drag and final values run the same flow, so the library follows the drag.
    const bool value = type == "valuechanged" || type == "movevaluechanged";
    if (type == "selectchanged") {
        // A group reports the option that lost the selection too; only the chosen one counts.
        if (indexed && EqualsNoCase(prefix, "6533_eq_option_") && selected)
            SelectEqualiser(n);
        else if (indexed && EqualsNoCase(prefix, "magic_option_") && selected)
            SetVoiceType(n);
        else if (indexed && EqualsNoCase(prefix, "6533_reverb_env_") && selected)
            SetEnvironment(n);
        else if (EqualsNoCase(name, "6533_MicIn_option"))
            ToggleMicrophone();
        else if (EqualsNoCase(name, "6533_MicMoniter_option"))
            ToggleMonitor();
        else if (EqualsNoCase(name, "magic_enable_option"))
            ToggleVoiceChanger();
        else if (EqualsNoCase(name, "6533_surround_option"))
            ToggleSurround();
        else if (EqualsNoCase(name, "6533_reverb_option"))
            ToggleReverb();
    } else if (value) {
        if (indexed && EqualsNoCase(prefix, "6533_eq_hz_slider_"))
            SetBand(n);
        else if (EqualsNoCase(name, "6533_MicIn_slider"))
            SetMicrophoneLevel();
        else if (EqualsNoCase(name, "6533_MicMoniter_slider"))
            SetMonitorLevel();
    } else if (type == "itemselect" && EqualsNoCase(name, "custom_eq_name_combo")) {
        // Picking a name from the combo loads and sends that curve.
        ApplyCustomCurve();
    } else if (type == "click") {
        // The message key shows only when the name is taken (result 0); a save or a refusal shows
        // nothing here.
        if (EqualsNoCase(name, "hs_EQ_btn_save") && SaveCustomCurve() == 0)
            ShowMessageKey("message_text_5");
        else if (EqualsNoCase(name, "hs_EQ_btn_rename") && RenameCustomCurve() == 0)
            ShowMessageKey("message_text_5");
        else if (EqualsNoCase(name, "hs_EQ_btn_delete"))
            DeleteCustomCurve();
    }
}

void COrlithHS6533Device::ShowMessageKey(const char* key)
{
    if (m_messages)
        m_messages(key, true);
}

// The equaliser switch is set on every call, before the bands, so a curve sent while it was off
// takes effect. The sliders are moved along with the library values.
void COrlithHS6533Device::SendCurve(const Bands& bands)
{
    m_audio.SetInt(Target::Playback, "Enable_EQ_GFX", 1);
    for (int band = 0; band < CHs6533Profiledata::kBandCount; ++band) {
        const int level = bands[static_cast<size_t>(band)];
        if (m_voice)
            m_voice->SetBand(band, level);
        m_audio.SetInt(Target::Playback, BandProperty(band).c_str(), level);
    }
}

// Starts from m_bands, so without a voice panel the stored curve is returned unchanged.
COrlithHS6533Device::Bands COrlithHS6533Device::SliderBands() const
{
    Bands bands = m_bands;
    for (int band = 0; m_voice && band < CHs6533Profiledata::kBandCount; ++band)
        bands[static_cast<size_t>(band)] = m_voice->GetBand(band);
    return bands;
}

// Only n from 1 to kCustom counts. A preset n loads kEqPresets[n - 1], so n = 3 uses row 2. With
// kCustom, the selected name's curve loads; if no name is selected, ApplyCustomCurve does nothing,
// the bands stay, and eqType is still saved.
void COrlithHS6533Device::SelectEqualiser(int n)
{
    if (n <= 0 || n > kCustom)
        return;
    if (n == kCustom) {
        m_state.eqType = kCustom;
        if (m_voice) {
            m_voice->SelectEqOption(kCustom);
            m_voice->EnableCustomLayout(true);
        }
        ApplyCustomCurve();
        StoreState();
        return;
    }
    m_bands = kEqPresets[static_cast<size_t>(n - 1)];
    SendCurve(m_bands);
    m_state.eqType = n;
    if (m_voice) {
        m_voice->SelectEqOption(n);
        m_voice->EnableCustomLayout(false);
    }
    // The preset's bands are saved under type n with the system settings; surround is not
    // rewritten here.
    m_profile.SetHeadsetSystem(m_state);
    m_profile.SetEqBands(n, m_bands);
    SaveProfile();
}

// Each move sends only that band to the library and keeps m_bands in step. Nothing is saved to the
// profile until a curve is saved.
void COrlithHS6533Device::SetBand(int band)
{
    if (band < 0 || band >= CHs6533Profiledata::kBandCount || !m_voice)
        return;
    if (m_state.eqType != kCustom) {
        // Moving a band makes the curve the user's own, not yet named.
        m_state.eqType = kCustom;
        m_voice->SelectEqOption(kCustom);
        // No name is selected after the switch, so saving the moved curve needs a new name
        // (SaveCustomCurve refuses an empty name with nothing selected).
        m_voice->SelectName(-1);
        m_voice->EnableCustomLayout(true);
    }
    const int level = m_voice->GetBand(band);
    m_bands[static_cast<size_t>(band)] = level;
    m_audio.SetInt(Target::Playback, BandProperty(band).c_str(), level);
}

void COrlithHS6533Device::ApplyCustomCurve()
{
    // With no panel or no selection, nothing changes.
    const int selected = m_voice ? m_voice->SelectedNameIndex() : -1;
    if (selected < 0)
        return;
    m_bands = BandsOf(m_profile.GetCustomEqBands(selected));
    SendCurve(m_bands);
    m_state.customEqSeletIndex = selected;
    StoreState();
}

// The compare ignores case, and index except is skipped. With names {"Bass", "Live"}, renaming
// curve 0 to "BASS" passes, while renaming curve 1 to it is refused.
bool COrlithHS6533Device::NameTaken(const std::string& name, int except) const
{
    for (size_t i = 0; i < m_customNames.size(); ++i) {
        if (static_cast<int>(i) != except && EqualsNoCase(m_customNames[i], name))
            return true;
    }
    return false;
}

// An empty name overwrites the selected curve with the slider levels. A non-empty name adds a new
// curve at the end.
int COrlithHS6533Device::SaveCustomCurve()
{
    if (!m_voice)
        return -1;
    const std::string name = m_voice->GetNameText();
    const int selected = m_voice->SelectedNameIndex();
    if (name.empty()) {
        if (selected < 0)
            return -1;
        m_bands = SliderBands();
        m_state.customEqSeletIndex = selected;
        m_profile.SetHeadsetSystem(m_state);
        m_profile.SetCustomEqBands(selected, m_bands);
        SaveProfile();
        return 1;
    }
    // kMaxNameBytes counts bytes of the string, not characters.
    if (static_cast<int>(m_customNames.size()) >= kMaxCurves || name.size() > CHs6533Profiledata::kMaxNameBytes)
        return -1;
    // The name is checked before anything changes, so a taken name leaves the list and the profile
    // as they were.
    if (NameTaken(name, -1))
        return 0;
    m_voice->AddName(name);
    m_customNames.push_back(name);
    m_bands = SliderBands();
    // The new curve takes the last index: with two names already saved, it becomes index 2 and is
    // selected.
    const int index = static_cast<int>(m_customNames.size()) - 1;
    m_state.customEqSeletIndex = index;
    m_voice->SelectName(index);
    m_profile.SetHeadsetSystem(m_state);
    m_profile.SetCustomEqBands(index, m_bands);
    m_profile.SetCustomEqNames(m_customNames);
    SaveProfile();
    return 1;
}

// The name must be non-empty, fit kMaxNameBytes, and a valid curve must be selected. The combo is
// rebuilt afterwards so it shows the new text, and the same index is reselected.
int COrlithHS6533Device::RenameCustomCurve()
{
    if (!m_voice)
        return -1;
    const std::string name = m_voice->GetNameText();
    const int selected = m_voice->SelectedNameIndex();
    if (name.empty() || selected < 0 || selected >= static_cast<int>(m_customNames.size()) ||
        name.size() > CHs6533Profiledata::kMaxNameBytes)
        return -1;
    if (NameTaken(name, selected))
        return 0;
    m_customNames[static_cast<size_t>(selected)] = name;
    m_profile.SetCustomEqNames(m_customNames);
    SaveProfile();
    m_voice->RemoveAllNames();
    for (const std::string& each : m_customNames)
        m_voice->AddName(each);
    m_voice->SelectName(selected);
    return 1;
}

// The name and its levels are removed at the same index, so later curves move down one. Deleting
// index 1 of three makes the old index 2 into index 1.
void COrlithHS6533Device::DeleteCustomCurve()
{
    const int selected = m_voice ? m_voice->SelectedNameIndex() : -1;
    if (selected < 0 || selected >= static_cast<int>(m_customNames.size()))
        return;
    m_voice->RemoveName(selected);
    m_customNames.erase(m_customNames.begin() + selected);
    // Every remaining name keeps its own levels.
    m_profile.RemoveCustomEqBands(selected);
    // With no curves left, the page falls back to preset 1 with its saved bands.
    if (m_customNames.empty()) {
        m_state.eqType = 1;
        m_voice->SelectEqOption(1);
        m_bands = BandsOf(m_profile.GetEqBands(1));
        m_voice->EnableCustomLayout(false);
    } else {
        // Otherwise the first curve is selected and loaded. eqType is left as it was.
        m_state.customEqSeletIndex = 0;
        m_voice->SelectName(0);
        m_bands = BandsOf(m_profile.GetCustomEqBands(0));
    }
    // Only the sliders are set; the library keeps its current curve until the next send.
    for (int band = 0; band < CHs6533Profiledata::kBandCount; ++band)
        m_voice->SetBand(band, m_bands[static_cast<size_t>(band)]);
    m_profile.SetHeadsetSystem(m_state);
    m_profile.SetCustomEqNames(m_customNames);
    SaveProfile();
}

// The flipped value goes to the library first. Only when the library accepts it do m_micMute, the
// switch and the profile follow.
void COrlithHS6533Device::ToggleMicrophone()
{
    const int mute = m_micMute ? 0 : 1;
    if (!m_audio.SetInt(Target::Capture, "MuteControl", mute)) {
        // The library refused: the switch goes back to what is in effect.
        if (m_voice)
            m_voice->SelectMicOption(m_micMute == 0);
        return;
    }
    m_micMute = mute;
    if (m_voice)
        m_voice->SelectMicOption(mute == 0);
    m_state.micInSelect = mute ? 0 : 1;
    StoreState();
}

void COrlithHS6533Device::SetMicrophoneLevel()
{
    if (!m_voice)
        return;
    const int level = m_voice->GetMicLevel();
    // The slider's percent becomes a scalar, so 75 is sent as 0.75. If the library refuses, the
    // slider goes back to the saved level.
    if (!m_audio.SetFloat(Target::Capture, "VolumeScalarControl", static_cast<float>(level) / 100.0f,
                          PropertyIndex::Value(-1))) {
        m_voice->SetMicLevel(m_state.micInValue);
        return;
    }
    std::string unused;
    m_audio.GetProperty(Target::Capture, "VolumeControl", PropertyIndex::Value(-1), unused);
    m_state.micInValue = level;
    StoreState();
}

// Works like ToggleMicrophone, on the monitor's mute property.
void COrlithHS6533Device::ToggleMonitor()
{
    const int mute = m_monitorMute ? 0 : 1;
    if (!m_audio.SetInt(Target::Capture, "AAMuteControl", mute)) {
        if (m_voice)
            m_voice->SelectMonitorOption(m_monitorMute == 0);
        return;
    }
    m_monitorMute = mute;
    if (m_voice)
        m_voice->SelectMonitorOption(mute == 0);
    m_state.micMoniterSelect = mute ? 0 : 1;
    StoreState();
}

// Works like SetMicrophoneLevel, on the monitor's volume: 40 is sent as 0.40, and a refusal
// restores the saved level.
void COrlithHS6533Device::SetMonitorLevel()
{
    if (!m_voice)
        return;
    const int level = m_voice->GetMonitorLevel();
    if (!m_audio.SetFloat(Target::Capture, "AAVolumeScalarControl", static_cast<float>(level) / 100.0f,
                          PropertyIndex::Value(0))) {
        m_voice->SetMonitorLevel(m_state.micMoniterValue);
        return;
    }
    std::string unused;
    m_audio.GetProperty(Target::Capture, "AAVolumeControl", PropertyIndex::Value(1), unused);
    m_state.micMoniterValue = level;
    StoreState();
}

// The panel has already changed the switch, so its state is the target; without a panel the
// changer turns off. Turning it on also switches off mic echo; turning it off leaves echo alone.
void COrlithHS6533Device::ToggleVoiceChanger()
{
    const bool on = m_magic && m_magic->IsVoiceChangerOn();
    if (m_magic)
        m_magic->EnableVoiceChanger(on);
    m_audio.SetInt(Target::Capture, "Enable_MAGICVOICE", on ? 1 : 0);
    if (on)
        m_audio.SetInt(Target::Capture, "Enable_MICECHO", 0);
    m_state.magicEnable = on ? 1 : 0;
    StoreState();
}

// n runs from 1 to kVoiceTypes, and the library counts from zero, so n = 1 is sent as 0.
void COrlithHS6533Device::SetVoiceType(int n)
{
    if (n <= 0 || n > CHs6533Profiledata::kVoiceTypes)
        return;
    m_audio.SetInt(Target::Capture, "MagicVoice_Selection", n - 1);
    m_state.magicType = n;
    if (m_magic)
        m_magic->SelectVoiceType(n);
    StoreState();
}

// Reads the surround switch the panel already changed; with no panel, surround turns off.
void COrlithHS6533Device::ToggleSurround()
{
    const bool on = m_surroundPanel && m_surroundPanel->IsSurroundOn();
    m_audio.SetInt(Target::Playback, "VirtualSurroundEffectControl", on ? 1 : 0, PropertyIndex::SurroundRecord());
    m_surround.surroundEnable = on ? 1 : 0;
    StoreState();
}

// Turning reverb on resends the stored environment, so the library uses the one the page shows.
void COrlithHS6533Device::ToggleReverb()
{
    const bool on = m_surroundPanel && m_surroundPanel->IsReverbOn();
    if (m_surroundPanel)
        m_surroundPanel->SelectReverb(on);
    m_audio.SetInt(Target::Playback, "Enable_RFX_GFX", on ? 1 : 0);
    if (on)
        m_audio.SetInt(Target::Playback, "RFX_ENVIRONMENT", m_surround.reverbEnvironment);
    m_surround.reverbEnable = on ? 1 : 0;
    StoreState();
}

// Environments run from 0 to kMaxEnvironment with no shift. One chosen while reverb is off is
// still sent and saved.
void COrlithHS6533Device::SetEnvironment(int n)
{
    if (n < 0 || n > CHs6533Profiledata::kMaxEnvironment)
        return;
    m_audio.SetInt(Target::Playback, "RFX_ENVIRONMENT", n);
    m_surround.reverbEnvironment = n;
    StoreState();
}
