/*
 * Handles the macro panel of the selected device. It routes UI notifications and action-menu
 * commands to list edits, step edits, import, export and recording, and routes the global
 * input-hook messages to the panel. StartRecording arms the hook through m_captureSwitch and
 * disables the device selector and profile panel. Capture messages then feed keys or mouse events
 * into the panel, and StopRecording disarms the hook, saves, and uploads the used macros to the
 * device. Deleting a macro renumbers macro references in every other profile and in the current
 * key assignments. The message keys passed to Dialogs name the texts shown to the user.
 */
#include "app/MacroPanelCommands.h"

#include "app/KeyPanelCommands.h"
#include "app/ProfileCommands.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceKind.h"
#include "panels/CKeySetControlUI.h"
#include "platform/DebugOutput.h"
#include "profile/CBasicProfiledata.h"
#include "toolkit/MenuWnd.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/UIHost.h"
#include "toolkit/UIParse.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/LanguageText.h"

namespace {

// A key function of either type refers to a macro, and its high field holds the macro's index.
constexpr uint8_t kMacroRepeatMode = 0x70;
constexpr uint8_t kMacroRepeatCount = 0x71;
constexpr const char* kActionMenu = "XML\\Menus\\macro_action_menu.xml";

bool UsesMacro(const KeyFunction& function)
{
    return function.type == kMacroRepeatMode || function.type == kMacroRepeatCount;
}

// Key assignments after macro m is gone: those that used m take their default, those that used
// a later macro follow it down by one. True when one changed.
bool RenumberAfterDelete(std::vector<KeyAssignment>& keys, int deleted)
{
    // For example, with macro 2 deleted, a key on macro 2 gets its default, a key on 3 moves to 2,
    // and a key on 1 is left alone.
    bool changed = false;
    for (KeyAssignment& key : keys) {
        KeyFunction& function = key.current.function;
        if (!UsesMacro(function))
            continue;
        if (function.high == deleted) {
            function = key.defaults.function;
            changed = true;
        } else if (function.high > deleted) {
            --function.high;
            changed = true;
        }
    }
    return changed;
}

// The menu items that insert mouse buttons: name, message, forward/back for X buttons.
struct ButtonItem {
    const char* name;
    uint16_t down;
    int variant;
};
// Both X buttons share one message and differ only by variant: 1 for forward, 0 for back.
constexpr ButtonItem kButtonItems[] = {
    {"left", 0x0201, 0}, {"middle", 0x0207, 0}, {"right", 0x0204, 0}, {"forward", 0x020B, 1}, {"back", 0x020B, 0},
};

// Maps an action-menu item to the timing and the capture mode of the recording it starts.
struct RecordItem {
    const char* name;
    int timing; // 0: the panel's choice of recorded or fixed time
    CaptureMode mode;
};
// Editing a single step always replaces it and ignores delays.
constexpr RecordItem kRecordItems[] = {
    {"redio_previous_record_time", 0, CaptureMode::InsertBefore},
    {"redio_previous_constant_time", static_cast<int>(TimingMode::ConstantDelay), CaptureMode::InsertBefore},
    {"redio_previous_ignore_time", static_cast<int>(TimingMode::IgnoreDelay), CaptureMode::InsertBefore},
    {"redio_later_record_time", 0, CaptureMode::InsertAfter},
    {"redio_later_constant_time", static_cast<int>(TimingMode::ConstantDelay), CaptureMode::InsertAfter},
    {"redio_later_ignore_time", static_cast<int>(TimingMode::IgnoreDelay), CaptureMode::InsertAfter},
    {"macro_action_edit", static_cast<int>(TimingMode::IgnoreDelay), CaptureMode::ReplaceKey},
};

// The panel's choice is either a constant delay or the recorded delays.
TimingMode ChosenTiming(CMacroControlUI& panel)
{
    return panel.IsConstantTime() ? TimingMode::ConstantDelay : TimingMode::RecordDelay;
}

} // namespace

// RegisterWindowMessage returns the same id for the same string anywhere on the system, so the
// hook and this window agree on the nine ids.
CaptureMessages CaptureMessages::Register()
{
    CaptureMessages ids;
    ids.singleKey = RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG");
    ids.keyAppend = RegisterWindowMessage("WM_HOOK_KEY_KBMACRO_MSG");
    ids.keyBefore = RegisterWindowMessage("WM_HOOK_KEY_KBMACROPREVIOUS_MSG");
    ids.keyAfter = RegisterWindowMessage("WM_HOOK_KEY_KBMACROLATER_MSG");
    ids.keyReplace = RegisterWindowMessage("WM_HOOK_KEY_KBMACROSINGLE_MSG");
    ids.mouseAppend = RegisterWindowMessage("WM_HOOK_KEY_MSMACRO_MSG");
    ids.mouseBefore = RegisterWindowMessage("WM_HOOK_KEY_MSMACROPREVIOUS_MSG");
    ids.mouseAfter = RegisterWindowMessage("WM_HOOK_KEY_MSMACROLATER_MSG");
    ids.mouseReplace = RegisterWindowMessage("WM_HOOK_KEY_MSMACROSINGLE_MSG");
    return ids;
}

