/*
 * Drives the key function panel of a device page. Prepare fills the panel and shows the first key.
 * OnNotify routes the panel's clicks, option changes, combo picks and focus changes, while
 * OnKeyClick, Apply, SaveToDevice and OnKeyCaptured move functions between the panel and the
 * device's key list. Edits change only that working list through SetKeyAssignments; only
 * SaveToDevice writes the key table to the device. On a mouse, the one key holding the left-button
 * function can neither be picked nor given another function, so the mouse keeps one left button.
 */
#include "app/KeyPanelCommands.h"

#include "app/ProfileCommands.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceKind.h"
#include "macro/KeyCodeTable.h"
#include "panels/CKeySetControlUI.h"
#include "panels/NotifySender.h"
#include "profile/StringUtils.h"
#include "toolkit/ComboUI.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"
#include "ui/LanguageText.h"

namespace {

// The page's function panel types of the buttons or keys tab, and of the keyboard's lighting tab.
constexpr int kMouseKeyPanel = 2;
// The function the left-button guard compares against.
constexpr KeyFunction kLeftButton{0x10, 0x01, 0};

// Edits whose value is taken into the key's function when they lose focus, rather than on each
// keystroke.
const char* const kApplyOnFocusLoss[] = {
    "keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit", "keyset_mouseswing_speed_edit",
    "keyset_mousewheel_num_edit", "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit",
    "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit", "keyset_macro_cycle_edit"};

bool IsOneOf(const std::string& name, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (name == names[i])
            return true;
    }
    return false;
}

// The picture marks the key whose function the panel shows.
void MarkSelectedKey(COrlithUSBDevice& device)
{
    const std::vector<CControlUI*>& buttons = device.KeyButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Each button hides its mark unless its index is the selected key; entries that are null
        // or are not key buttons are skipped.
        auto* button = buttons[i] ? static_cast<CDeviceKeyButtonUI*>(buttons[i]->GetInterface("DeviceKeyButton")) : nullptr;
        if (button)
            button->SetKeySetMarkHidden(static_cast<int>(i) != device.SelectedKey());
    }
}

} // namespace

CKeySetControlUI* KeyPanelCommands::PanelOf(COrlithUSBDevice* device)
{
    CPaintManagerUI* manager = device ? device->GetManager() : nullptr;
    // The panel is found by its item name among the device's own controls.
    CControlUI* item = manager ? manager->FindSubControlByName(device, CKeySetControlUI::kItemName) : nullptr;
    return item ? static_cast<CKeySetControlUI*>(item->GetInterface("KeySetControl")) : nullptr;
}

IProfileDialogs& KeyPanelCommands::Dialogs()
{
    return m_profiles.Dialogs();
}

void KeyPanelCommands::Prepare(COrlithUSBDevice* device, const std::vector<std::string>& macroNames)
{
    CKeySetControlUI* panel = PanelOf(device);
    if (!panel)
        return;
    panel->InitControls();
    panel->SetDeviceKind(WiredKindOf(device->Kind()));
    panel->FillMacroList(macroNames);
    panel->EnableEditButtons(false);
    // The first key is shown from the start, so the panel is never empty.
    std::vector<KeyAssignment> keys = device->KeyAssignments();
    // A device with no keys leaves the panel without an assignment.
    if (!keys.empty()) {
        device->SelectKey(0);
        panel->SetAssignment(keys.front());
        MarkSelectedKey(*device);
    }
}

void KeyPanelCommands::OnNotify(TNotifyUI& msg, COrlithUSBDevice* device)
{
    CKeySetControlUI* panel = PanelOf(device);
    const NotifySender sender(msg);
    if (!panel || !sender.present)
        return;
    const std::string& name = sender.name;
    const std::string& type = msg.sType;
    // Clicks on indexed controls with the prefix key_ are key picks on the picture and are handled
    // before the named buttons; all names compare without regard to case.
    if (type == "click" && sender.Indexed() && EqualsNoCase(sender.prefix, "key_"))
        return OnKeyClick(sender.index, *device);
    if (type == "click") {
        // Save applies the function the panel shows, default only shows the factory function with
        // the buttons enabled until it is saved, and cancel shows the key's current function
        // again.
        if (EqualsNoCase(name, "key_butt_keysave"))
            return Apply(*panel, *device);
        if (EqualsNoCase(name, "key_butt_keydefalut")) {
            panel->ShowDefaultFunction();
            panel->EnableEditButtons(true);
        } else if (EqualsNoCase(name, "key_butt_keycancel")) {
            panel->ShowCurrentFunction();
            panel->EnableEditButtons(false);
        } else if (EqualsNoCase(name, "key_butt_prosave")) {
            SaveToDevice(*panel, *device);
        }
        return;
    }
    if (type == "selectchanged" && sender.Indexed() && EqualsNoCase(sender.prefix, "key_ComBox_check_")) {
        // Only the option that turns on counts; the one turning off in the same change is ignored,
        // so Apply runs once.
        if (!sender.selected)
            return;
        panel->SelectModifier(sender.index);
        return Apply(*panel, *device);
    }
    if (type == "itemselect") {
        if (EqualsNoCase(name, "keyset_function_combo")) {
            const int category = panel->SelectedCategory();
            panel->ShowCategoryPage(category);
            // Moving to the keyboard category clears the key name and the modifier.
            if (category == kCategoryKeyboard) {
                panel->ShowKeyName("");
                panel->SelectModifier(-1);
            }
        } else if (EqualsNoCase(name, "keyset_macro_over_combo")) {
            panel->ShowRepeatCount();
        }
        // Any pick in either combo is applied to the selected key at once.
        return Apply(*panel, *device);
    }
    if (type == "killfocus" && IsOneOf(name, kApplyOnFocusLoss, std::size(kApplyOnFocusLoss)))
        return Apply(*panel, *device);
    // The key name edit catches one key from the keyboard while it has the focus.
    if (name == "keyset_keyboard_text_edit" && (type == "setfocus" || type == "killfocus")) {
        // wParam 1 starts catching one key and 0 stops it, following the edit's focus.
        if (HWND window = m_manager.GetPaintWindow())
            ::SendMessage(window, kMsgSingleKeyCapture, type == "setfocus" ? 1 : 0, 0);
    }
}

