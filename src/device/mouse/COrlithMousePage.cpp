// The mouse page: what each control of "mousedevice.xml" does, and how RefreshPage shows the
// profile. Every change follows one order: working copy, profile object, profile file, device.
//
// Index: notification dispatch · resolution stages · other settings · showing the page · key
// and lighting information.

#include "device/mouse/COrlithMouseDevice.h"

#include "device/DeviceKind.h"
#include "device/DeviceMessages.h"
#include "macro/KeyCodeTable.h"
#include "macro/MacroConfigFile.h"
#include "panels/NotifySender.h"
#include "profile/OfferedValues.h"
#include "profile/StringUtils.h"
#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/LabelUI.h"
#include "toolkit/ListContainerElementUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/SliderUI.h"
#include "toolkit/TabLayoutUI.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kStages = static_cast<int>(CMouseProfiledata::kMaxDpiStages);
constexpr int kReportRateOptions = 5;
constexpr int kTwoWayOptions = 2;
// The logo combo's third item is stored as 6; every other item of that combo is stored as its
// index.
constexpr int kStoredLogoModeOfItem2 = 6;
// The logo's own light mode 0 is off; the logo's spot is light 14 of the picture.
constexpr int kLogoOff = 0;
constexpr int kLogoLight = 14;
// The range of the tavix edit and slider: typed values are clamped to 200..6500.
constexpr int kTavixMin = 200;
constexpr int kTavixMax = 6500;
constexpr int kButtonRows = 11;
constexpr DWORD kKeyTitleColour = 0xFFFFFFFF;
constexpr DWORD kKeyTextColour = 0xFF0099FF;

template <typename T>
T* As(CControlUI* control, const char* interface)
{
    // A missing control gives nullptr; otherwise the control is asked for the named interface.
    return control ? static_cast<T*>(control->GetInterface(interface)) : nullptr;
}

std::string Indexed(const char* prefix, int index)
{
    // For example Indexed("DPI_slider_", 3) gives "DPI_slider_3".
    return prefix + std::to_string(index);
}

// A decimal text; empty or anything else reads as 0.
int NumberOf(const std::string& text)
{
    // atoi reads leading digits only: "12 min" gives 12.
    return std::atoi(text.c_str());
}

// The option rows of the system words that a choice of N sets.
struct OptionRow {
    const char* prefix;
    MouseSystemSettings::Word word;
    int count;
};
// Option control prefix + N sets the word to N, and only when N is below count:
// "polling_rate_option_5" is ignored.
constexpr OptionRow kOptionRows[] = {
    {"polling_rate_option_", MouseSystemSettings::ReportRate, kReportRateOptions},
    {"Silent_Altitude_option_", MouseSystemSettings::SilentAltitude, kTwoWayOptions},
    {"Linear_Calibration_option_", MouseSystemSettings::LinearCalibration, kTwoWayOptions},
    {"Ripple_option_", MouseSystemSettings::Ripple, kTwoWayOptions},
};

// Combos whose item user data is the stored number, and those whose item index is.
struct ComboRow {
    const char* name;
    MouseSystemSettings::Word word;
    bool byUserData;
};
constexpr ComboRow kComboRows[] = {
    {"ble_sleep1_combo", MouseSystemSettings::BleSleep1, true},
    {"ble_sleep2_combo", MouseSystemSettings::BleSleep2, true},
    {"device_sleep1_combo", MouseSystemSettings::DeviceSleep1, true},
    {"device_sleep2_combo", MouseSystemSettings::DeviceSleep2, true},
    {"Anti_Shake_combo_timeSelect", MouseSystemSettings::KeyDebounceTime, false},
    {"logo_led_mode_combo", MouseSystemSettings::LogoLedMode, false},
};

