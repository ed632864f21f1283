/*
 * Shows a device's lighting and audio-lighting settings in named child controls and turns the
 * page's notifications into changes of the owner's settings. Controls are found by a recursive
 * name search whose hits are cached in m_parts. UpdateLayout enables or disables groups of
 * controls from per-kind tables chosen by mode. HandleNotify dispatches through kHandlers, and
 * most handlers run Apply, which reads the owner's LightInfo, changes it, stores it, refreshes the
 * panel and writes it. The mode combo holds m_modeCount built-in modes followed by the user's
 * saved effects, so an item index is the mode number.
 */
#include "panels/CLightControlUI.h"

#include "panels/LightPanelOwner.h"
#include "panels/PanelProduct.h"
#include "platform/DebugOutput.h"
#include "profile/LightConfigFile.h"
#include "profile/StringUtils.h"
#include "toolkit/ColorPaletteUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/SliderUI.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/UIParse.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kModeItemHeight = 30;

// What a layout row does to a group: leave it as the first step set it, enable or disable it.
enum class Group : uint8_t { Keep, On, Off };
constexpr Group K = Group::Keep, ON = Group::On, OFF = Group::Off;

// The groups every table switches, in column order.
constexpr const char* kGroupNames[] = {
    "deng_7color_check",  // M
    "deng_color_layout",  // C
    "colorpallet_layout", // P
    "deng_light_layout",  // B
    "deng_speed_layout",  // S
    "deng_fx_layout",     // D
};
// Each LayoutRow's groups array has one entry per name here, in the same order.
constexpr size_t kGroups = std::size(kGroupNames);

// One row of a layout table. modes ends at the first -1; a row without modes is the rule for
// every value no other row names. The keyboard rows also switch its own groups and texts.
struct LayoutRow {
    // Up to 12 modes; entries after the -1 are zero but never read, because RowFor stops at the
    // -1.
    int modes[12];
    Group groups[kGroups];
    // When set, the same-mode button is shown, if SetSameModeAvailable allows it.
    bool sameMode;
    // The remaining flags and texts are read only for the keyboard, in declaration order: {..,
    // true, false, true} sets colourGroupOff, and {.., false, true, true, true} sets speedHidden,
    // colourGroupOff and zzccShown.
    bool speedHidden = false;
    bool colourGroupOff = false;
    bool zzccShown = false;
    bool customShown = false;
    bool audioShown = false;
    const char* leftText = nullptr; // "deng_FXL_check", then "deng_FXR_check"
    const char* rightText = nullptr;
};

// Mouse rules: modes 1, 6 and 7 enable every group except the effect one and show the same-mode
// button; a mode no row names, such as 9, falls to the last row with every group disabled.
constexpr LayoutRow kMouseRows[] = {
    {{0, -1}, {OFF, ON, ON, ON, OFF, OFF}, true},
    {{1, 6, 7, -1}, {ON, ON, ON, ON, ON, OFF}, true},
    {{2, 4, -1}, {ON, ON, ON, ON, ON, K}, false},
    {{3, -1}, {OFF, OFF, OFF, ON, ON, OFF}, true},
    {{5, 8, -1}, {OFF, OFF, OFF, ON, ON, OFF}, false},
    {{10, -1}, {OFF, OFF, OFF, OFF, OFF, OFF}, true},
    {{-1}, {OFF, OFF, OFF, OFF, OFF, OFF}, false},
};

// Mouse pad rules, read the same way; the headset uses them too.
constexpr LayoutRow kPadRows[] = {
    {{0, -1}, {ON, ON, ON, ON, ON, K}, false},
    {{1, -1}, {OFF, OFF, OFF, ON, ON, OFF}, true},
    {{2, 4, -1}, {ON, ON, ON, ON, ON, OFF}, true},
    {{3, -1}, {OFF, ON, ON, ON, OFF, OFF}, true},
    {{8, -1}, {OFF, OFF, OFF, OFF, OFF, OFF}, true},
    {{-1}, {OFF, OFF, OFF, OFF, OFF, OFF}, false},
};

// Keyboard rules; a row's direction texts replace the right-to-left and left-to-right defaults, so
// modes 3 and 24 label the two checks clockwise and anticlockwise.
constexpr LayoutRow kKeyboardRows[] = {
    {{1, 2, -1}, {ON, ON, ON, ON, ON, K}, false},
    {{3, 24, -1}, {ON, ON, ON, ON, ON, K}, false, false, false, false, false, false, "light_set_clockwise_text", "light_set_anticlockwise_text"},
    {{4, -1}, {OFF, OFF, OFF, ON, ON, OFF}, true, false, true},
    {{5, 23, -1}, {ON, ON, ON, ON, ON, OFF}, true},
    {{6, -1}, {ON, ON, ON, ON, OFF, OFF}, true},
    {{7, 8, 9, 10, 13, 14, 15, 22, 25, -1}, {ON, ON, ON, ON, ON, OFF}, false},
    {{11, 26, -1}, {OFF, OFF, OFF, ON, ON, OFF}, false, false, true},
    {{12, -1}, {OFF, OFF, OFF, ON, ON, K}, false, false, false, false, false, false, "light_set_down_to_up_text", "light_set_up_to_down_text"},
    {{16, -1}, {ON, ON, ON, ON, OFF, OFF}, false},
    {{17, -1}, {OFF, OFF, OFF, ON, ON, OFF}, false, true, true, true},
    {{18, -1}, {OFF, OFF, OFF, ON, OFF, ON}, false, false, true, false, false, false, "light_set_outside_to_inside_text", "light_set_inside_to_outside_text"},
    {{20, -1}, {OFF, ON, ON, ON, OFF, OFF}, false, true, false, false, true},
    {{21, -1}, {ON, ON, ON, ON, ON, K}, false, false, false, false, false, false, "light_set_up_to_down_text", "light_set_down_to_up_text"},
    {{27, -1}, {OFF, OFF, OFF, ON, ON, OFF}, false},
    {{28, -1}, {OFF, OFF, OFF, OFF, OFF, OFF}, true},
    {{29, -1}, {ON, ON, ON, ON, OFF, K}, false, true, false, false, false, true},
    {{30, -1}, {OFF, OFF, OFF, ON, OFF, OFF}, false, false, true},
    {{-1}, {OFF, OFF, OFF, OFF, OFF, OFF}, false},
};

