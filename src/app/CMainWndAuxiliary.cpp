// CMainWnd, continued: the auxiliary windows (settings, audio styles, about, background picker)
// and the firmware updater.
#include "app/CMainWnd.h"

#include "app/CDeviceOptionUI.h"
#include "app/FirmwareUpdater.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceFamilyTable.h"
#include "log/LogFile.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/MessageQueue.h"
#include "ui/CAboutWnd.h"
#include "ui/CSetWnd.h"
#include "ui/CSkinFrame.h"
#include "ui/MsgWnd.h"
#include "ui/MusicWnd.h"
#include "ui/ProgramVersion.h"

#include <vector>

namespace {

// Where the settings window opens: this far left of the main window's right edge and below its top.
constexpr int kSettingsRightGap = 30;
constexpr int kSettingsTopGap = 60;

} // namespace

bool CMainWnd::OpenMusicWnd(AudioStyleSet& styles)
{
    MusicWnd editor;
    editor.SetStyles(styles);
    // A pop-up tool window owned by the main window.
    if (!editor.Create(GetHWND(), "QV742-CORE — audio lighting", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, MusicWnd::kWidth, MusicWnd::kHeight))
        return false;
    editor.SetDpi(m_dpi);
    editor.CenterWindow();
    if (editor.ShowModal() != MusicWnd::kConfirmed)
        return false;
    styles = editor.Styles();
    return true;
}

void CMainWnd::NotifyAuxiliaryWindows()
{
    // Every other window of the program reloads its texts: settings, about, message boxes, menus.
    std::vector<HWND> others;
    for (CPaintManagerUI* manager : CPaintManagerUI::GetPaintManagers()) {
        if (manager != &m_pm && manager->GetPaintWindow())
            others.push_back(manager->GetPaintWindow());
    }
    for (HWND other : others)
        ::SendMessage(other, LanguageChangedMessage, 0, 0);
}

void CMainWnd::OnSelectedTileHiding()
{
    CloseAuxiliaryWindows();
    if (COrlithUSBDevice* device = SelectedDevice())
        m_macroPanel.AbandonRecording(*device);
}

void CMainWnd::CloseAuxiliaryWindows()
{
    if (m_setWnd)
        ::SendMessage(m_setWnd->GetHWND(), WM_CLOSE, 0, 0);
    if (HWND about = CAboutWnd::OpenWindow())
        ::SendMessage(about, WM_CLOSE, 0, 0);
    if (CSkinFrame* picker = CSkinFrame::Current())
        picker->Close(IDCANCEL);
}

std::vector<UpdateEntry> CMainWnd::BuildUpdateEntries()
{
    std::vector<UpdateEntry> entries;
    for (const ProductRow& row : ProductTable()) {
        UpdateEntry entry;
        entry.hexVersion = row.numbers[0] != 0;
        entry.linkFlag = row.numbers[1];
        entry.versionNumber = row.numbers[2];
        entry.component = row.productCode;
        entry.displayName = row.tags[1];
        entry.versionText = row.firmwareTag;
        entries.push_back(entry);
    }
    for (int i = 0; i < m_devices->TileCount(); ++i) {
        CDeviceOptionUI* tile = m_devices->TileAt(i);
        COrlithUSBDevice* device = tile ? tile->Device() : nullptr;
        if (!device)
            continue;
        const DeviceMatchEntry& identity = device->Identity();
        int row = FindDeviceFamily(identity.vendorId, identity.productId, identity.kind, identity.role);
        // A product the table knows by its kind only (the keyboard's rows carry no product id).
        if (row < 0)
            row = FindDeviceFamilyOfKind(identity.vendorId, identity.kind);
        if (row < 0 || row >= static_cast<int>(entries.size()))
            continue;
        DeviceChannel& channel = device->Channel();
        if (!channel.IsOpen()) {
            entries[row].versionNumber = 0;
        } else if (!channel.IsReceiverMode()) {
            entries[row].versionNumber = channel.WiredDevice().Attributes().versionNumber;
        } else if (tile->IsPresent()) {
            entries[row].versionNumber = channel.ReceiverDevice().Attributes().versionNumber;
            entries[row].linkFlag = -1;
        }
    }
    if (!entries.empty()) {
        // The program's row reads as the about window does.
        entries.back().versionNumber = ProgramVersionNumber();
        entries.back().versionText = ProgramVersionText();
    }
    std::vector<UpdateEntry> listed;
    for (const UpdateEntry& entry : entries) {
        if (entry.versionNumber != 0)
            listed.push_back(entry);
    }
    return listed;
}

