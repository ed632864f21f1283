/*
 * Routes the shoot panel's notifications: clicks on the import, export and save buttons become
 * file and device actions here, and every other message goes on to the panel itself. PanelOf
 * reaches the panel through the device's paint manager and a named sub-control, and gives null
 * when any link is missing, so each entry point checks it first. Both callbacks come from the
 * owner: m_chooseFile fills a path, with true for export and false for import, and m_notice shows
 * a message by text key.
 */
#include "app/ShootCommands.h"

#include "channel/DeviceChannel.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "panels/CShootControlUI.h"
#include "toolkit/NotifyUI.h"
#include "toolkit/PaintManagerUI.h"

ShootCommands::ShootCommands(ChooseFile chooseFile, Notice notice)
    : m_chooseFile(std::move(chooseFile)), m_notice(std::move(notice))
{
}

CShootControlUI* ShootCommands::PanelOf(COrlithUSBDevice* device)
{
    // Each step yields null when the one before did, so a device without a manager or without the
    // item ends in null.
    CPaintManagerUI* manager = device ? device->GetManager() : nullptr;
    CControlUI* item = manager ? manager->FindSubControlByName(device, CShootControlUI::kItemName) : nullptr;
    return item ? static_cast<CShootControlUI*>(item->GetInterface("ShootControl")) : nullptr;
}

void ShootCommands::InitPanel(COrlithUSBDevice* device, const std::string& defaultFolder)
{
    CShootControlUI* panel = PanelOf(device);
    if (!panel)
        return;
    panel->SetDataFolder(device->DeviceFolder());
    panel->SetDefaultFolder(defaultFolder);
    panel->InitShootPanel();
    panel->SelectGun(0);
    panel->SelectShot(0);
}

void ShootCommands::OnNotify(TNotifyUI& msg, COrlithUSBDevice* device)
{
    CShootControlUI* panel = PanelOf(device);
    if (!panel || !msg.pSender)
        return;
    const std::string name = msg.pSender->GetName();
    // Non-click messages, and clicks on any other control, reach the panel's own handler.
    if (msg.sType == "click" && name == "shootdate_import_btn")
        Import(*panel);
    else if (msg.sType == "click" && name == "shootdate_export_btn")
        Export(*panel);
    else if (msg.sType == "click" && name == "shootdate_save_btn")
        Upload(*device);
    else
        panel->OnNotify(msg);
}

void ShootCommands::Import(CShootControlUI& panel)
{
    std::string path;
    // A cancelled dialog or an empty path does nothing.
    if (!m_chooseFile(false, path) || path.empty())
        return;
    const CShootControlUI::ImportResult result = panel.ImportPattern(path);
    // Unreadable and not-a-pattern share one message; any other result shows none.
    if (result == CShootControlUI::kUnreadable || result == CShootControlUI::kNotAPattern)
        m_notice("shoot_import_invalid_text");
    else if (result == CShootControlUI::kNotStored)
        m_notice("shoot_file_not_written_text");
}

void ShootCommands::Export(CShootControlUI& panel)
{
    std::string path;
    if (!m_chooseFile(true, path) || path.empty())
        return;
    if (!panel.ExportPattern(path))
        m_notice("shoot_file_not_written_text");
}

void ShootCommands::Upload(COrlithUSBDevice& device)
{
    // A device without the mouse interface skips the upload with no message.
    auto* mouse = static_cast<COrlithMouseDevice*>(device.GetInterface("OrlithMouseDevice"));
    // A send that did not arrive must not look like one that did.
    if (mouse && mouse->Commands().WriteShootingData() != kChannelOk)
        m_notice("shoot_upload_failed_text");
}