MacroPanelCommands::MacroPanelCommands(CPaintManagerUI& manager, ProfileCommands& profiles)
    : m_manager(manager), m_profiles(profiles), m_messages(CaptureMessages::Register())
{
}

// A null device, manager or control, or a control that is not a macro panel, gives null.
CMacroControlUI* MacroPanelCommands::PanelOf(COrlithUSBDevice* device)
{
    CPaintManagerUI* manager = device ? device->GetManager() : nullptr;
    CControlUI* item = manager ? manager->FindSubControlByName(device, CMacroControlUI::kItemName) : nullptr;
    return item ? static_cast<CMacroControlUI*>(item->GetInterface("MacroControl")) : nullptr;
}

IProfileDialogs& MacroPanelCommands::Dialogs()
{
    return m_profiles.Dialogs();
}

void MacroPanelCommands::Prepare(COrlithUSBDevice* device)
{
    CMacroControlUI* panel = PanelOf(device);
    if (!panel)
        return;
    panel->SetFolder(device->DeviceFolder());
    panel->LoadMacroList();
}

void MacroPanelCommands::OnNotify(TNotifyUI& msg, COrlithUSBDevice* device)
{
    CMacroControlUI* panel = PanelOf(device);
    // Without a macro panel for the device, or without a sender, the notification is ignored.
    if (!panel || !msg.pSender)
        return;
    const std::string name = msg.pSender->GetName();
    const std::string& type = msg.sType;
    if (type == "itemselect" && EqualsNoCase(name, "macro_name_list"))
        return panel->ShowSelectedMacro();
    // While the user types, an emptied delay stays empty in the edit; leaving it shows 0.
    if ((type == "textchanged" || type == "killfocus") && EqualsNoCase(name, "macro_delay"))
        return Save(*panel, type == "killfocus");
    if (type == "itemactivate" && name == "macro_action")
        return OpenActionMenu();
    if (type != "click")
        return;
    // The start button appends to the end of the macro, using the panel's timing choice.
    if (EqualsNoCase(name, "macro_btn_starredio"))
        StartRecording(ChosenTiming(*panel), CaptureMode::Append, *device);
    else if (EqualsNoCase(name, "macro_btn_stopredio"))
        StopRecording(*device);
    else if (EqualsNoCase(name, "macro_btn_name_add"))
        NewMacro(*panel, *device);
    else if (EqualsNoCase(name, "macro_btn_name_sub"))
        DeleteMacro(*panel, *device);
    else if (EqualsNoCase(name, "macro_btn_name_edit"))
        RenameMacro(*panel, *device);
    else if (EqualsNoCase(name, "macro_btn_save"))
        Save(*panel);
    else if (EqualsNoCase(name, "macro_btn_cancel"))
        panel->ShowSelectedMacro();
    else if (EqualsNoCase(name, "macro_btn_export"))
        ExportMacro(*panel);
    else if (EqualsNoCase(name, "macro_btn_import"))
        ImportMacro(*panel, *device);
    else if (EqualsNoCase(name, "macro_btn_up") || EqualsNoCase(name, "macro_btn_down") ||
             EqualsNoCase(name, "macro_btn_uptop") || EqualsNoCase(name, "macro_btn_downbottom")) {
        const RowMove move = EqualsNoCase(name, "macro_btn_up")     ? RowMove::Up
                             : EqualsNoCase(name, "macro_btn_down") ? RowMove::Down
                             : EqualsNoCase(name, "macro_btn_uptop") ? RowMove::Top
                                                                     : RowMove::Bottom;
        // The macro is saved only when the row actually moved.
        if (panel->MoveSelectedRow(move))
            Save(*panel);
    } else if (EqualsNoCase(name, "macro_btn_delete")) {
        // A deleted row is saved and uploaded only when a row was deleted, while delete-all always
        // saves and uploads.
        if (panel->DeleteSelectedRow()) {
            Save(*panel);
            UploadMacros(*device);
        }
    } else if (EqualsNoCase(name, "macro_btn_deleteall")) {
        panel->DeleteAllRows();
        Save(*panel);
        UploadMacros(*device);
    } else {
        // The four insertion buttons map, in order, to directions 0 to 3, which are inserted as a
        // step with message 0.
        static const char* const kMoves[] = {"macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn",
                                             "macro_inset_moveupkey_btn", "macro_inset_movedownkey_btn"};
        for (int direction = 0; direction < 4; ++direction) {
            if (name == kMoves[direction]) {
                panel->InsertMouseStep(0, direction);
                Save(*panel);
            }
        }
    }
}

