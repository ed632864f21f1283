// The keyboard page: what each control of "keyboarddevice.xml" does, per-key colours and how
// RefreshPage shows the profile. Every change follows one order: working copy, profile object,
// profile file, device.

#include "device/keyboard/COrlithKeyboardDevice.h"

#include "device/lighting/KeyboardLightEngine.h"
#include "panels/LightPanelView.h"
#include "panels/NotifySender.h"
#include "profile/StringUtils.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/SliderUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"

#include <algorithm>

namespace {

using Field = KeyboardSystemSettings::Field;

// The count of option buttons in each indexed choice group (polling rate, repeat delay). A
// selection at or past it is ignored by the indexed branch, and a stored value at or past it is
// shown as option 0.
constexpr int kChoiceOptions = CKeyboardProfiledata::kChoices;
// Function panel types 0 and 1 both count as the lighting tab. SelectKey paints the clicked key
// only there.
constexpr int kLightingPanel = 1; // the page opens on it (0)
constexpr int kCustomColourMode = KeyboardSettingsRecord::kCustomColourMode;
constexpr int kMacroPanel = 3;      // "macro_Op_tab"
constexpr int kMacroPanelAgain = 8; // the other type that shows the macro editor
// The values that reset_repeat_btn stores into the profile. Like the slider, they are never
// written to the keyboard.
constexpr uint16_t kDefaultRepeatRate = 20;
constexpr uint16_t kDefaultRepeatDelay = 1;

// The flag options and the settings value each sets.
struct FlagRow {
    const char* name;
    Field field;
};
// A flag option stores 1 when it is selected and 0 when it is cleared. It then writes the settings
// record to the keyboard.
constexpr FlagRow kFlagRows[] = {
    {"6flag_option", Field::SixKeyFlag},
    {"wflag_option", Field::WFlag},
    {"winlockflag_option", Field::WinFlag},
};

// Asks the control for the named toolkit interface and casts the result. A null control gives
// null, so a failed Control lookup can be passed straight in and checked once.
template <typename T>
T* As(CControlUI* control, const char* interface)
{
    return control ? static_cast<T*>(control->GetInterface(interface)) : nullptr;
}

// Skips null options and options already in the wanted state, so a page refresh calls Selected
// only for real changes.
void SelectQuietly(COptionUI* option, bool selected)
{
    if (option && option->IsSelected() != selected)
        option->Selected(selected, false);
}

} // namespace

// Finds a named control inside this page through the paint manager. The result is null when the
// page has no manager yet or no control has that name.
CControlUI* COrlithKeyboardDevice::Control(const std::string& name)
{
    CPaintManagerUI* manager = GetManager();
    return manager ? manager->FindSubControlByName(this, name.c_str()) : nullptr;
}

// Routes a toolkit notice to at most one handler by its type and sender name. The first match
// returns, and notices without a sender are dropped.
void COrlithKeyboardDevice::OnPageNotify(TNotifyUI& msg)
{
    const NotifySender sender(msg);
    if (!sender.present)
        return;

    // Only the newly selected option of an indexed group counts. For example, selecting
    // polling_rate_option_2 stores ReportRate 2 and writes the record. A deselection or an
    // out-of-range index falls through to the checks below.
    if (msg.sType == "selectchanged" && sender.Indexed() && sender.selected && sender.index < kChoiceOptions) {
        if (sender.prefix == "polling_rate_option_")
            return OnSystemValue(Field::ReportRate, sender.index, true);
        // The repeat delay is stored in the profile only. Its label is reset to its localised text
        // key first.
        if (sender.prefix == "repeat_delay_check_") {
            if (CControlUI* label = Control("repeat_delay_time_label1"))
                label->SetText("%[Repeat_Delay_Time]");
            return OnSystemValue(Field::RepeatDelay, sender.index, false);
        }
    }
    if (msg.sType == "selectchanged") {
        for (const FlagRow& row : kFlagRows) {
            if (sender.name == row.name)
                return OnSystemValue(row.field, sender.selected ? 1 : 0, true);
        }
    }
    // Both the final value and the dragging value are stored, so the profile follows the slider
    // thumb. The device is not written.
    if ((msg.sType == "valuechanged" || msg.sType == "movevaluechanged") && sender.name == "repeat_rate_slider") {
        if (auto* slider = As<CSliderUI>(msg.pSender, "Slider"))
            OnSystemValue(Field::RepeatRate, slider->GetValue(), false);
        return;
    }
    // Reset stores both defaults and then redraws the system controls. Without the redraw, the
    // slider and the delay options would still show the old values.
    if (msg.sType == "click" && sender.name == "reset_repeat_btn") {
        OnSystemValue(Field::RepeatRate, kDefaultRepeatRate, false);
        OnSystemValue(Field::RepeatDelay, kDefaultRepeatDelay, false);
        return ShowSystemSettings();
    }
    // The off button paints with 0 (black); the other button asks for a colour.
    if (msg.sType == "click" && (sender.name == "custom_bright_color_btn" || sender.name == "custom_off_color_btn"))
        return OnPaintColourButton(sender.name == "custom_off_color_btn");
    if (msg.sType == "click_select_end" && sender.name == "keyboard_device_key_light")
        return OnSelectionEnd();
    if (msg.sType == "itemselect" && sender.name == "light_combo_custommodeSelect")
        return OnCustomGroupSelect();
}

