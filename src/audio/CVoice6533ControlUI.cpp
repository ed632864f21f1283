/*
 * Reads and sets the sound panel's controls by name through a PanelParts cache. When the layout
 * lacks a named control, each setter does nothing and each getter returns 0, -1, false or an empty
 * string. The equaliser presets, band sliders, microphone and monitor switches and sliders, and
 * the name edit and combo each have a fixed control name; indexed names come from the two helpers
 * below. SetAudioAvailable switches the three audio containers together and picks the note from
 * the library state and the feature bits.
 */
#include "audio/CVoice6533ControlUI.h"

#include "audio/AudioDriverBridge.h"

#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListLabelElementUI.h"

namespace {

// Options are numbered from 1, so option 1 is "6533_eq_option_1"; SelectEqOption loops
// 1..kEqOptions to match.
std::string EqOptionName(int n)
{
    return "6533_eq_option_" + std::to_string(n);
}

// Band sliders are numbered from 0: band 3 is "6533_eq_hz_slider_3".
std::string BandSliderName(int band)
{
    return "6533_eq_hz_slider_" + std::to_string(band);
}

// The containers that only mean something with the library present.
constexpr const char* kAudioGroups[] = {"6533_eq_layout", "6533_mic_layout", "6533_monitor_layout"};

} // namespace

void* CVoice6533ControlUI::GetInterface(std::string_view name)
{
    if (name == "Voice6533Control")
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// Out-of-range bands are dropped before any lookup; an in-range band whose slider is missing is
// ignored by SetSlider.
void CVoice6533ControlUI::SetBand(int band, int level)
{
    if (band >= 0 && band < kBands)
        m_parts.SetSlider(BandSliderName(band), level);
}

int CVoice6533ControlUI::GetBand(int band) const
{
    return band >= 0 && band < kBands ? m_parts.Slider(BandSliderName(band)) : 0;
}

// Every option is visited, so n = 5 selects option 5 and deselects options 1-4 and 6-13, while n =
// 0 or 14 matches none and deselects all.
void CVoice6533ControlUI::SelectEqOption(int n)
{
    for (int i = 1; i <= kEqOptions; ++i)
        m_parts.Select(EqOptionName(i), i == n);
}

void CVoice6533ControlUI::EnableCustomLayout(bool enabled)
{
    m_parts.Enable("custom_eq_option_layout", enabled);
}

void CVoice6533ControlUI::SelectMicOption(bool on)
{
    m_parts.Select("6533_MicIn_option", on);
}

bool CVoice6533ControlUI::IsMicOptionSelected() const
{
    return m_parts.IsSelected("6533_MicIn_option");
}

void CVoice6533ControlUI::SelectMonitorOption(bool on)
{
    m_parts.Select("6533_MicMoniter_option", on);
}

bool CVoice6533ControlUI::IsMonitorOptionSelected() const
{
    return m_parts.IsSelected("6533_MicMoniter_option");
}

void CVoice6533ControlUI::SetMicLevel(int level)
{
    m_parts.SetSlider("6533_MicIn_slider", level);
}

int CVoice6533ControlUI::GetMicLevel() const
{
    return m_parts.Slider("6533_MicIn_slider");
}

void CVoice6533ControlUI::SetMonitorLevel(int level)
{
    m_parts.SetSlider("6533_MicMoniter_slider", level);
}

int CVoice6533ControlUI::GetMonitorLevel() const
{
    return m_parts.Slider("6533_MicMoniter_slider");
}

void CVoice6533ControlUI::SetNameText(const std::string& text)
{
    if (CControlUI* edit = m_parts.Find("custom_eq_name_edit"))
        edit->SetText(text.c_str());
}

std::string CVoice6533ControlUI::GetNameText() const
{
    CControlUI* edit = m_parts.Find("custom_eq_name_edit");
    // A missing edit reads as an empty string, the same as an empty field.
    return edit ? std::string(edit->GetText()) : std::string();
}

CComboUI* CVoice6533ControlUI::NameCombo() const
{
    // Runs on each call, but after the first success PanelParts answers from its map.
    return m_parts.As<CComboUI>("custom_eq_name_combo", "Combo");
}

void CVoice6533ControlUI::AddName(const std::string& name)
{
    CComboUI* combo = NameCombo();
    if (!combo)
        return;
    // Each item carries the name twice: as the shown text and as user data, which NameAt reads
    // back.
    auto* item = new CListLabelElementUI;
    item->SetFixedHeight(kNameItemHeight);
    item->SetUserText(name);
    item->SetUserData(name.c_str());
    combo->Add(item);
}

int CVoice6533ControlUI::SelectedNameIndex() const
{
    CComboUI* combo = NameCombo();
    return combo ? combo->GetCurSel() : -1;
}

int CVoice6533ControlUI::NameCount() const
{
    CComboUI* combo = NameCombo();
    return combo ? combo->GetCount() : 0;
}

std::string CVoice6533ControlUI::NameAt(int index) const
{
    CComboUI* combo = NameCombo();
    // Indices are checked against the current count, so NameAt(-1) after SelectedNameIndex found
    // no selection returns an empty string.
    if (!combo || index < 0 || index >= combo->GetCount())
        return {};
    return std::string(combo->GetItemAt(index)->GetUserData());
}

void CVoice6533ControlUI::SelectName(int index)
{
    if (CComboUI* combo = NameCombo())
        combo->SelectItem(index, false, false);
    // Runs whether or not the combo exists.
    SetNameText("");
}

void CVoice6533ControlUI::RemoveName(int index)
{
    CComboUI* combo = NameCombo();
    // Out-of-range indices leave the combo untouched.
    if (combo && index >= 0 && index < combo->GetCount())
        combo->RemoveAt(index);
}

void CVoice6533ControlUI::RemoveAllNames()
{
    if (CComboUI* combo = NameCombo())
        combo->RemoveAll();
}

void CVoice6533ControlUI::SetAudioAvailable(bool available, int32_t unavailableEffects)
{
    for (const char* group : kAudioGroups)
        m_parts.Enable(group, available);
    // Only the equaliser bit matters to this panel; other bits in unavailableEffects are ignored.
    const bool equaliserUnheard = unavailableEffects & AudioDriverBridge::kEqualiserFeature;
    // A missing library outranks the bits: available = false shows "hs_audio_missing" whatever
    // they say, and the empty key clears the note.
    m_parts.ShowNote("6533_audio_note", !available ? "hs_audio_missing" : equaliserUnheard ? "hs_eq_unavailable" : "");
}
