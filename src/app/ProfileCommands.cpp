/*
 * Routes the profile panel's button clicks by control name to steps that ask the user through the
 * dialogs object, call the device's profile panel and show the panel's result code as a notice.
 * Choosing or resetting a profile ends in ApplyProfile, which hands the profile path to the device
 * and turns the upload result into a notice through UploadNoticeKey. The commands use only the
 * IProfileDialogs interface, and WindowProfileDialogs supplies the window's message box and file
 * dialogs.
 */
#include "app/ProfileCommands.h"

#include "device/COrlithUSBDevice.h"
#include "device/DeviceKind.h"
#include "profile/ProfileLibrary.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/UIHost.h"
#include "toolkit/UIParse.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/LanguageText.h"
#include "ui/MsgWnd.h"

#include <algorithm>

namespace {

// The device's macro memory is counted in units of this many bytes; an upload result r > 0
// reports r / 4 bytes.
constexpr long kMacroUnitBytes = 128;
// An upload result below the memory limit is a macro with too many steps: r - 250 of them.
constexpr long kStepResultBase = 250;

} // namespace

bool WindowProfileDialogs::Confirm(const std::string& key)
{
    // Confirm is true only when the question box returns 1.
    return ShowMessage(m_manager.GetPaintWindow(), "", key, m_dpi, true, kMessageQuestion) == 1;
}

void WindowProfileDialogs::Notice(const std::string& text, bool isKey)
{
    ShowMessage(m_manager.GetPaintWindow(), "", text, m_dpi, isKey, kMessageNotice);
}

bool WindowProfileDialogs::ChooseFile(bool save, std::string& path)
{
    HWND owner = m_manager.GetPaintWindow();
    const char* description = ProfileCommands::kFilterDescription;
    const char* pattern = ProfileCommands::kFilterPattern;
    return save ? SaveFileDialog(description, pattern, owner, path) : OpenFileDialog(description, pattern, owner, path);
}

bool WindowProfileDialogs::ChooseFileOf(bool save, const char* description, const char* pattern, std::string& path)
{
    HWND owner = m_manager.GetPaintWindow();
    return save ? SaveFileDialog(description, pattern, owner, path) : OpenFileDialog(description, pattern, owner, path);
}

ProfileCommands::ProfileCommands(CPaintManagerUI& manager, std::unique_ptr<IProfileDialogs> dialogs)
    : m_manager(manager), m_dialogs(std::move(dialogs))
{
}

ProfileCommands::~ProfileCommands() = default;

CDeviceProfileUI* ProfileCommands::PanelOf(COrlithUSBDevice* device)
{
    // A null at any step (no device, no manager, no control under the panel's item name) gives
    // null, which callers treat as no panel.
    CPaintManagerUI* manager = device ? device->GetManager() : nullptr;
    CControlUI* item = manager ? manager->FindSubControlByName(device, CDeviceProfileUI::kItemName) : nullptr;
    return item ? static_cast<CDeviceProfileUI*>(item->GetInterface("DeviceProfile")) : nullptr;
}

void ProfileCommands::OnClick(const std::string& name, COrlithUSBDevice* device)
{
    CDeviceProfileUI* panel = PanelOf(device);
    if (!panel)
        return;
    // Names are compared ignoring case, except the menu button's, which must match exactly; both
    // reset buttons lead to Reset, and an unknown name does nothing.
    if (EqualsNoCase(name, "device_add_btn"))
        Add(*panel);
    else if (EqualsNoCase(name, "device_copy_btn"))
        Copy(*panel);
    else if (EqualsNoCase(name, "device_sub_btn"))
        Delete(*panel);
    else if (EqualsNoCase(name, "device_import_btn"))
        Import(*panel);
    else if (EqualsNoCase(name, "device_export_btn"))
        Export(*panel);
    else if (EqualsNoCase(name, "device_profile_edit_save_btn"))
        Rename(*panel);
    else if (EqualsNoCase(name, "device_reset_btn") || EqualsNoCase(name, "default_btn"))
        Reset(*panel, *device);
    else if (name == "profile_fun_spread_btn")
        ToggleMenu(*panel);
    else if (EqualsNoCase(name, "device_app_link_btn"))
        ShowResult(panel->LinkChosenApplication());
    else if (EqualsNoCase(name, "device_app_unlink_btn"))
        panel->UnlinkChosenApplication();
    else if (EqualsNoCase(name, "device_app_default_btn"))
        ShowResult(panel->MakeDefault());
}

void ProfileCommands::ToggleMenu(CDeviceProfileUI& panel)
{
    // The applications and the focus-following state are refreshed only when the menu opens; with
    // followingFocus unset, following shows as off.
    const bool open = !panel.IsMenuVisible();
    if (open && runningApplications)
        panel.ShowApplications(runningApplications());
    if (open)
        panel.SetFollowing(followingFocus && followingFocus());
    panel.ShowMenu(open);
}