// The pointer preferences: stored in the profile only, never sent to the mouse.
struct SliderRow {
    const char* name;
    MouseSystemSettings::Word word;
};
constexpr SliderRow kSliderRows[] = {
    {"double_click_slider", MouseSystemSettings::DoubleClickTime},
    {"pointer_speed_slider", MouseSystemSettings::MouseSpeed},
    {"scroll_speed_slider", MouseSystemSettings::WheelScrollLines},
};

void SelectQuietly(COptionUI* option, bool selected)
{
    // An option is changed only when its state differs, and then with the second argument false.
    if (option && option->IsSelected() != selected)
        option->Selected(selected, false);
}

DWORD StageColour(const DpiStage& stage)
{
    // Builds an opaque ARGB colour: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    return 0xFF000000u | static_cast<DWORD>(stage.red) << 16 | static_cast<DWORD>(stage.green) << 8 | stage.blue;
}

// The item of a sleep combo that holds the minutes; a number the list does not offer gets an
// item of its own in order, so the page shows what the mouse holds.
int SleepItem(CComboUI& combo, int minutes)
{
    // The insert point starts at the end and moves to the first offered value above minutes: with
    // items 1, 5 and 10, the value 7 is inserted at index 2, 5 returns 1 and 20 is appended at 3.
    int at = combo.GetCount();
    for (int i = 0; i < combo.GetCount(); ++i) {
        const int offered = NumberOf(combo.GetItemAt(i)->GetUserData());
        if (offered == minutes)
            return i;
        if (offered > minutes && at == combo.GetCount())
            at = i;
    }
    auto* item = new CListLabelElementUI;
    item->SetText((std::to_string(minutes) + " min").c_str());
    item->SetUserData(std::to_string(minutes).c_str());
    // The new item copies the first item's height; an empty combo has no first item and simply
    // gets the item at 0.
    if (CControlUI* first = combo.GetItemAt(0))
        item->SetFixedHeight(first->GetFixedHeight());
    combo.AddAt(item, at);
    return at;
}

} // namespace

CControlUI* COrlithMouseDevice::Control(const std::string& name)
{
    CPaintManagerUI* manager = GetManager();
    // Searches only this page's own controls; without a paint manager every lookup gives nullptr.
    return manager ? manager->FindSubControlByName(this, name.c_str()) : nullptr;
}

std::string COrlithMouseDevice::Translate(const std::string& key)
{
    CLabelUI* translator = As<CLabelUI>(Control("text_test"), "Label");
    if (!translator)
        return key;
    // The hidden "text_test" label is used to look up the "%[key]" text, and its result is read
    // back; without that label the key itself is returned.
    translator->SetText(("%[" + key + "]").c_str());
    return translator->GetText();
}