void MacroPanelCommands::OpenActionMenu()
{
    // Open menus are closed first, so only the action menu shows, at the cursor.
    CMenuWnd::CloseAllMenus();
    CMenuWnd::CreateMenu(nullptr, kActionMenu, CursorPosition(), &m_manager, nullptr,
                         eMenuAlignment_Left | eMenuAlignment_Top);
}

// Returns false when there is no panel or the item is neither a recording item nor a button item,
// so the caller can try other handlers.
bool MacroPanelCommands::OnMenuCommand(const std::string& item, COrlithUSBDevice* device)
{
    CMacroControlUI* panel = PanelOf(device);
    if (!panel)
        return false;
    for (const RecordItem& record : kRecordItems) {
        if (item == record.name) {
            // A timing of 0 in the table defers to the panel's own choice.
            const TimingMode timing = record.timing ? static_cast<TimingMode>(record.timing) : ChosenTiming(*panel);
            StartRecording(timing, record.mode, *device);
            return true;
        }
    }
    for (const ButtonItem& button : kButtonItems) {
        const std::string base = button.name;
        // Item names are the button name plus a suffix. For example, "left_click" inserts 0x0201
        // and then 0x0202, while "left_down" inserts only the press.
        const bool down = item == base + "_down";
        const bool up = item == base + "_up";
        const bool click = item == base + "_click";
        if (!down && !up && !click)
            continue;
        // A release message is the press message plus one (two for the X buttons' pair).
        const uint16_t release = static_cast<uint16_t>(button.down + 1);
        if (down || click)
            panel->InsertMouseStep(button.down, button.variant);
        if (up || click)
            panel->InsertMouseStep(release, button.variant);
        Save(*panel);
        return true;
    }
    return false;
}

void MacroPanelCommands::Save(CMacroControlUI& panel, bool fillEmptyDelays)
{
    // The user hears before steps are left out; declined, nothing is written.
    if (panel.EventAt(CMacroControlUI::kMaxRows) && !Dialogs().Confirm("message_text_52"))
        return;
    // Only the dropped-events and file-error results are reported to the user; other results pass
    // silently.
    const int result = panel.SaveSelectedMacro(fillEmptyDelays);
    if (result == kMacroEventsDropped || result == kMacroFileError)
        Dialogs().Notice(MacroResultMessageKey(result), true);
}

void MacroPanelCommands::TakeAddedMacro(int result, const std::string& name, COrlithUSBDevice& device)
{
    // A new or imported macro is offered on the key panel at once.
    if (result == kMacroDone) {
        if (CKeySetControlUI* keys = KeyPanelCommands::PanelOf(&device))
            keys->AddMacroItem(name);
        return;
    }
    const bool mouse = WiredKindOf(device.Kind()) == kDeviceMouse;
    // A full macro list is reported only on mice. Any other failure shows its message unless the
    // message key is null or empty.
    if (result != kMacroListFull || mouse)
        if (const char* key = MacroResultMessageKey(result); key && *key)
            Dialogs().Notice(key, true);
}

void MacroPanelCommands::NewMacro(CMacroControlUI& panel, COrlithUSBDevice& device)
{
    // The user confirms before anything is created.
    if (!Dialogs().Confirm("message_text_29"))
        return;
    std::string name;
    const int result = panel.NewMacro(name);
    TakeAddedMacro(result, name, device);
}