template <size_t N>
const LayoutRow& RowFor(const LayoutRow (&rows)[N], int mode)
{
    // The first row naming mode wins; when none does, the final row without modes is used, so that
    // row must stay last. Mode -1 never matches, because -1 ends each list before it is compared.
    for (const LayoutRow& row : rows) {
        for (int m : row.modes) {
            if (m < 0)
                break;
            if (m == mode)
                return row;
        }
    }
    return rows[N - 1];
}

DWORD Colour(int red, int green, int blue)
{
    // Packs an opaque ARGB value: (255, 128, 0) gives 0xFFFF8000.
    return 0xFF000000u | static_cast<DWORD>(red) << 16 | static_cast<DWORD>(green) << 8 | static_cast<DWORD>(blue);
}

// The alpha byte is dropped.
uint8_t Red(DWORD argb) { return static_cast<uint8_t>(argb >> 16); }
uint8_t Green(DWORD argb) { return static_cast<uint8_t>(argb >> 8); }
uint8_t Blue(DWORD argb) { return static_cast<uint8_t>(argb); }

// Leading and trailing spaces of a typed name.
std::string Trimmed(const std::string& text)
{
    // Tabs and line breaks are trimmed as well; an all-blank name gives an empty string.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The light item is one byte: the custom effects fill what the modes leave of it.
constexpr int kMaxLightItems = 256;

// The step mode of a custom frame that shows a built-in mode, by the mode's name.
struct StepModeOf {
    const char* modeName;
    uint8_t stepMode;
};
// A built-in mode whose name is not in kStepModes is saved as a static step.
constexpr uint8_t kStepBreathing = 0, kStepStatic = 1, kStepBlink = 2, kStepWave = 4, kStepSpectrum = 5;
constexpr StepModeOf kStepModes[] = {
    {"light_mode_breathing", kStepBreathing}, {"light_mode_static", kStepStatic},    {"light_mode_blink", kStepBlink},
    {"light_mode_wave", kStepWave},           {"light_mode_spectrum", kStepSpectrum},
};

} // namespace

// A notification type and a sender name that HandleNotify matches, with the member it calls.
struct CLightControlUI::Handler {
    const char* type;
    const char* name;
    void (*run)(CLightControlUI& panel, LightPanelOwner& owner);
};

// The two direction checks give direction 1 (deng_FXL_check) and 0 (deng_FXR_check), the same
// values SetDirection takes.
const CLightControlUI::Handler CLightControlUI::kHandlers[] = {
    {"itemselect", "light_combo_modeSelect", [](CLightControlUI& p, LightPanelOwner& o) { p.OnModeSelect(o); }},
    {"valuechanged", "deng_light_slider", [](CLightControlUI& p, LightPanelOwner& o) { p.OnBrightness(o); }},
    {"valuechanged", "deng_speed_slider", [](CLightControlUI& p, LightPanelOwner& o) { p.OnSpeed(o); }},
    {"selectchanged", "deng_7color_check", [](CLightControlUI& p, LightPanelOwner& o) { p.OnMultiColour(o); }},
    {"selectchanged", "deng_FXL_check", [](CLightControlUI& p, LightPanelOwner& o) { p.OnDirection(o, 1); }},
    {"selectchanged", "deng_FXR_check", [](CLightControlUI& p, LightPanelOwner& o) { p.OnDirection(o, 0); }},
    {"colorchanged", "deng_Color_Pallet", [](CLightControlUI& p, LightPanelOwner& o) { p.OnPalette(o); }},
    {"killfocus", "deng_edit_R", [](CLightControlUI& p, LightPanelOwner& o) { p.OnComponentEdit(o, "deng_edit_R"); }},
    {"killfocus", "deng_edit_G", [](CLightControlUI& p, LightPanelOwner& o) { p.OnComponentEdit(o, "deng_edit_G"); }},
    {"killfocus", "deng_edit_B", [](CLightControlUI& p, LightPanelOwner& o) { p.OnComponentEdit(o, "deng_edit_B"); }},
    {"click", "deng_colordp_btn", [](CLightControlUI& p, LightPanelOwner& o) { p.OnColourButton(o); }},
    {"itemselect", "light_combo_ZZCCmodeSelect", [](CLightControlUI& p, LightPanelOwner& o) { p.OnZzccSelect(o); }},
    {"click", "light_effect_save_btn", [](CLightControlUI& p, LightPanelOwner& o) { p.OnSaveEffect(o); }},
    {"click", "light_effect_delete_btn", [](CLightControlUI& p, LightPanelOwner& o) { p.OnDeleteEffect(o); }},
};