void COrlithMouseDevice::OnPageNotify(TNotifyUI& msg)
{
    const NotifySender sender(msg);
    // Notices from controls the sender helper cannot place are ignored.
    if (!sender.present)
        return;

    if (sender.Indexed() && sender.index < kStages) {
        // Only the newly selected check is handled; the selectchanged sent by the check that lost
        // its selection is ignored.
        if (msg.sType == "selectchanged" && sender.prefix == "DPI_select_check_" && sender.selected)
            return OnDpiSelect(sender.index);
        if (msg.sType == "selectchanged" && sender.prefix == "DPI_enable_check_")
            return OnDpiEnable(sender.index);
        // valuechanged marks the slider's release and movevaluechanged its dragging, which is
        // passed on as moving.
        if ((msg.sType == "valuechanged" || msg.sType == "movevaluechanged") && sender.prefix == "DPI_slider_")
            return OnDpiSlider(sender.index, msg.sType == "movevaluechanged");
        if (msg.sType == "killfocus" && sender.prefix == "DPI_edit_")
            return OnDpiEdit(sender.index);
        if (msg.sType == "click" && sender.prefix == "DPI_color_option_")
            return OnDpiColour(sender.index);
        if (msg.sType == "killfocus" && sender.prefix == "tavix_DPI_edit_")
            return OnTavixEdit(sender.index);
        if (msg.sType == "movevaluechanged" && sender.prefix == "tavix_DPI_slider_") {
            // While the tavix slider is dragged, only its edit follows; nothing is stored.
            if (CControlUI* edit = Control(Indexed("tavix_DPI_edit_", sender.index)))
                edit->SetText(std::to_string(As<CSliderUI>(msg.pSender, "Slider")->GetValue()).c_str());
            return;
        }
    }
    if (msg.sType == "selectchanged" && sender.Indexed()) {
        if (sender.prefix == "mouse_device_seting_option_" && sender.selected)
            return OnSettingsPart(sender.index);
        // Option rows are matched by prefix, and an index beyond the row's count falls through.
        for (const OptionRow& row : kOptionRows) {
            if (sender.prefix == row.prefix && sender.selected && sender.index < row.count)
                return OnSystemWord(row.word, sender.index, true);
        }
    }
    // The check boxes change only the profile file, never the mouse.
    if (msg.sType == "selectchanged" && sender.name == "pointer_precision_check")
        return OnSystemWord(MouseSystemSettings::PointerPrecision, sender.selected ? 1 : 0, false);
    if (msg.sType == "selectchanged" && sender.name == "scrolls_page_check")
        return OnSystemWord(MouseSystemSettings::ScrollPage, sender.selected ? 1 : 0, false);
    if (msg.sType == "valuechanged") {
        for (const SliderRow& row : kSliderRows) {
            if (sender.name == row.name) {
                if (row.word == MouseSystemSettings::WheelScrollLines) {
                    // A line count chosen means scrolling by lines, not by pages.
                    SelectQuietly(As<COptionUI>(Control("scrolls_page_check"), "Option"), false);
                    MouseSystemSettings system = m_profile.GetMouseSystem();
                    system.words[MouseSystemSettings::ScrollPage] = 0;
                    // The page flag is cleared in the profile before OnSystemWord reads the system
                    // words again, so one SaveProfile stores both changes.
                    m_profile.SetMouseSystem(system);
                }
                // The slider is read through its progress interface.
                return OnSystemWord(row.word, As<CProgressUI>(msg.pSender, "Progress")->GetValue(), false);
            }
        }
    }
    if (msg.sType == "itemselect")
        OnComboSelect(msg.pSender, sender.name);
}

// ---- resolution stages

std::vector<DpiStage> COrlithMouseDevice::StagesWith(int stage)
{
    std::vector<DpiStage> stages = m_profile.GetDpiStages();
    // Missing stages are added as default DpiStage values: three stages with stage 5 asked for
    // give six.
    if (static_cast<int>(stages.size()) <= stage)
        stages.resize(static_cast<size_t>(stage) + 1);
    return stages;
}

void COrlithMouseDevice::ShowStageValue(int stage, int index)
{
    if (CControlUI* edit = Control(Indexed("DPI_edit_", stage)))
        edit->SetText(std::to_string(m_commands.Sensor().IndexToDpi(index)).c_str());
}

void COrlithMouseDevice::OnDpiSelect(int stage)
{
    // Selecting a stage also stores every slider's current value into its stage, so the record
    // written carries the whole page.
    m_profile.SetActiveStage(stage);
    ShowStageChecks(stage);
    std::vector<DpiStage> stages = StagesWith(stage);
    for (int i = 0; i < kStages; ++i) {
        auto* slider = As<CSliderUI>(Control(Indexed("DPI_slider_", i)), "Slider");
        if (!slider)
            continue;
        // Stages beyond the profile's list are grown one by one, only up to the sliders that
        // exist.
        if (static_cast<int>(stages.size()) <= i)
            stages.resize(static_cast<size_t>(i) + 1);
        m_commands.Sensor().StoreIndex(stages[static_cast<size_t>(i)], slider->GetValue());
    }
    m_profile.SetDpiStages(stages);
    StoreAndWrite();
}