void MacroPanelCommands::DeleteMacro(CMacroControlUI& panel, COrlithUSBDevice& device)
{
    if (!Dialogs().Confirm("message_text_4"))
        return;
    const int macro = panel.SelectedMacroIndex();
    if (macro < 0)
        return;
    // This is a working copy; it is written back only when the renumbering changes it.
    std::vector<KeyAssignment> current = device.KeyAssignments();
    bool used = false;
    for (const KeyAssignment& key : current)
        used = used || (UsesMacro(key.current.function) && key.current.function.high == macro);
    if (used && !Dialogs().Confirm("message_text_2"))
        return;
    // The macro goes first: when its index cannot be rewritten, no profile is renumbered.
    if (panel.DeleteSelectedMacro() < 0) {
        Dialogs().Notice(MacroResultMessageKey(kMacroFileError), true);
        return;
    }
    // Other profiles are saved only when their key list changed.
    for (const std::string& path : device.OtherProfilePaths()) {
        CBasicProfiledata other;
        other.LoadOtherProfile(path);
        std::vector<KeyAssignment> keys = other.GetOtherKeyList();
        if (RenumberAfterDelete(keys, macro)) {
            other.SetOtherKeyList(keys);
            other.SaveOtherProfile(path);
        }
    }
    const bool currentChanged = RenumberAfterDelete(current, macro);
    if (currentChanged)
        device.SetKeyAssignments(current);
    // The key panel drops the macro's item and shows the selected key's assignment as renumbered;
    // a selection out of range is skipped.
    if (CKeySetControlUI* keys = KeyPanelCommands::PanelOf(&device)) {
        keys->RemoveMacroItem(macro);
        const int selected = device.SelectedKey();
        if (selected >= 0 && selected < static_cast<int>(current.size()))
            keys->SetAssignment(current[static_cast<size_t>(selected)]);
    }
    // The device gets new assignments and macros only when the current profile changed.
    if (currentChanged) {
        device.WriteCurrentKeyAssignments();
        UploadMacros(device);
    }
}

void MacroPanelCommands::RenameMacro(CMacroControlUI& panel, COrlithUSBDevice& device)
{
    std::string name;
    // The index is read before renaming, so the key panel's item at that position is renamed.
    const int index = panel.SelectedMacroIndex();
    const int result = panel.RenameSelectedMacro(name);
    if (result == kMacroNameTaken || result == kMacroFileError) {
        Dialogs().Notice(MacroResultMessageKey(result), true);
        return;
    }
    // Results other than done, name taken or file error end quietly.
    if (result != kMacroDone)
        return;
    if (CKeySetControlUI* keys = KeyPanelCommands::PanelOf(&device))
        keys->RenameMacroItem(index, name);
    device.RefreshPage();
    device.WriteCurrentKeyAssignments();
}

void MacroPanelCommands::ImportMacro(CMacroControlUI& panel, COrlithUSBDevice& device)
{
    std::string path;
    // A cancelled dialog or an empty path does nothing.
    if (!Dialogs().ChooseFileOf(false, kFilterDescription, kFilterPattern, path) || path.empty())
        return;
    std::string name;
    const int result = panel.ImportMacro(path, name);
    TakeAddedMacro(result, name, device);
}

void MacroPanelCommands::ExportMacro(CMacroControlUI& panel)
{
    const std::vector<std::string> names = panel.MacroNames();
    const int index = panel.SelectedMacroIndex();
    if (index < 0)
        return;
    // The suggested file name is the macro name plus ".mac"; an index past the name list suggests
    // none.
    std::string path = index < static_cast<int>(names.size()) ? names[index] + ".mac" : std::string();
    if (!Dialogs().ChooseFileOf(true, kFilterDescription, kFilterPattern, path) || path.empty())
        return;
    const int result = panel.ExportSelectedMacro(path);
    if (const char* key = MacroResultMessageKey(result); key && *key)
        Dialogs().Notice(key, true);
}

void MacroPanelCommands::UploadMacros(COrlithUSBDevice& device)
{
    const int result = device.UploadUsedMacros();
    CKeySetControlUI* keys = KeyPanelCommands::PanelOf(&device);
    // A result of -1 shows message_text_7; any result of 0 or less disables the key panel's edit
    // buttons and writes nothing.
    if (result <= 0) {
        if (result == -1)
            Dialogs().Notice("message_text_7", true);
        if (keys)
            keys->EnableEditButtons(false);
        return;
    }
    // The result counts the macro events that do not fit.
    Dialogs().Notice(LanguageText::Format(&m_manager, ProfileCommands::kMacroOverrunText, result), false);
    if (keys) {
        keys->ShowCurrentFunction();
        keys->EnableEditButtons(true);
    }
    device.WriteCurrentKeyAssignments();
}

void MacroPanelCommands::StartRecording(TimingMode timing, CaptureMode mode, COrlithUSBDevice& device)
{
    CMacroControlUI* panel = PanelOf(&device);
    if (!panel)
        return;
    // SetRecordHook runs whether or not the panel started recording.
    if (!panel->StartRecording(timing))
        Dialogs().Notice("message_text_36", true);
    SetRecordHook(mode, true, device);
}