bool KeyPanelCommands::IsOnlyLeftButton(const std::vector<KeyAssignment>& keys, int key)
{
    // True only when this key holds the left button and no other key does; with two holders either
    // one may change.
    if (keys.at(static_cast<size_t>(key)).current.function != kLeftButton)
        return false;
    int holders = 0;
    for (const KeyAssignment& each : keys)
        holders += each.current.function == kLeftButton ? 1 : 0;
    return holders == 1;
}

void KeyPanelCommands::OnKeyClick(int key, COrlithUSBDevice& device)
{
    CKeySetControlUI* panel = PanelOf(&device);
    const int kind = WiredKindOf(device.Kind());
    // The keyboard selects a key on its lighting tab (to paint it; the page opens on it) and on
    // its keys tab.
    const int shown = device.GetFunctionPanel();
    // A keyboard takes clicks while the shown panel number is at most kMouseKeyPanel, a mouse only
    // while it is exactly kMouseKeyPanel: panel 1 passes on a keyboard but not on a mouse.
    const bool wanted = kind == kDeviceKeyboard ? shown <= kMouseKeyPanel : shown == kMouseKeyPanel;
    if (!panel || !wanted)
        return;
    const std::vector<KeyAssignment> keys = device.KeyAssignments();
    if (key >= static_cast<int>(keys.size()))
        return;
    // The sole left button cannot be picked; the notice shows and the selection stays where it
    // was.
    if (kind == kDeviceMouse && IsOnlyLeftButton(keys, key)) {
        Dialogs().Notice("message_text_6", true);
        return;
    }
    device.SelectKey(key);
    MarkSelectedKey(device);
    panel->SetAssignment(keys[static_cast<size_t>(key)]);
    panel->EnableEditButtons(false);
}

void KeyPanelCommands::Apply(CKeySetControlUI& panel, COrlithUSBDevice& device)
{
    const KeyFunction function = panel.ReadKeyFunction();
    std::vector<KeyAssignment> keys = device.KeyAssignments();
    const int key = device.SelectedKey();
    // Without a selected key inside the list, nothing is changed.
    if (key < 0 || key >= static_cast<int>(keys.size()))
        return;
    // The page opens on the first key, so this guards the left button as a key click does.
    if (WiredKindOf(device.Kind()) == kDeviceMouse && IsOnlyLeftButton(keys, key) && function != kLeftButton) {
        Dialogs().Notice("message_text_6", true);
        panel.ShowCurrentFunction();
        panel.EnableEditButtons(false);
        return;
    }
    // Only current.function is replaced; the rest of the assignment is kept.
    keys[static_cast<size_t>(key)].current.function = function;
    device.SetKeyAssignments(keys);
    panel.EnableEditButtons(true);
}

void KeyPanelCommands::SaveToDevice(CKeySetControlUI& panel, COrlithUSBDevice& device)
{
    const int result = device.WriteKeyTable();
    // A result of 0 or below means every macro event fit; -1 also shows message_text_7, and either
    // way the page is reloaded and the edit buttons are disabled.
    if (result <= 0) {
        if (result == -1)
            Dialogs().Notice("message_text_7", true);
        device.RefreshPage();
        panel.EnableEditButtons(false);
        return;
    }
    // The result counts the macro events that do not fit.
    Dialogs().Notice(LanguageText::Format(&m_manager, ProfileCommands::kMacroOverrunText, result), false);
    // The macros do not fit: the key goes back to its factory function.
    panel.ShowDefaultFunction();
    // Apply puts the default function into the working list and enables the buttons; the device is
    // not written again here.
    Apply(panel, device);
}

void KeyPanelCommands::OnKeyCaptured(COrlithUSBDevice* device, uint32_t scanCode, bool extended)
{
    CKeySetControlUI* panel = PanelOf(device);
    if (!panel)
        return;
    // Only keys found in the table whose row is a keyboard function are taken; any other key is
    // ignored.
    const int row = KeyCodeTable::FindCaptured(scanCode, extended);
    if (row < 0 || KeyCodeTable::Rows()[static_cast<size_t>(row)].function.type != KeyCodeTable::kKeyboardType)
        return;
    panel->TakeCapturedKey(row);
    // The function the panel builds from the captured row becomes the selected key's function in
    // the working list, leaving the change unsaved.
    const KeyFunction function = panel->Assignment().current.function;
    std::vector<KeyAssignment> keys = device->KeyAssignments();
    const int key = device->SelectedKey();
    if (key < 0 || key >= static_cast<int>(keys.size()))
        return;
    keys[static_cast<size_t>(key)].current.function = function;
    device->SetKeyAssignments(keys);
    panel->EnableEditButtons(true);
}