void COrlithMouseDevice::OnDpiSlider(int stage, bool moving)
{
    auto* slider = As<CSliderUI>(Control(Indexed("DPI_slider_", stage)), "Slider");
    if (!slider)
        return;
    // The edit shows the DPI of the slider's index, both while dragging and on release.
    ShowStageValue(stage, slider->GetValue());
    if (moving) {
        // While dragging, nothing is stored; the checks are shown again and the return comes
        // before any write.
        ShowStageChecks(m_profile.GetActiveStage());
        return;
    }
    std::vector<DpiStage> stages = StagesWith(stage);
    m_commands.Sensor().StoreIndex(stages[static_cast<size_t>(stage)], slider->GetValue());
    m_profile.SetDpiStages(stages);
    StoreAndWrite();
}

void COrlithMouseDevice::OnDpiEdit(int stage)
{
    CControlUI* edit = Control(Indexed("DPI_edit_", stage));
    if (!edit)
        return;
    // Typed values below kMinTypedDpi are raised to it; empty text reads as 0 and is raised too.
    const int typed = std::max(NumberOf(edit->GetText()), static_cast<int>(MouseSensor::kMinTypedDpi));
    const int index = m_commands.Sensor().DpiToIndex(typed);
    if (auto* slider = As<CSliderUI>(Control(Indexed("DPI_slider_", stage)), "Slider"))
        slider->SetValue(index);
    // The edit is rewritten from the index, so it shows the DPI the sensor can hold, not the typed
    // text.
    ShowStageValue(stage, index);
    std::vector<DpiStage> stages = StagesWith(stage);
    m_commands.Sensor().StoreIndex(stages[static_cast<size_t>(stage)], index);
    m_profile.SetDpiStages(stages);
    StoreAndWrite();
}

void COrlithMouseDevice::OnDpiEnable(int stage)
{
    auto* check = As<COptionUI>(Control(Indexed("DPI_enable_check_", stage)), "Option");
    if (!check)
        return;
    const bool enabled = check->IsSelected();
    if (CControlUI* layout = Control(Indexed("DPI_layout_", stage)))
        layout->SetEnabled(enabled);
    std::vector<COptionUI*> selectedChecks;
    for (int i = 0; i < kStages; ++i) {
        auto* each = As<COptionUI>(Control(Indexed("DPI_enable_check_", i)), "Option");
        if (!each)
            continue;
        // Switching a stage on unlocks every enable check except the active stage's.
        if (enabled)
            each->SetEnabled(i != m_profile.GetActiveStage());
        if (each->IsSelected())
            selectedChecks.push_back(each);
    }
    // The last enabled stage cannot be switched off.
    if (!enabled && selectedChecks.size() == 1)
        selectedChecks.front()->SetEnabled(false);
    std::vector<DpiStage> stages = StagesWith(stage);
    stages[static_cast<size_t>(stage)].enabled = enabled ? 1 : 0;
    m_profile.SetDpiStages(stages);
    StoreAndWrite();
}

void COrlithMouseDevice::OnDpiColour(int stage)
{
    CControlUI* option = Control(Indexed("DPI_color_option_", stage));
    // The open flag blocks a second dialog while the first one's loop is still running.
    if (!option || !m_colourDialog || m_colourDialogOpen)
        return;
    // The dialog starts from the option's current background colour.
    uint32_t colour = option->GetBkColor();
    m_colourDialogOpen = true;
    const bool chosen = m_colourDialog(colour);
    m_colourDialogOpen = false;
    if (!chosen)
        return;
    // The option is shown opaque whatever alpha the dialog returned.
    option->SetBkColor(0xFF000000u | colour);
    std::vector<DpiStage> stages = StagesWith(stage);
    DpiStage& changed = stages[static_cast<size_t>(stage)];
    // The colour is split as ARGB: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99.
    changed.red = static_cast<uint8_t>(colour >> 16);
    changed.green = static_cast<uint8_t>(colour >> 8);
    changed.blue = static_cast<uint8_t>(colour);
    m_profile.SetDpiStages(stages);
    StoreAndWrite();
}