// A read-modify-write of the profile's system settings: one field changes and the profile is
// saved. The settings record (WriteProfileRecord(0, 0)) is sent only when writeDevice is true. The
// value is clamped to 0-65535, so -3 stores 0 and 70000 stores 65535.
void COrlithKeyboardDevice::OnSystemValue(Field field, int value, bool writeDevice)
{
    KeyboardSystemSettings system = m_profile.GetKeyboardSystem();
    system.values[field] = static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
    m_profile.SetKeyboardSystem(system);
    SaveProfile();
    // Repeat rate and delay live in the profile only; the desktop's own settings stay.
    if (writeDevice)
        m_commands.WriteProfileRecord(0, 0);
}

// Mirrors the profile's system settings onto the two option groups, the flag options and the
// slider. A stored ReportRate at or past kChoiceOptions selects option 0.
void COrlithKeyboardDevice::ShowSystemSettings()
{
    const KeyboardSystemSettings system = m_profile.GetKeyboardSystem();
    // A stored choice past the options shows the first one.
    auto choice = [&](Field field) { return system.values[field] < kChoiceOptions ? system.values[field] : 0; };
    for (int i = 0; i < kChoiceOptions; ++i) {
        SelectQuietly(As<COptionUI>(Control("polling_rate_option_" + std::to_string(i)), "Option"), i == choice(Field::ReportRate));
        SelectQuietly(As<COptionUI>(Control("repeat_delay_check_" + std::to_string(i)), "Option"), i == choice(Field::RepeatDelay));
    }
    for (const FlagRow& row : kFlagRows)
        SelectQuietly(As<COptionUI>(Control(row.name), "Option"), system.values[row.field] != 0);
    if (auto* slider = As<CSliderUI>(Control("repeat_rate_slider"), "Slider"))
        slider->SetValue(system.values[Field::RepeatRate]);
}

// Redraws the whole page from the profile. The custom colour page is put into the light panel's
// combo after the panel itself is shown.
void COrlithKeyboardDevice::RefreshPage()
{
    ShowSystemSettings();
    ShowLightPanel();
    if (LightPanelView* panel = LightPanel())
        panel->SelectCustomGroup(m_profile.GetCustomLightGroup());
    // The audio page shows the profile's audio-light record.
    COrlithUSBDevice::SetAudioLightColour(m_profile.GetAudioLightInfo());
    ShowPaintColour();
}

// Shows the record through the base class and also stores it in the profile. RefreshPage calls the
// base class directly, so redisplaying the profile's record does not store it again.
void COrlithKeyboardDevice::SetAudioLightColour(const AudioLightInfo& record)
{
    COrlithUSBDevice::SetAudioLightColour(record);
    m_profile.SetAudioLightInfo(record);
}

// ---- per-key colours

void COrlithKeyboardDevice::ShowPaintColour()
{
    // The swatch gets an opaque alpha byte over the 0x00RRGGBB paint colour; for example,
    // 0x00FF0000 is shown as 0xFFFF0000.
    if (CControlUI* swatch = Control("custom_paint_color_swatch"))
        swatch->SetBkColor(0xFF000000u | m_paintColour);
}

// The dialog edits the current colour with full alpha. A missing dialog or a cancel leaves the
// paint colour unchanged, and SetPaintColour drops the alpha the dialog returns.
void COrlithKeyboardDevice::OnPaintColourButton(bool off)
{
    if (off) {
        SetPaintColour(0);
    } else {
        uint32_t argb = 0xFF000000u | m_paintColour;
        if (!m_colourDialog || !m_colourDialog(argb))
            return;
        SetPaintColour(argb);
    }
    ShowPaintColour();
}

