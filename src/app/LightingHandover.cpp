/*
 * Keeps the lighting-control flag. It broadcasts the flag on the message bus, shows it on the
 * title-bar status button, and passes it, forced to off while the machine sleeps, to devices whose
 * wired kind is mouse, mouse pad, keyboard or kDeviceHs6533. Game events write a named mode to the
 * selected device; the first start of a run saves the previous mode, and OnGameEventEnd writes it
 * back. It also packs the program version and the device family table into a block sent to the
 * WorkTool endpoint.
 */
#include "app/LightingHandover.h"

#include "app/CDeviceList.h"
#include "app/LightSyncThread.h"
#include "app/MessageBusBridge.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceFamilyTable.h"
#include "device/DeviceKind.h"
#include "panels/LightPanelView.h"
#include "platform/HandoverMessages.h"
#include "platform/WorkToolBlock.h"
#include "toolkit/ButtonUI.h"
#include "toolkit/PaintManagerUI.h"
#include "ui/ProgramVersion.h"

#include <cstdint>

namespace {

// The only wParam that OnRequest acts on.
constexpr WPARAM kRequest = 1;
// The code of a run's start event, the only one that saves the mode to return to.
constexpr WPARAM kGameRunStart = 0;
// Event codes 0 to 2 change the mode; the others only keep the run going.
constexpr WPARAM kLastModeEvent = 2;

} // namespace

LightingHandover::LightingHandover(CDeviceList& devices, CPaintManagerUI& pm, MessageBusBridge& bus, LightSyncThread& sync)
    : m_devices(devices), m_pm(pm), m_bus(bus), m_sync(sync)
{
}

void LightingHandover::Announce()
{
    Broadcast();
    ShowStatus();
}

void LightingHandover::Toggle()
{
    // The flag flips between 0 and 1, then goes out in the same order as a request: broadcast,
    // status, devices.
    m_flag = m_flag ? 0 : 1;
    Broadcast();
    ShowStatus();
    Apply();
}

void LightingHandover::OnRequest(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kRequest)
        return;
    // Only 0 or 1 change the flag; any other lParam keeps it but still re-applies it to the
    // devices.
    if (lParam == 0 || lParam == 1) {
        m_flag = static_cast<int>(lParam);
        ShowStatus();
    }
    Apply();
}

void LightingHandover::OnPower(bool awake)
{
    // Sleep does not touch m_flag, so waking restores the state from before the sleep.
    m_awake = awake;
    Apply();
}

void LightingHandover::Apply()
{
    // Devices get on only while the machine is awake and the flag is set.
    const bool on = m_awake && m_flag != 0;
    for (COrlithUSBDevice* device : m_devices.AllDevices()) {
        const int kind = WiredKindOf(device->Kind());
        if (kind == kDeviceMouse || kind == kDeviceMousePad || kind == kDeviceKeyboard || kind == kDeviceHs6533)
            device->FollowLightingHandover(on);
    }
    // Host lighting control is part of LightSyncThread's participant test, so the thread is woken
    // to look again.
    m_sync.Wake();
}

void LightingHandover::Broadcast()
{
    m_bus.Broadcast(HandoverMessages::kLightControlNotify, 1, m_flag);
}

void LightingHandover::ShowStatus()
{
    CControlUI* control = m_pm.FindControl(kStatusControl);
    // The status is left alone when the control is missing or does not answer as a button.
    auto* status = control ? static_cast<CButtonUI*>(control->GetInterface("Button")) : nullptr;
    if (!status)
        return;
    status->SetText(m_flag ? "%[light_status_on]" : "%[light_status_off]");
    status->SetNormalImage(m_flag ? "file='common/title/light_on.svg' dest='10,8,20,18'"
                                  : "file='common/title/light_off.svg' dest='10,8,20,18'");
}

WorkToolBlock LightingHandover::DescribeProgram()
{
    WorkToolBlock block;
    // Each version part is copied into the block in order.
    const auto version = ProgramVersionParts();
    for (size_t i = 0; i < version.size(); ++i)
        block.version[i] = version[i];
    for (const DeviceFamily& row : DeviceFamilyTable())
        block.families.push_back({row.vendorId, row.productId, row.kind});
    return block;
}

bool LightingHandover::AnswerWorkTool(HWND window)
{
    // The window handle travels as an integer value in the copy-data call.
    return m_bus.SendCopyData(HandoverMessages::kWorkToolEndpoint, reinterpret_cast<uintptr_t>(window),
                              HandoverMessages::kWorkToolDataId, DescribeProgram().Pack());
}

bool LightingHandover::IsDeviceMode(COrlithUSBDevice& device, LPARAM mode)
{
    // A mode is valid when 0 ≤ mode < the device's mode count.
    return mode >= 0 && mode < device.NameLists().ModeCount();
}

bool LightingHandover::OnGameEvent(WPARAM code, LPARAM mode)
{
    COrlithUSBDevice* device = m_devices.SelectedDevice();
    // With no selected device, or a code above kLastModeEvent, nothing changes but true still
    // restarts the run's timer.
    if (device && code <= kLastModeEvent) {
        // Another program names the mode: one the device does not have is not written to it.
        if (!IsDeviceMode(*device, mode))
            return false;
        // Clearing the synchronised flag keeps LightSyncThread from painting over the game's mode.
        device->SetSynchronised(false);
        LightInfo record = device->GetLightSettings();
        // Only the start of a run keeps the mode to come back to, whichever it is: a second
        // start within the run would keep the game's own mode and lose the user's.
        if (code == kGameRunStart && m_gameSaved != device) {
            // m_gameSaved holds the device, not a bool, so a run that moves to another selected
            // device saves that device's mode too.
            record.oldLedMode = record.selectItem;
            m_gameSaved = device;
        }
        record.selectItem = static_cast<uint8_t>(mode);
        StoreLighting(*device, record);
    }
    return true;
}

void LightingHandover::OnGameEventEnd()
{
    // m_gameSaved is cleared before any other step, so the next start saves again even when no
    // device is selected now.
    m_gameSaved = nullptr;
    COrlithUSBDevice* device = m_devices.SelectedDevice();
    if (!device)
        return;
    device->SetSynchronised(false);
    LightInfo record = device->GetLightSettings();
    // The mode written back is whatever oldLedMode holds, even if no start event came during this
    // run.
    record.selectItem = record.oldLedMode;
    StoreLighting(*device, record);
}

void LightingHandover::StoreLighting(COrlithUSBDevice& device, const LightInfo& record)
{
    // Record first, panel display second, then the profile file is saved and the light state is
    // reloaded before the profile record is written.
    device.SetLightSettings(record);
    if (LightPanelView* panel = device.LightPanel())
        panel->ShowLightInfo(record);
    device.SaveProfile();
    device.LoadLightState();
    device.WriteProfileRecord(0, 0);
}