void COrlithMouseDevice::OnTavixEdit(int stage)
{
    CControlUI* edit = Control(Indexed("tavix_DPI_edit_", stage));
    if (!edit)
        return;
    // For example "9000" becomes 6500 and empty text becomes 200; only the edit and slider are
    // changed.
    const int value = std::clamp(NumberOf(edit->GetText()), kTavixMin, kTavixMax);
    edit->SetText(std::to_string(value).c_str());
    if (auto* slider = As<CSliderUI>(Control(Indexed("tavix_DPI_slider_", stage)), "Slider"))
        slider->SetValue(value);
}

// ---- other settings

void COrlithMouseDevice::OnSystemWord(int word, int value, bool writeDevice)
{
    MouseSystemSettings system = m_profile.GetMouseSystem();
    // Negative values are stored as 0.
    system.words[word] = static_cast<uint16_t>(std::max(value, 0));
    m_profile.SetMouseSystem(system);
    if (word == MouseSystemSettings::LogoLedMode)
        ShowLogoLight(value);
    // Words set by options and combos go to the profile file and the mouse; the pointer
    // preferences go to the file only.
    if (writeDevice)
        StoreAndWrite();
    else
        SaveProfile();
}

void COrlithMouseDevice::OnComboSelect(CControlUI* sender, const std::string& name)
{
    auto* combo = As<CComboUI>(sender, "Combo");
    // Nothing is done when the combo has no selection.
    if (!combo || combo->GetCurSel() < 0)
        return;
    for (const ComboRow& row : kComboRows) {
        if (name != row.name)
            continue;
        const int item = combo->GetCurSel();
        int value = item;
        // Sleep combos store the minutes held in the item's user data; the others store the item
        // index, except for the logo item 2.
        if (row.byUserData)
            value = NumberOf(combo->GetItemAt(item)->GetUserData());
        else if (row.word == MouseSystemSettings::LogoLedMode && item == 2)
            value = kStoredLogoModeOfItem2;
        OnSystemWord(row.word, value, true);
        if (row.word == MouseSystemSettings::DeviceSleep1 || row.word == MouseSystemSettings::DeviceSleep2)
            ArmTileTimer(kTimerKeepAlive, 50);
        return;
    }
}

void COrlithMouseDevice::OnSettingsPart(int part)
{
    auto* parts = As<CTabLayoutUI>(Control("mouse_device_seting_layout"), "TabLayout");
    if (parts)
        parts->SelectItem(part < parts->GetCount() ? part : 0);
}

// ---- showing the page

void COrlithMouseDevice::RefreshPage()
{
    std::optional<MouseNoticeEffect> notice;
    {
        std::lock_guard guard(m_noticeLock);
        // The swap empties m_pendingNotice, so each notice is applied once; it is applied even
        // when the page has no manager.
        notice.swap(m_pendingNotice);
    }
    if (notice)
        m_commands.ApplyNoticeEffect(*notice);
    if (!GetManager())
        return;
    // The ranges are set before holding, because IsOfferedDpiIndex and IsOfferedSystemWord read
    // the controls' ranges; holding comes before showing, so the page shows repaired values.
    ShowSliderRanges();
    HoldProfileToOfferedValues();
    ShowStages();
    ShowSystemSettings();
    ShowKeyInformation();
    ShowLightingInformation();
}

void COrlithMouseDevice::ShowSliderRanges()
{
    const std::optional<DpiSliderRange> range = m_commands.Sensor().SliderRange();
    for (int i = 0; i < kStages; ++i) {
        // While the sensor is unknown, the sliders keep their ranges; the edits always take
        // 0..kMaxTypedDpi.
        if (auto* slider = As<CSliderUI>(Control(Indexed("DPI_slider_", i)), "Slider"); slider && range) {
            slider->SetMinValue(range->min);
            slider->SetMaxValue(range->max);
        }
        if (auto* edit = As<CEditUI>(Control(Indexed("DPI_edit_", i)), "Edit"))
            edit->SetNumberRange(0, MouseSensor::kMaxTypedDpi);
    }
}