void* CLightControlUI::GetInterface(std::string_view name)
{
    if (name == "LightControl")
        return this;
    // Hands out the LightPanelView base for that interface's name.
    if (name == LightPanelView::kInterface)
        return static_cast<LightPanelView*>(this);
    return CHorizontalLayoutUI::GetInterface(name);
}

// ---- controls

CControlUI* CLightControlUI::Part(const std::string& name) const
{
    // Only hits are cached; a name that is not found is searched for again on every call.
    if (auto known = m_parts.find(name); known != m_parts.end())
        return known->second;
    CControlUI* found = nullptr;
    // Depth-first from this panel: each container's children are checked in order. A child with
    // the name ends the search; otherwise that child's own children are searched before the next
    // sibling.
    std::function<void(CControlUI*)> visit = [&](CControlUI* control) {
        auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
        for (int i = 0; container && !found && i < container->GetCount(); ++i) {
            CControlUI* child = container->GetItemAt(i);
            if (child->GetName() == name.c_str())
                found = child;
            else
                visit(child);
        }
    };
    visit(const_cast<CLightControlUI*>(this));
    if (found)
        m_parts.emplace(name, found);
    return found;
}

template <typename T>
T* CLightControlUI::PartAs(const std::string& name, const char* interface) const
{
    CControlUI* control = Part(name);
    return control ? static_cast<T*>(control->GetInterface(interface)) : nullptr;
}

void CLightControlUI::FillModeList(const std::vector<std::string>& names, const std::vector<int>& visible, int maxBrightness,
                                   int maxSpeed)
{
    auto* combo = PartAs<CComboUI>("light_combo_modeSelect", "Combo");
    if (!combo)
        return;
    // Removes every item, custom effects included; FillCustomEffects adds those after m_modeCount.
    combo->RemoveAll();
    m_modeNames = names;
    // m_modeCount marks where custom effects start in the combo, for FillCustomEffects,
    // ShowCustomEffectButtons, StepsFromSettings and the save and delete handlers.
    m_modeCount = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        auto* item = new CListLabelElementUI;
        item->SetFixedHeight(kModeItemHeight);
        // The text is a %[name] reference, and the bare name goes in as user data.
        item->SetText(("%[" + names[i] + "]").c_str());
        item->SetUserData(names[i].c_str());
        // Hidden modes keep their place, so the item index stays the mode number.
        item->SetVisible(i < visible.size() && visible[i] != 0);
        combo->Add(item);
    }
    // The speed slider's maximum is set only when the brightness slider is found too.
    if (auto* brightness = PartAs<CSliderUI>("deng_light_slider", "Slider")) {
        brightness->SetMaxValue(maxBrightness);
        if (auto* speed = PartAs<CSliderUI>("deng_speed_slider", "Slider"))
            speed->SetMaxValue(maxSpeed);
    }
}

void CLightControlUI::FillCustomEffects(const std::vector<std::string>& names)
{
    auto* combo = PartAs<CComboUI>("light_combo_modeSelect", "Combo");
    if (!combo)
        return;
    // Items past the built-in modes are the previous custom effects, and they are dropped first.
    while (combo->GetCount() > m_modeCount)
        combo->RemoveAt(combo->GetCount() - 1);
    for (const std::string& name : names) {
        // With 250 items already in the combo, only the first 6 names are added.
        if (combo->GetCount() >= kMaxLightItems)
            break;
        auto* item = new CListLabelElementUI;
        item->SetFixedHeight(kModeItemHeight);
        // The typed name is set as user text, not as a %[...] reference as the built-in modes are.
        item->SetUserText(name);
        item->SetUserData(name.c_str());
        combo->Add(item);
    }
}

void CLightControlUI::ShowLightInfo(const LightInfo& settings)
{
    SelectLightMode(settings.selectItem);
    SetBrightness(settings.brightness);
    SetSpeed(settings.speed);
    SetRedText(std::to_string(settings.red));
    SetGreenText(std::to_string(settings.green));
    SetBlueText(std::to_string(settings.blue));
    // The palette and the colour button both show the stored colour, made opaque.
    SetPaletteColour(Colour(settings.red, settings.green, settings.blue));
    SetMultiColour(settings.multiColor);
    SelectZzccMode(settings.zzccMode);
    SetDirection(settings.direction);
    // The layout is run once more after every value is in place; SelectLightMode already ran it
    // for the mode alone.
    UpdateLayout(m_kind, settings.selectItem);
}

void CLightControlUI::ShowCustomFramesHint(bool shown)
{
    // The hint takes the place of the effect group.
    ShowPart("light_custom_frames_hint", shown);
    ShowPart("deng_fx_layout", !shown);
}

void CLightControlUI::SetSameModeAvailable(bool available)
{
    m_sameModeAvailable = available;
    // Re-runs the layout for the selected mode so the same-mode button follows the new
    // availability.
    UpdateLayout(m_kind, GetLightMode());
}