void ProfileCommands::ShowResult(int result)
{
    // An empty key means the result has no message to show.
    const std::string key = ProfileResultMessageKey(result);
    if (!key.empty())
        m_dialogs->Notice(key, true);
}

void ProfileCommands::Add(CDeviceProfileUI& panel)
{
    if (m_dialogs->Confirm("message_text_28"))
        ShowResult(panel.Add());
}

void ProfileCommands::Copy(CDeviceProfileUI& panel)
{
    if (m_dialogs->Confirm("message_text_27"))
        ShowResult(panel.Copy());
}

void ProfileCommands::Delete(CDeviceProfileUI& panel)
{
    // The combo announces the profile that takes the deleted one's place; the window applies it.
    if (m_dialogs->Confirm("message_text_30"))
        ShowResult(panel.Delete());
}

void ProfileCommands::Import(CDeviceProfileUI& panel)
{
    std::string path;
    if (m_dialogs->ChooseFile(false, path) && !path.empty())
        ShowResult(panel.Import(path));
}

void ProfileCommands::Export(CDeviceProfileUI& panel)
{
    const std::vector<std::string> names = panel.ProfileNames();
    const int index = panel.CurrentIndex();
    // The save dialog starts from the current profile's name plus .json, or from an empty name
    // when no valid profile is selected.
    std::string path = index >= 0 && index < static_cast<int>(names.size()) ? names[index] + ".json" : std::string();
    // The save dialog has asked before a chosen file that exists is replaced.
    if (m_dialogs->ChooseFile(true, path) && !path.empty())
        ShowResult(panel.Export(path, true));
}

void ProfileCommands::Rename(CDeviceProfileUI& panel)
{
    const std::string name = panel.NameEditText();
    if (name.empty())
        return;
    // A name that fails the text check is reported with the check's code, and the panel is not
    // renamed.
    int check = ProfileLibrary::CheckNameText(name);
    ShowResult(check != kProfileDone ? check : panel.Rename(name));
}

void ProfileCommands::Reset(CDeviceProfileUI& panel, COrlithUSBDevice& device)
{
    if (!m_dialogs->Confirm("message_text_22"))
        return;
    int result = panel.ResetToDefault();
    ShowResult(result);
    // The device gets the profile and onReset runs only when the reset succeeded, with the apply
    // first.
    if (result == kProfileDone)
        ApplyProfile(panel, device, true);
    if (result == kProfileDone && onReset)
        onReset();
}

void ProfileCommands::ApplySelection(COrlithUSBDevice* device)
{
    CDeviceProfileUI* panel = PanelOf(device);
    if (!panel || panel->CurrentIndex() < 0)
        return;
    // The current index is passed back to Select before the device gets the profile; a negative
    // index means nothing is selected and nothing is sent.
    panel->Select(panel->CurrentIndex(), false);
    ApplyProfile(*panel, *device, false);
}

void ProfileCommands::ApplyProfile(CDeviceProfileUI& panel, COrlithUSBDevice& device, bool afterReset)
{
    int result = device.ApplyProfile(panel.CurrentProfilePath());
    // Only a keyboard's upload right after a reset reads every positive result as a memory
    // overrun.
    bool memoryAlways = afterReset && WiredKindOf(device.Kind()) == kDeviceKeyboard;
    long number = 0;
    const std::string key = UploadNoticeKey(result, device.MacroMemoryUnits(), memoryAlways, number);
    // message_text_7 has no number and is shown by its key; any other key is formatted with number
    // first.
    if (key == "message_text_7")
        m_dialogs->Notice(key, true);
    else if (!key.empty())
        m_dialogs->Notice(LanguageText::Format(&m_manager, key, number), false);
}

std::string ProfileCommands::UploadNoticeKey(int result, int macroUnits, bool memoryAlways, long& number)
{
    // -1 gets its own notice, while 0 and other negative results show nothing.
    if (result == -1)
        return "message_text_7";
    if (result <= 0)
        return "";
    long r = result;
    long memoryBytes = kMacroUnitBytes * macroUnits;
    // Example with macroUnits 1 (128 bytes): result 253 gives 1012 > 128, so number is (253 - 128)
    // / 4 + 1 = 32. With macroUnits 8 (1024 bytes), the same 1012 fits, so number is 253 - 250 = 3
    // with message_text_26.
    if (memoryAlways || r * 4 > memoryBytes) {
        // At least one: a keyboard's reset reports every positive result as an overrun.
        number = std::max((r - memoryBytes) / 4 + 1, 1L);
        return kMacroOverrunText;
    }
    number = r - kStepResultBase;
    return "message_text_26";
}