bool COrlithMouseDevice::IsOfferedDpiIndex(int64_t value) const
{
    const std::optional<DpiSliderRange> range = m_commands.Sensor().SliderRange();
    if (!range)
        return true; // the sensor is not known yet: nothing to hold the stage to
    DpiStage stage;
    // Only dpiX is filled in, and StageIndex turns it into the slider index that is checked
    // against the range.
    stage.dpiX = static_cast<uint16_t>(value);
    const int index = m_commands.Sensor().StageIndex(stage);
    return index >= range->min && index <= range->max;
}

bool COrlithMouseDevice::IsOfferedSystemWord(MouseSystemSettings::Word word, int value)
{
    for (const OptionRow& row : kOptionRows) {
        if (row.word == word)
            return value >= 0 && value < row.count;
    }
    for (const ComboRow& row : kComboRows) {
        // A combo missing from the page skips its row, and the word then falls through to the
        // later checks.
        auto* combo = As<CComboUI>(Control(row.name), "Combo");
        if (row.word != word || !combo)
            continue;
        if (row.word == MouseSystemSettings::LogoLedMode && value == kStoredLogoModeOfItem2)
            return true;
        // A time in minutes may be one the mouse keeps that the list does not name (0: never);
        // it stays within the list's span.
        int longest = 0;
        for (int item = 0; item < combo->GetCount(); ++item) {
            const int offered = row.byUserData ? NumberOf(combo->GetItemAt(item)->GetUserData()) : item;
            if (offered == value)
                return true;
            longest = std::max(longest, offered);
        }
        // Sleep combos accept any minutes within 0 and the longest listed value: with items 1, 5
        // and 10, the value 7 is accepted and 12 is not. Index combos accept only listed items.
        return row.byUserData && value >= 0 && value <= longest;
    }
    for (const SliderRow& row : kSliderRows) {
        if (auto* slider = As<CSliderUI>(Control(row.name), "Slider"); slider && row.word == word)
            return value >= slider->GetMinValue() && value <= slider->GetMaxValue();
    }
    // Check boxes.
    if (word == MouseSystemSettings::PointerPrecision || word == MouseSystemSettings::ScrollPage)
        return value == 0 || value == 1;
    // Words no control offers are not held.
    return true;
}

bool COrlithMouseDevice::HoldProfileToOfferedValues()
{
    if (!GetManager())
        return false;
    OfferedValues offer;
    const std::optional<DpiSliderRange> range = m_commands.Sensor().SliderRange();
    // The slider's minimum is passed on, or 0 while the sensor is unknown.
    m_profile.AddMouseOffer(
        offer, [this](int64_t index) { return IsOfferedDpiIndex(index); }, range ? range->min : 0,
        [this](MouseSystemSettings::Word word, int64_t value) { return IsOfferedSystemWord(word, static_cast<int>(value)); });
    // False when nothing needed repairing.
    if (!HoldProfileToOffer(m_profile, std::move(offer)))
        return false;
    // The held copies follow the repaired profile.
    m_profile.GetDpiStages();
    m_profile.GetMouseSystem();
    m_profile.GetLightInfo();
    return true;
}