void CLightControlUI::SelectLightMode(int mode)
{
    if (auto* combo = PartAs<CComboUI>("light_combo_modeSelect", "Combo"))
        combo->SelectItem(mode, false, false);
    // The layout follows every mode selection, including -1, which gets the last table row.
    UpdateLayout(m_kind, mode);
}

int CLightControlUI::GetLightMode() const
{
    auto* combo = PartAs<CComboUI>("light_combo_modeSelect", "Combo");
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SelectCustomGroup(int index)
{
    if (auto* combo = PartAs<CComboUI>("light_combo_custommodeSelect", "Combo"))
        combo->SelectItem(index, false, false);
}

int CLightControlUI::GetCustomGroup() const
{
    auto* combo = PartAs<CComboUI>("light_combo_custommodeSelect", "Combo");
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SelectZzccMode(int index)
{
    if (auto* combo = PartAs<CComboUI>("light_combo_ZZCCmodeSelect", "Combo"))
        combo->SelectItem(index, false, false);
}

int CLightControlUI::GetZzccMode() const
{
    auto* combo = PartAs<CComboUI>("light_combo_ZZCCmodeSelect", "Combo");
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SetBrightness(int value)
{
    if (auto* slider = PartAs<CSliderUI>("deng_light_slider", "Slider"))
        slider->SetValue(value);
}

int CLightControlUI::GetBrightness() const
{
    auto* slider = PartAs<CSliderUI>("deng_light_slider", "Slider");
    return slider ? slider->GetValue() : 0;
}

void CLightControlUI::SetSpeed(int value)
{
    if (auto* slider = PartAs<CSliderUI>("deng_speed_slider", "Slider"))
        slider->SetValue(value);
}

int CLightControlUI::GetSpeed() const
{
    auto* slider = PartAs<CSliderUI>("deng_speed_slider", "Slider");
    return slider ? slider->GetValue() : 0;
}

void CLightControlUI::SetRedText(const std::string& text)
{
    if (CControlUI* edit = Part("deng_edit_R"))
        edit->SetText(text.c_str());
}

void CLightControlUI::SetGreenText(const std::string& text)
{
    if (CControlUI* edit = Part("deng_edit_G"))
        edit->SetText(text.c_str());
}

void CLightControlUI::SetBlueText(const std::string& text)
{
    if (CControlUI* edit = Part("deng_edit_B"))
        edit->SetText(text.c_str());
}

std::string CLightControlUI::GetRedText() const
{
    CControlUI* edit = Part("deng_edit_R");
    return edit ? std::string(edit->GetText()) : std::string();
}

std::string CLightControlUI::GetGreenText() const
{
    CControlUI* edit = Part("deng_edit_G");
    return edit ? std::string(edit->GetText()) : std::string();
}

std::string CLightControlUI::GetBlueText() const
{
    CControlUI* edit = Part("deng_edit_B");
    return edit ? std::string(edit->GetText()) : std::string();
}

void CLightControlUI::SetPaletteColour(DWORD argb)
{
    if (auto* palette = PartAs<CColorPaletteUI>("deng_Color_Pallet", "ColorPalette"))
        palette->SetSelectColor(argb);
    // The colour button follows the palette.
    SetColourButton(argb);
}

DWORD CLightControlUI::GetPaletteColour() const
{
    auto* palette = PartAs<CColorPaletteUI>("deng_Color_Pallet", "ColorPalette");
    return palette ? palette->GetSelectColor() : kNoPaletteColour;
}

void CLightControlUI::SetColourButton(DWORD argb)
{
    if (CControlUI* button = Part("deng_colordp_btn"))
        button->SetBkColor(argb);
}

DWORD CLightControlUI::GetColourOption(int n) const
{
    CControlUI* option = Part("color_option_" + std::to_string(n));
    // The background colour of the swatch color_option_n, or 0 when there is none.
    return option ? option->GetBkColor() : 0;
}

void CLightControlUI::SetMultiColour(int flag)
{
    if (auto* check = PartAs<COptionUI>("deng_7color_check", "Option"))
        check->Selected(flag != 0, false);
}

int CLightControlUI::GetMultiColour() const
{
    auto* check = PartAs<COptionUI>("deng_7color_check", "Option");
    // 1 only when the check exists and is selected.
    return check && check->IsSelected() ? 1 : 0;
}

void CLightControlUI::SetDirection(int flag)
{
    auto* left = PartAs<COptionUI>("deng_FXL_check", "Option");
    auto* right = PartAs<COptionUI>("deng_FXR_check", "Option");
    // Nothing changes unless both checks exist; nonzero selects the left check and 0 the right
    // one.
    if (!left || !right)
        return;
    left->Selected(flag != 0, false);
    right->Selected(flag == 0, false);
}

void CLightControlUI::ShowSameModeButton(int flag)
{
    // Shown only while SetSameModeAvailable last allowed it.
    ShowPart("deng_same_mode", flag != 0 && m_sameModeAvailable);
}

int CLightControlUI::ComponentOf(const std::string& text)
{
    // Only the leading digits count: "12a" gives 12, while "-5" and "" give 0. The running value
    // is held at 1000 so long input cannot overflow, then capped at kMaxComponent.
    long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = std::min(value * 10 + (c - '0'), 1000L);
    }
    return static_cast<int>(std::min<long>(value, kMaxComponent));
}

// ---- audio page

namespace {

// Every control the audio page's record touches.
constexpr const char* kAudioControls[] = {"audio_BkColor_check",    "audio_FgColor_check",     "deng_7audiocolor_check",
                                          "deng_audioedit_R",       "deng_audioedit_G",        "deng_audioedit_B",
                                          "deng_audioColor_Pallet", "deng_audiocolordp_btn",   "light_audiocolor_layout",
                                          "audiocolorpallet_layout"};
constexpr const char* kAudioEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
constexpr const char* kGainLabels[] = {"R_light_label", "G_light_label", "B_light_label"};
constexpr int kAudioModeStyles = 3; // the audio mode without the colour groups

} // namespace

void CLightControlUI::ShowAudioLightInfo(const AudioLightInfo& record)
{
    auto* combo = PartAs<CComboUI>("light_combo_audiomodeSelect", "Combo");
    // Nothing changes unless the mode combo and every control in kAudioControls exist, so the page
    // is not left half filled.
    if (!combo) {
        platform::DebugOutput(" SetAudioLightInfo control is NULL");
        return;
    }
    for (const char* name : kAudioControls) {
        if (!Part(name)) {
            platform::DebugOutput("GetAudioLightInfo control is NULL");
            return;
        }
    }
    m_audioLight = record;
    combo->SelectItem(record.audioMode, false, false);
    auto* background = PartAs<COptionUI>("audio_BkColor_check", "Option");
    auto* foreground = PartAs<COptionUI>("audio_FgColor_check", "Option");
    auto* seven = PartAs<COptionUI>("deng_7audiocolor_check", "Option");
    // colorTypeFlag 0 shows the background colour and anything else the foreground; the
    // seven-colour check can be on only with the foreground.
    const bool fore = record.colorTypeFlag != 0;
    background->Selected(!fore, false);
    foreground->Selected(fore, false);
    seven->SetEnabled(fore);
    seven->Selected(fore && record.sevenColorFlag != 0, false);
    const int red = fore ? record.foreRed : record.backRed;
    const int green = fore ? record.foreGreen : record.backGreen;
    const int blue = fore ? record.foreBlue : record.backBlue;
    // These parts were checked above, so they are used without null tests.
    Part("deng_audioedit_R")->SetText(std::to_string(red).c_str());
    Part("deng_audioedit_G")->SetText(std::to_string(green).c_str());
    Part("deng_audioedit_B")->SetText(std::to_string(blue).c_str());
    if (auto* palette = PartAs<CColorPaletteUI>("deng_audioColor_Pallet", "ColorPalette"))
        palette->SetSelectColor(Colour(red, green, blue));
    Part("deng_audiocolordp_btn")->SetBkColor(Colour(red, green, blue));
    // Audio mode 3 disables both colour groups; every other mode enables them.
    const bool coloured = record.audioMode != kAudioModeStyles;
    SetGroup("light_audiocolor_layout", coloured);
    SetGroup("audiocolorpallet_layout", coloured);
}

bool CLightControlUI::ReadAudioLightInfo(bool takeColour, AudioLightInfo& record)
{
    auto* seven = PartAs<COptionUI>("deng_7audiocolor_check", "Option");
    auto* background = PartAs<COptionUI>("audio_BkColor_check", "Option");
    auto* foreground = PartAs<COptionUI>("audio_FgColor_check", "Option");
    CControlUI* shown = Part("deng_audiocolordp_btn");
    auto* combo = PartAs<CComboUI>("light_combo_audiomodeSelect", "Combo");
    // Returns false with record untouched if any control is missing.
    if (!seven || !background || !foreground || !shown || !combo) {
        platform::DebugOutput("GetAudioLightInfo control is NULL");
        return false;
    }
    record.sevenColorFlag = seven->IsSelected() ? 1 : 0;
    // With both checks selected, the one that changed last wins.
    const bool back = background->IsSelected(), fore = foreground->IsSelected();
    // Background alone gives 0, while foreground alone or neither gives 1; with both selected, a
    // previous 1 gives 0 and a previous 0 gives 1.
    record.colorTypeFlag = back && (record.colorTypeFlag == 1 || !fore) ? 0 : 1;
    if (takeColour) {
        // The colour button's colour, without its alpha, goes into the foreground or background
        // slot chosen above.
        const DWORD argb = shown->GetBkColor();
        (record.colorTypeFlag ? record.foreRed : record.backRed) = Red(argb);
        (record.colorTypeFlag ? record.foreGreen : record.backGreen) = Green(argb);
        (record.colorTypeFlag ? record.foreBlue : record.backBlue) = Blue(argb);
    }
    // No selection reads as audio mode 0.
    record.audioMode = static_cast<uint8_t>(std::max(combo->GetCurSel(), 0));
    m_audioLight = record;
    return true;
}

DWORD CLightControlUI::GetAudioColourOption(int n) const
{
    CControlUI* option = Part("audiocolor_option_" + std::to_string(n));
    return option ? option->GetBkColor() : 0;
}

DWORD CLightControlUI::GetAudioPaletteColour() const
{
    auto* palette = PartAs<CColorPaletteUI>("deng_audioColor_Pallet", "ColorPalette");
    return palette ? palette->GetSelectColor() : kNoPaletteColour;
}

std::string CLightControlUI::GetAudioEditText(int i) const
{
    // Only components 0-2 (R, G, B).
    if (i < 0 || i >= 3)
        return {};
    CControlUI* edit = Part(kAudioEdits[i]);
    if (!edit) {
        platform::DebugOutput("GetLightAudioColor control is NULL");
        return {};
    }
    return std::string(edit->GetText());
}

void CLightControlUI::ShowAudioStatus(const std::string& key)
{
    CControlUI* label = Part("audio_status_label");
    if (!label)
        return;
    // An empty key hides the label.
    label->SetText(key.empty() ? "" : ("%[" + key + "]").c_str());
    label->SetVisible(!key.empty());
}

void CLightControlUI::ShowAudioGain(int component, int value)
{
    if (component < 0 || component >= 3)
        return;
    if (CControlUI* label = Part(kGainLabels[component]))
        label->SetText((std::string(1, "RGB"[component]) + " " + std::to_string(value)).c_str());
}

// ---- layout rules

void CLightControlUI::SetGroup(const char* name, bool enabled)
{
    // Does nothing when the part is missing, as every setter here does.
    if (CControlUI* group = Part(name))
        group->SetEnabled(enabled);
}

void CLightControlUI::ShowPart(const char* name, bool visible)
{
    if (CControlUI* part = Part(name))
        part->SetVisible(visible);
}

void CLightControlUI::UpdateLayout(int kind, int mode)
{
    const bool keyboard = kind == kPanelKeyboard;
    const bool mouse = kind == kPanelMouse;
    // Other panel kinds leave the page as it is.
    if (!keyboard && !mouse && kind != kPanelMousePad && kind != kPanelHeadset)
        return;
    // The keyboard's own parts go back to their defaults first; the row's flags below only switch
    // them away from these.
    if (keyboard) {
        ShowPart("lightcustom_layout", false);
        ShowPart("deng_speed_layout", true);
        ShowPart("light_combo_ZZCCmodeSelectLayout", false);
        SetGroup("light_color_layout", true);
        ShowPart("light_combo_AudiomodeSelectLayout", false);
        if (auto* tabs = PartAs<CTabLayoutUI>("light_color_tablayout", "TabLayout"))
            tabs->SelectItem(0);
    }
    // Each run starts with the same-mode button hidden and the effect groups enabled; a Keep entry
    // in a row leaves deng_fx_layout as set here.
    ShowSameModeButton(0);
    SetGroup("deng_fx_layout", true);
    SetGroup("lighteffect_layout", true);

    // Keyboard mode 17 enables deng_light_layout and deng_speed_layout and disables the rest, then
    // hides the speed layout, disables the colour layout and shows the ZZCC selector.
    const LayoutRow& row = keyboard ? RowFor(kKeyboardRows, mode) : mouse ? RowFor(kMouseRows, mode) : RowFor(kPadRows, mode);
    for (size_t g = 0; g < kGroups; ++g) {
        if (row.groups[g] != Group::Keep)
            SetGroup(kGroupNames[g], row.groups[g] == Group::On);
    }
    if (keyboard) {
        // Rows without texts get right-to-left for the left check and left-to-right for the right
        // one.
        const char* left = row.leftText ? row.leftText : "light_set_right_to_left_text";
        const char* right = row.rightText ? row.rightText : "light_set_left_to_right_text";
        if (CControlUI* check = Part("deng_FXL_check"))
            check->SetText((std::string("%[") + left + "]").c_str());
        if (CControlUI* check = Part("deng_FXR_check"))
            check->SetText((std::string("%[") + right + "]").c_str());
        if (row.speedHidden)
            ShowPart("deng_speed_layout", false);
        if (row.colourGroupOff)
            SetGroup("light_color_layout", false);
        if (row.zzccShown)
            ShowPart("light_combo_ZZCCmodeSelectLayout", true);
        if (row.customShown)
            ShowPart("lightcustom_layout", true);
        // Audio rows also switch the colour tab to page 1, while the defaults at the top show page
        // 0.
        if (row.audioShown) {
            ShowPart("light_combo_AudiomodeSelectLayout", true);
            if (auto* tabs = PartAs<CTabLayoutUI>("light_color_tablayout", "TabLayout"))
                tabs->SelectItem(1);
        }
    }
    // The button is shown only if it is also available, through ShowSameModeButton.
    if (row.sameMode)
        ShowSameModeButton(1);
    ShowCustomEffectButtons(mode);
}

// Mode -1, every built-in mode and an empty mode list all leave the delete button disabled.
void CLightControlUI::ShowCustomEffectButtons(int mode)
{
    // Only an effect of the user's own can be deleted.
    SetGroup("light_effect_delete_btn", mode >= m_modeCount && m_modeCount > 0);
}

// ---- notification handlers

bool CLightControlUI::HandleNotify(TNotifyUI& msg, LightPanelOwner& owner)
{
    if (!msg.pSender)
        return false;
    const std::string name = msg.pSender->GetName();
    const std::string type = msg.sType;
    std::string prefix;
    int index = -1;
    // Swatch clicks are matched by name prefix and index, so color_option_3 gives index 3, before
    // the table is searched.
    if (type == "click" && SplitNameIndex(name, prefix, index) && index >= 0 && EqualsNoCase(prefix, "color_option_")) {
        OnColourOption(owner, index);
        return true;
    }
    for (const Handler& handler : kHandlers) {
        // Types match exactly and names case-insensitively; the first matching handler runs and
        // the notification counts as handled.
        if (type == handler.type && EqualsNoCase(name, handler.name)) {
            // The keyboard alone has the "ZZCC" sub-modes.
            if (std::strcmp(handler.name, "light_combo_ZZCCmodeSelect") == 0 && owner.Kind() != kPanelKeyboard)
                return false;
            handler.run(*this, owner);
            return true;
        }
    }
    return false;
}

void CLightControlUI::Apply(LightPanelOwner& owner, bool syncOff, const std::function<void(LightInfo&)>& change,
                            const std::function<void()>& panelUpdate)
{
    if (syncOff)
        owner.SetSynchronised(false);
    // Read, change and store on the owner's copy; the panel is then refreshed before the settings
    // are written.
    LightInfo settings = owner.LightSettings();
    change(settings);
    owner.StoreLightSettings(settings);
    // panelUpdate is optional; without it the panel keeps what the handler set before calling
    // Apply.
    if (panelUpdate)
        panelUpdate();
    owner.WriteLightSettings();
}

void CLightControlUI::OnModeSelect(LightPanelOwner& owner)
{
    // -1 means nothing is selected, and then nothing changes.
    const int mode = GetLightMode();
    if (mode < 0)
        return;
    // Re-selects the same item so that UpdateLayout runs for it.
    SelectLightMode(mode);
    Apply(owner, true, [mode](LightInfo& s) { s.selectItem = static_cast<uint8_t>(mode); });
}

void CLightControlUI::OnBrightness(LightPanelOwner& owner)
{
    const int value = GetBrightness();
    SetBrightness(value);
    // The slider value is stored as one byte.
    Apply(owner, true, [value](LightInfo& s) { s.brightness = static_cast<uint8_t>(value); });
}

void CLightControlUI::OnSpeed(LightPanelOwner& owner)
{
    const int value = GetSpeed();
    SetSpeed(value);
    Apply(owner, true, [value](LightInfo& s) { s.speed = static_cast<uint8_t>(value); });
}

void CLightControlUI::OnMultiColour(LightPanelOwner& owner)
{
    const int flag = GetMultiColour();
    SetMultiColour(flag);
    Apply(owner, true, [flag](LightInfo& s) { s.multiColor = static_cast<uint8_t>(flag); });
}

void CLightControlUI::OnDirection(LightPanelOwner& owner, int direction)
{
    SetDirection(direction);
    Apply(owner, true, [direction](LightInfo& s) { s.direction = static_cast<uint8_t>(direction); });
}

void CLightControlUI::ShowComponents(DWORD argb)
{
    SetRedText(std::to_string(Red(argb)));
    SetGreenText(std::to_string(Green(argb)));
    SetBlueText(std::to_string(Blue(argb)));
}

void CLightControlUI::ApplyColour(LightPanelOwner& owner, DWORD argb, bool syncOff)
{
    Apply(
        owner, syncOff,
        [argb](LightInfo& s) {
            s.red = Red(argb);
            s.green = Green(argb);
            s.blue = Blue(argb);
            // Choosing a single colour always turns the multi-colour flag off, both in the
            // settings and on the check.
            s.multiColor = 0;
        },
        [this, argb] {
            ShowComponents(argb);
            SetMultiColour(0);
            SetPaletteColour(argb);
        });
}

void CLightControlUI::OnPalette(LightPanelOwner& owner)
{
    ApplyColour(owner, GetPaletteColour(), true);
}

void CLightControlUI::OnComponentEdit(LightPanelOwner& owner, const std::string& name)
{
    CControlUI* edit = Part(name);
    if (!edit)
        return;
    const int value = ComponentOf(std::string(edit->GetText()));
    // The edit shows the value taken: "255" for anything above, "0" for an empty edit.
    edit->SetText(std::to_string(value).c_str());
    // The other two components come from the owner's stored settings, not from their edits, and
    // those edits are not rewritten.
    const LightInfo current = owner.LightSettings();
    int red = current.red, green = current.green, blue = current.blue;
    (name == "deng_edit_R" ? red : name == "deng_edit_G" ? green : blue) = value;
    const DWORD argb = Colour(red, green, blue);
    Apply(
        owner, true,
        [argb](LightInfo& s) {
            s.red = Red(argb);
            s.green = Green(argb);
            s.blue = Blue(argb);
            s.multiColor = 0;
        },
        [this, argb] {
            SetMultiColour(0);
            SetPaletteColour(argb);
        });
}

void CLightControlUI::OnColourOption(LightPanelOwner& owner, int n)
{
    // A click on a swatch that cannot be found does nothing. Otherwise the swatch's background
    // gets full alpha, so a swatch colour of 0x00FF0000 still applies as opaque red.
    if (!Part("color_option_" + std::to_string(n)))
        return;
    // A preset keeps synchronised lighting as it is.
    ApplyColour(owner, 0xFF000000u | GetColourOption(n), false);
}

bool CLightControlUI::PickColour(const char* swatch, uint32_t& argb)
{
    CControlUI* button = Part(swatch);
    // Fails without the swatch, without a colour dialog callback, or while a dialog is open; the
    // callback gets the swatch's colour and may change it.
    if (!button || !m_colourDialog || m_colourDialogOpen)
        return false;
    argb = button->GetBkColor();
    // One dialog at a time: a click that reaches the page while it is open does nothing.
    m_colourDialogOpen = true;
    const bool chosen = m_colourDialog(argb);
    m_colourDialogOpen = false;
    // The dialog's colour is made opaque whether or not it was chosen.
    argb |= 0xFF000000u;
    return chosen;
}

void CLightControlUI::OnColourButton(LightPanelOwner& owner)
{
    uint32_t argb = 0;
    // Nothing is applied when the dialog is cancelled or cannot open.
    if (PickColour("deng_colordp_btn", argb))
        ApplyColour(owner, argb, true);
}

bool CLightControlUI::PickAudioColour(uint32_t& argb)
{
    // Only picks; the caller decides what to do with the colour.
    return PickColour("deng_audiocolordp_btn", argb);
}

void CLightControlUI::OnZzccSelect(LightPanelOwner& owner)
{
    // -1 means no sub-mode is selected, and then nothing changes.
    const int zzcc = GetZzccMode();
    if (zzcc < 0)
        return;
    SelectZzccMode(zzcc);
    // Unlike the other handlers, this leaves synchronised lighting on.
    Apply(owner, false, [zzcc](LightInfo& s) { s.zzccMode = static_cast<uint8_t>(zzcc); });
}

// ---- custom effects

std::vector<LightEffectStep> CLightControlUI::StepsFromSettings(const LightPanelOwner& owner) const
{
    const LightInfo settings = owner.LightSettings();
    const int mode = settings.selectItem;
    // Modes past the built-in ones are saved effects whose stored steps are copied; a position
    // past the saved list gives no steps.
    if (mode >= m_modeCount) {
        // A custom effect saved under another name keeps its frames.
        const LightConfigFile config(owner.EffectFolder());
        // Saved effects are looked up under the owner's family index.
        const auto effects = config.Effects(owner.FamilyLightIndex());
        const size_t position = static_cast<size_t>(mode - m_modeCount);
        return position < effects.size() ? config.ReadSteps(effects[position].id) : std::vector<LightEffectStep>{};
    }
    LightEffectStep step;
    // A built-in mode becomes one step holding the panel's current values, lasting kSavedStepMs
    // for one cycle. It is static unless its name is in kStepModes.
    step.mode = kStepStatic;
    const std::string name = mode < static_cast<int>(m_modeNames.size()) ? m_modeNames[static_cast<size_t>(mode)] : std::string();
    for (const StepModeOf& known : kStepModes) {
        if (name == known.modeName)
            step.mode = known.stepMode;
    }
    // The off mode is saved as a step with brightness 0.
    step.brightness = name == "light_mode_off" ? 0 : settings.brightness;
    step.speed = settings.speed;
    step.direction = settings.direction;
    step.multiColor = settings.multiColor;
    step.red = settings.red;
    step.green = settings.green;
    step.blue = settings.blue;
    step.time = kSavedStepMs;
    step.cycles = 1;
    return {step};
}

void CLightControlUI::OnSaveEffect(LightPanelOwner& owner)
{
    // Without an effect folder there is nowhere to save.
    if (owner.EffectFolder().empty())
        return;
    LightConfigFile config(owner.EffectFolder());
    const int family = owner.FamilyLightIndex();
    const size_t saved = config.Effects(family).size();
    // There is no room once built-in modes and saved effects together reach kMaxLightItems.
    if (m_modeCount + static_cast<int>(saved) >= kMaxLightItems)
        return;
    CControlUI* edit = Part("light_effect_name_edit");
    std::string name = edit ? Trimmed(std::string(edit->GetText())) : std::string();
    if (name.empty())
        name = std::string(CResourceManager::GetInstance().GetText("light_effect_default_name")) + " " + std::to_string(saved + 1);
    const int index = config.SaveEffect(family, name, StepsFromSettings(owner));
    // A negative index means the save failed, and the panel is left as it was.
    if (index < 0)
        return;
    // The name edit is emptied only after a successful save.
    if (edit)
        edit->SetText("");
    // The panel is refilled before the new mode is selected.
    owner.RefillLightPanel();
    // The new effect's item follows the built-in modes: 31 modes and index 2 give mode 33.
    const int mode = m_modeCount + index;
    SelectLightMode(mode);
    Apply(owner, true, [mode](LightInfo& s) { s.selectItem = static_cast<uint8_t>(mode); });
}

void CLightControlUI::OnDeleteEffect(LightPanelOwner& owner)
{
    const int mode = GetLightMode();
    // Built-in modes, and -1 for no selection, cannot be deleted.
    if (mode < m_modeCount)
        return;
    LightConfigFile config(owner.EffectFolder());
    // A nonzero result leaves the panel and settings unchanged.
    if (config.RemoveEffect(owner.FamilyLightIndex(), mode - m_modeCount) != 0)
        return;
    owner.RefillLightPanel();
    // Falls back to mode 0 once the effect is gone.
    SelectLightMode(0);
    // Mode 0 is also stored and written through Apply, replacing the deleted effect in the owner's
    // settings.
    Apply(owner, true, [](LightInfo& s) { s.selectItem = 0; });
}