// The base class handles the selection first. Only on the lighting tab does the click also paint
// that single key.
void COrlithKeyboardDevice::SelectKey(int index)
{
    COrlithUSBDevice::SelectKey(index);
    if (GetFunctionPanel() <= kLightingPanel)
        PaintKeys({index});
}

void COrlithKeyboardDevice::ShowFunctionPanel(int type)
{
    COrlithUSBDevice::ShowFunctionPanel(type);
    // Types 3 and 8 both show the macro editor. The picture is hidden for either of them and shown
    // for every other type.
    const bool macros = type == kMacroPanel || type == kMacroPanelAgain;
    if (CControlUI* picture = Control("device_picture_layout"))
        picture->SetVisible(!macros);
}

// After a drag selection, collects every selected key button, clears its selection and paints all
// of them in one call. One profile save and one colour page write then cover the whole selection.
// A button's position in KeyButtons is taken as its key index.
void COrlithKeyboardDevice::OnSelectionEnd()
{
    std::vector<int> keys;
    const std::vector<CControlUI*>& buttons = KeyButtons();
    for (size_t j = 0; j < buttons.size(); ++j) {
        auto* button = As<CDeviceKeyButtonUI>(buttons[j], "DeviceKeyButton");
        if (button && button->IsKeySelected()) {
            keys.push_back(static_cast<int>(j));
            button->SetKeySelected(false);
        }
    }
    if (!keys.empty())
        PaintKeys(keys);
}

// Packs the profile's colours for the current custom page at full brightness (255), one light per
// LightCount. The stored per-key brightness is not used here.
std::vector<uint32_t> COrlithKeyboardDevice::CustomColourLights()
{
    const std::vector<LightColor> colours = m_profile.GetCustomLightColors(m_profile.GetCustomLightGroup(), LightCount());
    std::vector<uint32_t> lights;
    lights.reserve(colours.size());
    for (const LightColor& colour : colours)
        lights.push_back(lighting::PackLight({colour.red, colour.green, colour.blue}, 255));
    return lights;
}

// Only groups 0 to kCustomGroups-1 are taken. A missing panel (-1) or an out-of-range index
// changes nothing.
void COrlithKeyboardDevice::OnCustomGroupSelect()
{
    LightPanelView* panel = LightPanel();
    const int group = panel ? panel->GetCustomGroup() : -1;
    if (group < 0 || group >= CKeyboardProfiledata::kCustomGroups)
        return;
    // The order is: the profile's group, the profile's light settings, the file, the settings
    // record to the keyboard, then the engine's colours. The colour page itself is sent only while
    // the custom colour mode is active.
    panel->SelectCustomGroup(group);
    m_profile.SetCustomLightGroup(group);
    SaveProfile();
    LightInfo light = GetLightSettings();
    light.customGroup = static_cast<uint8_t>(group);
    SetLightSettings(light);
    SaveProfile();
    m_commands.WriteProfileRecord(0, 0);
    const std::vector<uint32_t> colours = CustomColourLights();
    WithEngine([&colours](LightEngine& engine) { static_cast<KeyboardLightEngine&>(engine).SetCustomColours(colours); });
    if (light.selectItem == kCustomColourMode)
        m_commands.WriteCustomColours(group);
}

// Works on a full kKeyCount page, so keys past LightCount can still be painted; indexes outside
// the page are skipped. Each painted key gets the paint colour at the profile's current
// brightness.
void COrlithKeyboardDevice::PaintKeys(const std::vector<int>& keys)
{
    const int group = m_profile.GetCustomLightGroup();
    std::vector<LightColor> colours = m_profile.GetCustomLightColors(group, KeyboardKeyMap::kKeyCount);
    LightInfo light = m_profile.GetLightInfo();
    const LightColor paint{static_cast<uint8_t>(m_paintColour >> 16), static_cast<uint8_t>(m_paintColour >> 8),
                           static_cast<uint8_t>(m_paintColour), light.brightness};
    for (int key : keys) {
        if (key >= 0 && key < static_cast<int>(colours.size()))
            colours[static_cast<size_t>(key)] = paint;
    }
    m_profile.SetCustomLightColors(colours, group);
    // Painting shows the custom colours.
    const bool modeChanged = light.selectItem != kCustomColourMode;
    if (modeChanged) {
        light.oldLedMode = light.selectItem;
        light.selectItem = kCustomColourMode;
        SetLightSettings(light);
        SetSynchronised(false);
    }
    SaveProfile();
    LoadLightState();
    if (LightPanelView* panel = LightPanel())
        panel->ShowLightInfo(light);
    if (modeChanged)
        m_commands.WriteProfileRecord(0, 0);
    m_commands.WriteCustomColours(group);
}