void MacroPanelCommands::StopRecording(COrlithUSBDevice& device)
{
    CMacroControlUI* panel = PanelOf(&device);
    if (!panel)
        return;
    // Recording stops before the hook is disarmed, and the macro is saved and uploaded after both.
    panel->StopRecording();
    SetRecordHook(CaptureMode::Append, false, device);
    Save(*panel);
    UploadMacros(device);
}

// Discards a recording in progress: the hook is disarmed and recording stops, with no save and no
// upload.
void MacroPanelCommands::AbandonRecording(COrlithUSBDevice& device)
{
    CMacroControlUI* panel = PanelOf(&device);
    if (!panel || !panel->IsRecording())
        return;
    SetRecordHook(CaptureMode::Append, false, device);
    panel->StopRecording();
}

void MacroPanelCommands::SetRecordHook(CaptureMode mode, bool enable, COrlithUSBDevice& device)
{
    // The switch may be unset. A result of 0 is logged only when enabling.
    if (m_captureSwitch && m_captureSwitch(static_cast<int>(mode), enable) == 0 && enable)
        platform::DebugOutput("input hook could not start");
    // While recording, the device selector and profile panel are disabled, and the key panel's
    // edit buttons follow enable.
    if (CControlUI* selector = m_manager.FindControl("device_select_layout"))
        selector->SetEnabled(!enable);
    if (CDeviceProfileUI* profiles = ProfileCommands::PanelOf(&device))
        profiles->SetEnabled(!enable);
    if (CKeySetControlUI* keys = KeyPanelCommands::PanelOf(&device))
        keys->EnableEditButtons(enable);
}

bool MacroPanelCommands::IsCaptureMessage(UINT uMsg) const
{
    const CaptureMessages& m = m_messages;
    // Checks all nine registered ids, including the single-key one.
    for (UINT id : {m.singleKey, m.keyAppend, m.keyBefore, m.keyAfter, m.keyReplace, m.mouseAppend, m.mouseBefore,
                    m.mouseAfter, m.mouseReplace}) {
        if (uMsg == id)
            return true;
    }
    return false;
}

bool MacroPanelCommands::OnCaptureMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, COrlithUSBDevice* device,
                                          POINT windowOrigin)
{
    // Ties each registered id, other than singleKey, to its capture mode and to mouse or key
    // input.
    struct Route {
        UINT id;
        CaptureMode mode;
        bool mouse;
    };
    const Route routes[] = {
        {m_messages.keyAppend, CaptureMode::Append, false},        {m_messages.keyBefore, CaptureMode::InsertBefore, false},
        {m_messages.keyAfter, CaptureMode::InsertAfter, false},    {m_messages.keyReplace, CaptureMode::ReplaceKey, false},
        {m_messages.mouseAppend, CaptureMode::Append, true},       {m_messages.mouseBefore, CaptureMode::InsertBefore, true},
        {m_messages.mouseAfter, CaptureMode::InsertAfter, true},   {m_messages.mouseReplace, CaptureMode::ReplaceKey, true},
    };
    if (uMsg == m_messages.singleKey) {
        const auto* record = reinterpret_cast<const KeyCaptureRecord*>(lParam);
        // Single keys go to onSingleKey only for wParam 0x0100 or 0x0104, with bit 0 of flags as
        // the second argument; the message counts as handled either way.
        if (record && onSingleKey && (wParam == 0x0100 || wParam == 0x0104))
            onSingleKey(record->scanCode, (record->flags & 1) != 0);
        return true;
    }
    for (const Route& route : routes) {
        if (uMsg != route.id)
            continue;
        // Only mouse and keyboard devices have their captures routed to a panel.
        const int kind = device ? WiredKindOf(device->Kind()) : 0;
        CMacroControlUI* panel = kind == kDeviceMouse || kind == kDeviceKeyboard ? PanelOf(device) : nullptr;
        // A capture with no panel or no record is still reported as handled.
        if (!panel || lParam == 0)
            return true;
        if (route.mouse) {
            if (route.mode == CaptureMode::Append)
                platform::DebugOutput("WM_HOOK_KEY_MSMACRO");
            const auto* record = reinterpret_cast<const MouseCaptureRecord*>(lParam);
            // The high 16 bits of buttonData are passed on. For example, 0x00780000 gives 120.
            panel->OnMouseCapture(route.mode, static_cast<uint32_t>(wParam), POINT{record->x, record->y},
                                  static_cast<int>(record->buttonData >> 16), windowOrigin);
        } else {
            const auto* record = reinterpret_cast<const KeyCaptureRecord*>(lParam);
            panel->OnKeyCapture(route.mode, static_cast<uint32_t>(wParam), record->scanCode, (record->flags & 1) != 0);
        }
        return true;
    }
    // False means the message is not one of the capture routes.
    return false;
}