void COrlithMouseDevice::ShowStages()
{
    const std::vector<DpiStage> stages = m_profile.GetDpiStages();
    // Only the stages the profile has are shown, up to kStages; controls of the other stages keep
    // their state.
    for (int i = 0; i < kStages && i < static_cast<int>(stages.size()); ++i) {
        const DpiStage& stage = stages[static_cast<size_t>(i)];
        if (CControlUI* layout = Control(Indexed("DPI_layout_", i)))
            layout->SetEnabled(stage.enabled != 0);
        SelectQuietly(As<COptionUI>(Control(Indexed("DPI_enable_check_", i)), "Option"), stage.enabled != 0);
        const int index = m_commands.Sensor().StageIndex(stage);
        if (auto* slider = As<CSliderUI>(Control(Indexed("DPI_slider_", i)), "Slider"))
            slider->SetValue(index);
        ShowStageValue(i, index);
        if (CControlUI* colour = Control(Indexed("DPI_color_option_", i)))
            colour->SetBkColor(StageColour(stage));
    }
    // The checks come last, so the active stage's enable check ends disabled whatever was set
    // above.
    ShowStageChecks(m_profile.GetActiveStage());
}

void COrlithMouseDevice::ShowStageChecks(int current)
{
    for (int i = 0; i < kStages; ++i) {
        SelectQuietly(As<COptionUI>(Control(Indexed("DPI_select_check_", i)), "Option"), i == current);
        // The current stage cannot be disabled.
        if (CControlUI* enable = Control(Indexed("DPI_enable_check_", i)))
            enable->SetEnabled(i != current);
    }
}

void COrlithMouseDevice::ShowSystemSettings()
{
    const MouseSystemSettings system = m_profile.GetMouseSystem();
    for (const OptionRow& row : kOptionRows) {
        int choice = system.words[row.word];
        // A stored choice without an option shows the first option.
        if (choice >= row.count)
            choice = 0;
        for (int n = 0; n < row.count; ++n)
            SelectQuietly(As<COptionUI>(Control(Indexed(row.prefix, n)), "Option"), n == choice);
    }
    for (const ComboRow& row : kComboRows) {
        auto* combo = As<CComboUI>(Control(row.name), "Combo");
        if (!combo)
            continue;
        const int stored = system.words[row.word];
        int item = stored;
        if (row.byUserData) {
            // The minutes may add an item to the combo so that it can be selected.
            item = SleepItem(*combo, stored);
        } else if (row.word == MouseSystemSettings::LogoLedMode && stored == kStoredLogoModeOfItem2) {
            item = 2;
        }
        // A stored index without an item leaves the combo's selection as it was.
        if (item >= 0 && item < combo->GetCount())
            combo->SelectItem1(item, false, false);
    }
    for (const SliderRow& row : kSliderRows) {
        if (auto* slider = As<CSliderUI>(Control(row.name), "Slider"))
            slider->SetValue(system.words[row.word]);
    }
    // The preview's logo spot follows the stored logo mode.
    ShowLogoLight(system.words[MouseSystemSettings::LogoLedMode]);
    SelectQuietly(As<COptionUI>(Control("pointer_precision_check"), "Option"), system.words[MouseSystemSettings::PointerPrecision] != 0);
    SelectQuietly(As<COptionUI>(Control("scrolls_page_check"), "Option"), system.words[MouseSystemSettings::ScrollPage] != 0);
}

// ---- key and lighting information

void COrlithMouseDevice::ShowKeyInformation()
{
    auto* list = As<CListUI>(Control("device_setkeyinfo_list"), "List");
    if (!list)
        return;
    // The list is rebuilt from scratch on each call.
    list->RemoveAll();
    const std::vector<KeyAssignment> keys = m_profile.GetKeyList();
    const auto& buttons = MouseButtonMap::Buttons();
    // At most 11 rows, and no more than the profile has keys.
    for (int i = 0; i < kButtonRows && i < static_cast<int>(keys.size()); ++i) {
        const KeyFunction function = keys[static_cast<size_t>(i)].current.function;
        const std::string display = FunctionName(function);
        const std::string title = Translate(buttons[static_cast<size_t>(i)].nameKey);
        // The tooltip goes to the picture's key button, when one exists for the row.
        CControlUI* button = i < static_cast<int>(KeyButtons().size()) ? KeyButtons()[static_cast<size_t>(i)] : nullptr;
        if (button)
            button->SetToolTip((title + "\n" + display).c_str());

        auto* row = new CListContainerElementUI;
        row->SetFixedHeight(25);
        auto* name = new CLabelUI;
        name->SetFixedWidth(116);
        name->SetTextColor(kKeyTitleColour);
        name->SetText(title.c_str());
        auto* text = new CLabelUI;
        text->SetFixedWidth(180);
        text->SetTextColor(kKeyTextColour);
        text->SetAttribute("endellipsis", "true");
        text->SetText(display.c_str());
        row->Add(name);
        row->Add(text);
        // The button's own setting: the page may be off screen while the list is filled.
        row->SetVisible(!button || button->IsSetVisible());
        list->Add(row);
    }
}