void CMainWnd::OpenSettings(bool centred)
{
    if (m_setWnd)
        return;
    CSetWnd settings;
    settings.SetOwnerWindow(GetHWND());
    settings.SetLanguageIndex(m_languages.CurrentIndex());
    settings.SetUpdateEntries(BuildUpdateEntries());
    if (!settings.Create(GetHWND(), "QV742-CORE — settings", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, CSetWnd::kWidth, CSetWnd::kHeight))
        return;
    m_setWnd = &settings;
    settings.SetDpi(m_dpi);
    settings.SetCloseToTray(m_closeChoice.CloseToTray(), m_tray.IsAvailable());
    settings.SetDeviceCues(m_cues.IndicatorOn(), m_cues.BatteryThreshold());
    if (centred) {
        settings.CenterWindow();
    } else {
        const RECT main = GetWindowRect();
        const RECT own = settings.GetWindowRect();
        const int width = own.right - own.left;
        const int x = main.right - width - m_pm.GetDPIObj()->Scale(kSettingsRightGap);
        const int y = main.top + m_pm.GetDPIObj()->Scale(kSettingsTopGap);
        settings.SetWindowPos(x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    settings.ShowModal();
    m_setWnd = nullptr;
    if (m_tray.IsAvailable() && settings.CloseToTray() != m_closeChoice.CloseToTray())
        m_closeChoice.SetCloseToTray(settings.CloseToTray());
    m_cues.SetIndicatorOn(settings.IndicatorOn());
    m_cues.SetBatteryThreshold(settings.BatteryThreshold());
}

void CMainWnd::OnUpdaterProgress(WPARAM what, LPARAM value)
{
    // Finished components and percentages belong to the settings window; the main window has
    // nothing of its own to do for them (nor for the other codes).
    if (m_setWnd && (what == CSetWnd::kComponentDone || what == CSetWnd::kPercent))
        m_setWnd->OnUpdaterProgress(what, value);
}

void CMainWnd::OnFirmwareVersion(uint16_t version)
{
    COrlithUSBDevice* selected = SelectedDevice();
    if (!FirmwareUpdater::NeedsUpdate(version)) {
        if (selected)
            selected->Channel().SetSuspended(false);
        return;
    }
    m_firmwareUpdateFlag = 1;
    m_devices->OnDeviceInitialised(true);
    if (CControlUI* empty = m_pm.FindControl("No_device_Link"))
        empty->SetVisible(true);
    WriteLog("UpdateMacroKbDevice>pNoDeviceLinkLyout    true");
    const std::string title = CResourceManager::GetInstance().GetText("UpdateTiShi");
    if (ShowMessage(GetHWND(), title, "UpdateTiShiText", m_dpi, true, kMessageQuestion) != 1) {
        m_exitProcess(0);
        return;
    }
    StartFirmwareUpdater(selected);
}

void CMainWnd::StartFirmwareUpdater(COrlithUSBDevice* selected)
{
    // The device's commands stay quiet while the updater owns the device.
    if (selected)
        selected->Channel().SetSuspended(true);
    const FirmwareUpdater::Launch launch = FirmwareUpdater(FirmwareUpdater::DefaultFolder()).Start();
    if (launch == FirmwareUpdater::Launch::Started)
        return;
    // Nothing holds the device then: it answers again, and the user learns why nothing happened.
    if (selected)
        selected->Channel().SetSuspended(false);
    WriteLog(launch == FirmwareUpdater::Launch::Missing ? "Firmware updater missing" : "Firmware updater failed to start");
    const std::string title = CResourceManager::GetInstance().GetText("UpdateTiShi");
    ShowMessage(GetHWND(), title, launch == FirmwareUpdater::Launch::Missing ? "UpdaterMissingText" : "UpdaterFailedText",
                m_dpi, true, kMessageNotice);
}