// The name of a function in the vocabulary of the key assignment panel: a keyboard key that no
// row names whole is its modifier and key joined by "+"; a macro shows its name.
std::string COrlithMouseDevice::FunctionName(const KeyFunction& function)
{
    // Macro 0 played once has both code bytes 0 too: it is named before the disabled rule.
    if (function.type == MouseButtonMap::kMacroRepeatMode || function.type == MouseButtonMap::kMacroRepeatCount) {
        MacroConfigFile macros;
        macros.Read(DeviceFolder() + "/macro.config");
        // A macro index beyond the macro file's entries falls through to the rules below.
        if (function.high < macros.entries.size())
            return Translate("keyset_category_macro") + ": " + macros.entries[function.high].name;
    }
    // Both code bytes 0 show the "close_text" name.
    if (function.high == 0 && function.low == 0)
        return Translate("close_text");
    if (const char* name = KeyCodeTable::NameOf(function))
        return Translate(name);
    // A function equal to a button's factory code is named after that button.
    for (const auto& button : MouseButtonMap::Buttons()) {
        if (button.factoryCode == function)
            return Translate(button.nameKey);
    }
    if (function.type == KeyCodeTable::kKeyboardType) {
        const char* modifier = KeyCodeTable::ModifierLabel(function.high);
        const char* key = KeyCodeTable::KeyLabel(function.low);
        if (modifier && key)
            return Translate(modifier) + " + " + Translate(key);
    }
    char code[16];
    // The last resort shows the three code bytes in hex: type 2, high 0, low 4 give "02 00 04".
    std::snprintf(code, sizeof code, "%02X %02X %02X", function.type, function.high, function.low);
    return code;
}

void COrlithMouseDevice::ShowLogoLight(int logoMode)
{
    // Only logo mode 0 darkens the spot; the repaint then calls PreviewLightValue again.
    m_logoDark = logoMode == kLogoOff;
    RepaintLightPreview();
}

uint32_t COrlithMouseDevice::PreviewLightValue(int index) const
{
    // The logo spot reads 0 while dark; every other light, and the logo when lit, comes from the
    // base class.
    return m_logoDark && index == kLogoLight ? 0 : COrlithUSBDevice::PreviewLightValue(index);
}

void COrlithMouseDevice::ShowLightingInformation()
{
    const LightInfo light = m_profile.GetLightInfo();
    ShowLightPanel();
    CControlUI* logo = Control("logo");
    if (!logo)
        return;
    const LightNameLists& names = NameLists();
    const int item = light.selectItem;
    std::string mode;
    // The index counts the modes first and then the custom effects: with 10 modes, selectItem 12
    // names customNames[2], which is shown untranslated. An item past both lists leaves the mode
    // empty.
    if (item < names.ModeCount())
        mode = Translate(names.modeNames[static_cast<size_t>(item)]);
    else if (item - names.ModeCount() < static_cast<int>(names.customNames.size()))
        mode = names.customNames[static_cast<size_t>(item - names.ModeCount())];
    logo->SetToolTip(("Logo\n" + Translate("Light_Set") + "\n" + Translate("Overall_Light_Set") + " " + mode).c_str());
}
