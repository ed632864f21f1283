/*
 * Builds and tracks the user interface for each product family. BuildPage creates a page
 * (COrlithUSBDevice), a selection tile and a power tile from layout files the first time a family
 * is needed, whether by arrival, refusal or PrebuildPages, and keeps all three. Scan-thread events
 * name slot indices. CommandRowFor maps any slot to a command row, and DeviceForRow finds the
 * built page whose identity matches that row. ShowTile and HideTile change visibility and
 * selection, and each call refreshes the empty layer, the access layer and the
 * synchronised-lighting state. Refused command slots are kept in m_refusedSlots and applied to
 * each page by RefreshAccessState.
 */
#include "app/CDeviceList.h"

#include "app/ShootCommands.h"

#include "app/CDeviceOptionUI.h"
#include "app/CMpDevicePowerUI.h"
#include "app/DeviceAccessAdvice.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceFamilyTable.h"
#include "device/DeviceKind.h"
#include "device/headset/COrlithHS6533Device.h"
#include "device/keyboard/COrlithKeyboardDevice.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "log/LogFile.h"
#include "panels/CLightControlUI.h"
#include "platform/DebugOutput.h"
#include "platform/Folders.h"
#include "profile/ProfileLibrary.h"
#include "toolkit/ContainerUI.h"
#include "toolkit/DialogBuilder.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/TabLayoutUI.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/ColorSelectWnd.h"
#include "ui/MsgWnd.h"

namespace {

const char kPowerTileLayout[] = "XML\\CustomControlXML\\MpDevicePower.xml";

// Kinds are grouped through WiredKindOf, so every kind it maps to keyboard or mouse logs the same
// line; kinds matching no branch log nothing.
void DebugLineForKind(int kind, bool arrived)
{
    int wired = WiredKindOf(kind);
    if (wired == kDeviceKeyboard)
        platform::DebugOutput(arrived ? "添加一个键盘设备" : "删除一个键盘设备");
    else if (wired == kDeviceMouse)
        platform::DebugOutput(arrived ? "添加一个鼠标设备" : "删除一个鼠标设备");
    else if (kind == kDeviceMousePad || kind == kDeviceHs6533)
        platform::DebugOutput(arrived ? "添加一个鼠标垫设备" : "删除一个鼠标垫设备");
}

// The page's profile panel lists the family's profiles; the first tab shows.
void SetUpProfilePanel(CPaintManagerUI& manager, COrlithUSBDevice& device, const DeviceFamily& family)
{
    // The panel is looked up by name inside the device's page; a page without one gets no profile
    // setup.
    CControlUI* item = manager.FindSubControlByName(&device, CDeviceProfileUI::kItemName);
    auto* panel = item ? static_cast<CDeviceProfileUI*>(item->GetInterface("DeviceProfile")) : nullptr;
    if (!panel)
        return;
    panel->SetKind(family.kind);
    panel->SetFolders(device.DeviceFolder(), ProfileLibrary::DefaultProfilePathFor(family.name));
    panel->Init();
    panel->SelectTab(1);
}

// GetInterface yields null when the control is not of that class; a null control is passed through
// as null.
CTabLayoutUI* AsTabs(CControlUI* control)
{
    return control ? static_cast<CTabLayoutUI*>(control->GetInterface("TabLayout")) : nullptr;
}

CContainerUI* AsContainer(CControlUI* control)
{
    return control ? static_cast<CContainerUI*>(control->GetInterface("Container")) : nullptr;
}

} // namespace

CDeviceList::CDeviceList(CPaintManagerUI& manager, IDialogBuilderCallback* callback)
    : m_manager(manager), m_callback(callback)
{
}

CControlUI* CDeviceList::Find(const char* name) const
{
    return m_manager.FindControl(name);
}

CDeviceOptionUI* CDeviceList::TileAt(int index) const
{
    // A negative or too-large index gives nullptr, and every caller in this file checks for it.
    return index >= 0 && index < TileCount() ? m_tiles[static_cast<size_t>(index)] : nullptr;
}

void CDeviceList::ReadAllAgain()
{
    for (CDeviceOptionUI* tile : m_tiles)
        tile->ReadAgain();
}

void CDeviceList::PrebuildPages()
{
    // Only the first two rows of the family table are prebuilt.
    for (int family = 0; family < 2; ++family) {
        const DeviceFamily& row = DeviceFamilyTable()[static_cast<size_t>(family)];
        // The command row of the family's kind, whichever product id the table gives it.
        int slotRow = -1;
        // The search stops at the first command row whose vendor and kind match the family.
        for (int i = 0; i < m_slots.Count() && slotRow < 0; ++i) {
            const DeviceMatchEntry& entry = m_slots.Row(i);
            if (entry.vendorId == row.vendorId && entry.kind == row.kind && entry.role == kCommandInterface)
                slotRow = i;
        }
        // A row that already has a page is skipped, so a repeated call builds nothing new.
        if (slotRow >= 0 && !DeviceForRow(slotRow))
            BuildPage(slotRow);
    }
}

int CDeviceList::CommandRowFor(int slotIndex) const
{
    if (slotIndex < 0 || slotIndex >= m_slots.Count())
        return -1;
    int row = slotIndex;
    const DeviceMatchEntry& entry = m_slots.Row(row);
    // A notification row leads to the command row with the same vendor, product and kind; FindRow
    // may give -1, which the next check returns.
    if (entry.role == kNotificationInterface)
        row = m_slots.FindRow(entry.vendorId, entry.productId, entry.kind, kCommandInterface);
    if (row < 0)
        return -1;
    const DeviceMatchEntry& command = m_slots.Row(row);
    // A receiver command row is redirected to its partner row, so both interfaces of one product
    // end on the same page.
    if (IsReceiverKind(command.kind) && command.hasPartner)
        row = command.partnerIndex;
    return row;
}

// This is a linear search over the tiles, comparing each tile's device identity with the row
// through SameInterface. A row whose page was never built gives nullptr.
COrlithUSBDevice* CDeviceList::DeviceForRow(int row) const
{
    if (row < 0)
        return nullptr;
    for (CDeviceOptionUI* tile : m_tiles) {
        if (tile->Device() && SameInterface(tile->Device()->Identity(), m_slots.Row(row)))
            return tile->Device();
    }
    return nullptr;
}

COrlithUSBDevice* CDeviceList::BuildPage(int row)
{
    const DeviceMatchEntry& identity = m_slots.Row(row);
    // The family is found from the vendor and the wired kind, so a receiver row maps to the same
    // family as its wired product.
    int family = FindDeviceFamilyOfKind(identity.vendorId, WiredKindOf(identity.kind));
    auto* tiles = AsContainer(Find("device_select_layout"));
    auto* pages = AsContainer(Find("device_switch"));
    auto* powers = AsContainer(Find("device_power_switch"));
    // If the family is unknown or a container is missing, nothing is built; callers then stop.
    if (family < 0 || !tiles || !pages || !powers)
        return nullptr;
    const DeviceFamily& familyRow = DeviceFamilyTable()[static_cast<size_t>(family)];
    const DevicePage& pageRow = DevicePageOf(family);

    CDialogBuilder powerBuilder, tileBuilder, pageBuilder;
    CControlUI* powerControl = powerBuilder.Create(kPowerTileLayout, nullptr, m_callback, &m_manager);
    CControlUI* tileControl = tileBuilder.Create(familyRow.tileLayout.c_str(), nullptr, m_callback, &m_manager);
    CControlUI* pageControl = pageBuilder.Create(pageRow.layout.c_str(), nullptr, m_callback, &m_manager);
    auto* power = powerControl ? static_cast<CMpDevicePowerUI*>(powerControl->GetInterface("MpDevicePower")) : nullptr;
    auto* tile = tileControl ? static_cast<CDeviceOptionUI*>(tileControl->GetInterface("DeviceOption")) : nullptr;
    auto* device = pageControl ? static_cast<COrlithUSBDevice*>(pageControl->GetInterface("OrlithUSBDevice")) : nullptr;
    // If any of the three layouts lacks its interface, all three controls are deleted before any
    // was added to a container. No half-built family is left.
    if (!power || !tile || !device) {
        platform::DebugOutput("device page: a layout of family '" + familyRow.name + "' could not be built");
        delete powerControl;
        delete tileControl;
        delete pageControl;
        return nullptr;
    }

    // The power tile is added even for families without a battery; the selection tile then gets
    // power index -1, which is set further down.
    powers->Add(power);
    power->SetFamily(familyRow.kind, 0);
    m_powerTiles.push_back(power);

    device->SetPageLayout(pageRow.layout);
    device->SetMainWindow(m_manager.GetPaintWindow());
    device->SetCounts(pageRow.keyCount, pageRow.lightCount);
    device->SetFamilyIndex(family);
    device->SetPowerTile(pageRow.hasPowerTile, pageRow.powerQueryPause, power);
    device->SetDeviceFolder(platform::Folders::UserDataFolder() + "/" + familyRow.name);
    device->SetFamilyName(familyRow.name);
    // The page keeps the row's identity without a particular path or presence.
    DeviceMatchEntry copy = identity;
    copy.path.clear();
    copy.present = 0;
    device->SetIdentity(copy);
    device->SetFamilyLightIndex(familyRow.numbers[3]);
    device->SetLightPrefix(pageRow.lightPrefix);
    device->SetLightingThreadEnabled(m_lightingThreads);
    pages->Add(device);
    // One picker is shared by the mouse, keyboard and light panel; it captures this, so it reads
    // the window and DPI when it is called.
    auto pickColour = [this](uint32_t& argb) {
        return PickColour(m_manager.GetPaintWindow(), m_manager.GetDPIObj()->GetDPI(), argb);
    };
    // Each branch applies only when the page is of that class.
    if (auto* mouse = static_cast<COrlithMouseDevice*>(device->GetInterface("OrlithMouseDevice")))
        mouse->SetColourDialog(pickColour);
    if (auto* keyboard = static_cast<COrlithKeyboardDevice*>(device->GetInterface("OrlithKeyboardDevice")))
        keyboard->SetColourDialog(pickColour);
    if (auto* light = dynamic_cast<CLightControlUI*>(device->LightPanel()))
        light->SetColourDialog(pickColour);
    if (auto* headset = static_cast<COrlithHS6533Device*>(device->GetInterface("OrlithHS6533Device"))) {
        headset->SetMessageSink([this](const std::string& text, bool isKey) {
            ShowMessage(m_manager.GetPaintWindow(), "", text, m_manager.GetDPIObj()->GetDPI(), isKey, kMessageNotice);
        });
    }
    device->BindPageControls();
    SetUpProfilePanel(m_manager, *device, familyRow);
    ShootCommands::InitPanel(device, platform::Folders::ProgramFolder() + "/DefaultData");
    // Every page is in m_devices and in exactly one kind list. Any kind other than mouse, keyboard
    // or mouse pad goes to m_headsets. DevicesInPaintOrder and DevicesInJoinOrder concatenate
    // these lists, so no page appears twice.
    m_devices.push_back(device);
    switch (familyRow.kind) {
    case kDeviceMouse:
        m_mice.push_back(device);
        break;
    case kDeviceKeyboard:
        m_keyboards.push_back(device);
        break;
    case kDeviceMousePad:
        m_pads.push_back(device);
        break;
    default:
        m_headsets.push_back(device);
        break;
    }

    // The tile is added hidden and shows only through ShowTile. Its page index is taken after the
    // page was added, so it points at that page.
    tiles->Add(tile);
    tile->ShowSynchroOption(false);
    tile->SetGroup(familyRow.tabName.c_str());
    tile->BindPage("device_switch", pages->GetItemIndex(device));
    // A product without a battery has no power card: the device row takes its width.
    tile->SetPowerLayout(familyRow.powerSwitchName.c_str(), pageRow.hasPowerTile ? powers->GetItemIndex(power) : -1);
    tile->SetKind(familyRow.kind, familyRow.role);
    tile->SetVisible(false);
    // The name is a text key built from the family name in the same %[...] form as the other texts
    // here.
    tile->SetFamilyName(("%[device_name_" + familyRow.name + "]").c_str());
    tile->SetDevice(device);
    // The index handed to the page is the tile's position in m_tiles, pushed on the next line.
    // TileAt(device.TileIndex()) relies on this match.
    device->SetTile(tile, static_cast<int>(m_tiles.size()));
    m_tiles.push_back(tile);
    return device;
}

void CDeviceList::OnArrived(int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= m_slots.Count())
        return;
    const DeviceSlot slot = m_slots.Slot(slotIndex);
    DebugLineForKind(slot.kind, true);
    // These kinds never get a page from an arrival, and onArrivalDone does not run for them.
    if (slot.kind == kDeviceHeadset || slot.kind == kDeviceHub || slot.kind == 8)
        return;
    // The page is found, or built on the first arrival of its family.
    int row = CommandRowFor(slotIndex);
    COrlithUSBDevice* device = DeviceForRow(row);
    if (!device)
        device = BuildPage(row);
    if (!device)
        return;
    // A notification interface is only opened on the page. The mouse one is remembered for
    // LatestNotificationSlot.
    if (slot.role == kNotificationInterface) {
        device->OpenNotificationInterface(slot, IsReceiverKind(slot.kind));
        if (WiredKindOf(slot.kind) == kDeviceMouse)
            m_latestNotificationSlot = slot;
    } else {
        AttachCommand(*device, slotIndex);
    }
    // Runs after each handled arrival, including when the command attach failed, but not after the
    // early returns above.
    if (onArrivalDone)
        onArrivalDone();
}

void CDeviceList::AttachCommand(COrlithUSBDevice& device, int slotIndex)
{
    const DeviceSlot& slot = m_slots.Slot(slotIndex);
    bool receiver = IsReceiverKind(slot.kind);
    bool wiredKind = slot.kind == kDeviceMouse || slot.kind == kDeviceKeyboard;
    // When a command interface is already attached, a second one matters only when a wired mouse
    // or keyboard cable arrives while the receiver path is active.
    if (device.IsConnected()) {
        // The cable came while the receiver carried the traffic: the cable takes over.
        if (wiredKind && device.Channel().IsReceiverMode())
            device.SwitchCommandPath(slot, false);
        return;
    }
    // If the attach fails, the tile stays as it was.
    if (!device.AttachCommandInterface(slot))
        return;
    if (!receiver) {
        // Selected only when no other tile is present; the receiver's tile waits for the link.
        int first = 0, count = 0;
        // E.g. with no tile present, CountPresentTiles returns false, so this tile is shown and
        // selected; with one other tile present, it is shown but not selected.
        ShowTile(device.TileIndex(), true, !CountPresentTiles(first, count));
    }
}

void CDeviceList::OnRemoved(int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= m_slots.Count())
        return;
    const DeviceSlot& slot = m_slots.Slot(slotIndex);
    DebugLineForKind(slot.kind, false);
    COrlithUSBDevice* device = DeviceForRow(CommandRowFor(slotIndex));
    if (!device)
        return;
    if (slot.role == kNotificationInterface) {
        // Closing a notification interface leaves the command side and the tile alone.
        device->CloseNotificationInterface(IsReceiverKind(slot.kind));
        return;
    }
    // While the partner slot is still present, a wired mouse or keyboard switches its command path
    // to the partner and keeps its tile. For other kinds with a present partner, nothing happens.
    bool partnerAttached = slot.hasPartner && m_slots.Slot(slot.partnerIndex).present;
    if (partnerAttached) {
        if (slot.kind == kDeviceMouse || slot.kind == kDeviceKeyboard)
            device->SwitchCommandPath(m_slots.Slot(slot.partnerIndex), true);
        return;
    }
    if (WiredKindOf(slot.kind) == kDeviceMouse)
        platform::DebugOutput("鼠标设备丢失");
    // HideTile then selects another present tile if this one was selected.
    device->DetachCommandInterface();
    HideTile(device->TileIndex());
}

void CDeviceList::OnAccessChanged(int slotIndex, bool refused, HidSeatAccess seat)
{
    if (slotIndex < 0 || slotIndex >= m_slots.Count())
        return;
    const DeviceMatchEntry& row = m_slots.Row(slotIndex);
    // Only the command interface decides whether the product can be used at all.
    if (row.role != kCommandInterface || row.kind == kDeviceHeadset || row.kind == kDeviceHub || row.kind == 8)
        return;
    const int commandRow = CommandRowFor(slotIndex);
    COrlithUSBDevice* device = DeviceForRow(commandRow);
    // A refused product without a page gets one so its no-access tile can show; a grant for a
    // product without a page does nothing.
    if (!device && refused)
        device = BuildPage(commandRow);
    if (!device)
        return;
    // Refusals are recorded per slot index, and a grant removes only that slot's entry.
    if (refused)
        m_refusedSlots[slotIndex] = seat;
    else
        m_refusedSlots.erase(slotIndex);
    RefreshAccessState(*device);
}

void CDeviceList::RefreshAccessState(COrlithUSBDevice& device)
{
    // Every refused slot leading to this page is checked. The map iterates in ascending slot order
    // and each match overwrites, so with several refusals the highest slot's access wins.
    std::optional<HidSeatAccess> seat;
    for (const auto& [slot, access] : m_refusedSlots) {
        if (DeviceForRow(CommandRowFor(slot)) == &device)
            seat = access;
    }
    CDeviceOptionUI* tile = TileAt(device.TileIndex());
    if (!tile)
        return;
    if (seat) {
        WriteLog("DeviceAccess>" + device.FamilyName() + "    refused");
        tile->SetNoAccess(DeviceAccessAdvice::For(*seat, platform::Folders::ProgramFolder()));
        // The refused tile is shown even though no interface is attached. It is selected only when
        // no other tile is present.
        if (!tile->IsPresent()) {
            int first = 0, count = 0;
            ShowTile(device.TileIndex(), true, !CountPresentTiles(first, count));
        }
    } else if (tile->NoAccess()) {
        WriteLog("DeviceAccess>" + device.FamilyName() + "    granted or gone");
        tile->SetNoAccess(std::nullopt);
        // A tile that was present only because of the refusal, with no open channel, is hidden. A
        // selected tile that answers is selected again to show its power card and restart polling.
        if (tile->IsPresent() && !device.Channel().IsOpen())
            HideTile(device.TileIndex());
        else if (tile->IsPresent() && tile->IsDeviceSelected())
            ShowTile(device.TileIndex(), true, true); // its power card and polling, now that it answers
    }
    UpdateAccessLayer();
}

void CDeviceList::UpdateAccessLayer()
{
    CControlUI* layer = Find("NoAccess_device_Link");
    if (!layer)
        return;
    const CDeviceOptionUI* selected = nullptr;
    // The loop does not stop, so the last present selected tile decides.
    for (CDeviceOptionUI* tile : m_tiles) {
        if (tile->IsPresent() && tile->IsDeviceSelected())
            selected = tile;
    }
    const std::optional<DeviceAccessAdvice>* advice = selected ? &selected->NoAccess() : nullptr;
    // The layer shows only when that tile carries advice; with no such tile it is hidden.
    const bool shown = advice && advice->has_value();
    layer->SetVisible(shown);
    if (!shown)
        return;
    if (CControlUI* hint = Find("noaccess_hint"))
        hint->SetText(("%[" + (*advice)->textKey + "]").c_str());
    if (CControlUI* command = Find("noaccess_command")) {
        command->SetText((*advice)->command.c_str());
        // The command line is hidden when the advice has no command.
        command->SetVisible(!(*advice)->command.empty());
    }
}

void CDeviceList::OnTileVisibility(int tileIndex, bool show)
{
    CDeviceOptionUI* tile = TileAt(tileIndex);
    if (!show) {
        HideTile(tileIndex);
        platform::DebugOutput("2.4gcesvdfherhue 1");
        return;
    }
    // Showing applies only to a tile with a page that is not already present. It is selected only
    // when no other tile is present.
    if (!tile || !tile->Device() || tile->IsPresent())
        return;
    int first = 0, count = 0;
    ShowTile(tileIndex, true, !CountPresentTiles(first, count));
}

void CDeviceList::OnDeviceInitialised(bool initialised)
{
    // This flag gates the empty layer in UpdateNoDeviceLayout; the error layer shows while the
    // mouse reports it is not initialised.
    m_noDeviceLayout = initialised;
    if (CControlUI* error = Find("Error_device_Link"))
        error->SetVisible(!initialised);
}

COrlithUSBDevice* CDeviceList::SelectedDevice() const
{
    // With no present selected tile, the last tile's device is returned, or nullptr when there are
    // no tiles.
    COrlithUSBDevice* last = nullptr;
    for (CDeviceOptionUI* tile : m_tiles) {
        last = tile->Device();
        if (tile->IsPresent() && tile->IsDeviceSelected())
            return tile->Device();
    }
    return last;
}

bool CDeviceList::CountPresentTiles(int& first, int& count) const
{
    // When no tile is present, first stays -1 and count 0.
    first = -1;
    count = 0;
    for (int i = 0; i < TileCount(); ++i) {
        if (!m_tiles[static_cast<size_t>(i)]->IsPresent())
            continue;
        if (first < 0)
            first = i;
        ++count;
    }
    return count > 0;
}

void CDeviceList::ShowTile(int index, bool visible, bool select)
{
    CDeviceOptionUI* tile = TileAt(index);
    if (!tile)
        return;
    tile->SetVisible(visible);
    // Selecting switches the page tab and the power card. It restarts power polling only once a
    // window exists, and marks the option without sending an event.
    if (select) {
        if (CTabLayoutUI* pages = AsTabs(Find(tile->PageLayoutName().c_str())))
            pages->SelectItem(tile->PageIndex());
        ShowPowerTileOf(tile);
        if (tile->Device() && m_manager.GetPaintWindow())
            tile->RestartPowerTimer();
        tile->SetDeviceSelected(true, false);
    }
    // Hiding as well as showing refreshes the empty layer and the access layer.
    UpdateNoDeviceLayout("DeviceSelectChanger");
    UpdateAccessLayer();
    int present = 0, first = 0;
    // The count is taken after this tile's visibility changed.
    CountPresentTiles(first, present);
    for (COrlithUSBDevice* device : m_devices) {
        // Synchronised lighting needs two products.
        if (LightPanelView* light = device->LightPanel())
            light->SetSameModeAvailable(present >= 2);
        // With fewer than two present tiles, every page leaves synchronised lighting.
        if (present < 2)
            device->SetSynchronised(false);
    }
    int synchro = 0;
    for (CDeviceOptionUI* each : m_tiles)
        synchro += each->IsPresent() && each->IsSynchroSelected();
    // E.g. two synchronised tiles, one of them hidden: one remains ticked and present, which is
    // below 2, so every tick is cleared.
    if (synchro < 2) {
        for (CDeviceOptionUI* each : m_tiles)
            each->SetSynchroSelected(false);
    }
}

void CDeviceList::ShowPowerTileOf(CDeviceOptionUI* tile)
{
    CControlUI* powerLayout = Find(tile->PowerLayoutName().c_str());
    if (!powerLayout)
        return;
    // Products that report no battery (mouse pad, headset) have no power card to show, nor
    // does a product the user may not open.
    const bool shown =
        tile->PowerIndex() >= 0 && tile->Device() && tile->Device()->HasPowerTile() && !tile->NoAccess();
    powerLayout->SetVisible(shown);
    // The tab is switched only when the card is shown.
    if (CTabLayoutUI* powers = AsTabs(powerLayout); powers && shown)
        powers->SelectItem(tile->PowerIndex());
}

void CDeviceList::UpdateNoDeviceLayout(const char* logPrefix)
{
    int first = 0, count = 0;
    bool present = CountPresentTiles(first, count);
    CControlUI* empty = Find("No_device_Link");
    std::string prefix = std::string(logPrefix) + ">pNoDeviceLinkLyout    ";
    // With no present tile, both tab layouts return to item 0 whatever the flag says. The empty
    // layer changes, and the log line is written, only while m_noDeviceLayout is set.
    if (!present) {
        if (m_noDeviceLayout) {
            if (empty)
                empty->SetVisible(true);
            WriteLog(prefix + "true");
        }
        if (CTabLayoutUI* powers = AsTabs(Find("device_power_switch")))
            powers->SelectItem(0);
        if (CTabLayoutUI* pages = AsTabs(Find("device_switch")))
            pages->SelectItem(0);
    } else if (m_noDeviceLayout) {
        if (empty)
            empty->SetVisible(false);
        WriteLog(prefix + "false");
    }
}

void CDeviceList::HideTile(int index)
{
    CDeviceOptionUI* tile = TileAt(index);
    if (!tile)
        return;
    int other = -1;
    // The callback and the search for a replacement run only when the hidden tile is the present
    // selected one. The replacement is the first other present tile, found before hiding.
    if (tile->IsPresent() && tile->IsDeviceSelected()) {
        if (onSelectedTileHiding)
            onSelectedTileHiding();
        for (int i = 0; i < TileCount() && other < 0; ++i) {
            if (i != index && m_tiles[static_cast<size_t>(i)]->IsPresent())
                other = i;
        }
    }
    ShowTile(index, false, false);
    // With no other present tile, nothing is selected, and the empty layer update in ShowTile
    // applies.
    if (other >= 0)
        ShowTile(other, true, true);
}

void CDeviceList::OnTileSelectionChanged()
{
    UpdateAccessLayer();
    // The power card follows the first selected tile, present or not.
    for (CDeviceOptionUI* tile : m_tiles) {
        if (!tile->IsDeviceSelected())
            continue;
        ShowPowerTileOf(tile);
        return;
    }
}

void CDeviceList::SelectPrevious()
{
    int previous = -1;
    // Picks the last visible tile before the present selected one. E.g. tile 0 visible, tile 1
    // hidden, tile 2 selected gives 0. With no present selected tile, it picks the last visible
    // tile of all.
    for (int i = 0; i < TileCount(); ++i) {
        CDeviceOptionUI* tile = m_tiles[static_cast<size_t>(i)];
        if (tile->IsPresent() && tile->IsDeviceSelected())
            break;
        if (tile->IsVisible())
            previous = i;
    }
    if (previous >= 0)
        ShowTile(previous, true, true);
}

void CDeviceList::SelectNext()
{
    bool afterSelected = false;
    // Picks the first visible tile after the present selected one; nothing changes when that tile
    // is last or none is selected.
    for (int i = 0; i < TileCount(); ++i) {
        CDeviceOptionUI* tile = m_tiles[static_cast<size_t>(i)];
        if (afterSelected && tile->IsVisible()) {
            ShowTile(i, true, true);
            return;
        }
        if (tile->IsPresent() && tile->IsDeviceSelected())
            afterSelected = true;
    }
}

void CDeviceList::SetPreviewPaused(bool paused)
{
    for (CDeviceOptionUI* tile : m_tiles)
        tile->SetPreviewPaused(paused);
    for (COrlithUSBDevice* device : m_devices)
        device->SetLightingPaused(paused);
}

std::vector<COrlithUSBDevice*> CDeviceList::DevicesInPaintOrder() const
{
    std::vector<COrlithUSBDevice*> devices;
    for (const auto* list : {&m_mice, &m_pads, &m_headsets, &m_keyboards})
        devices.insert(devices.end(), list->begin(), list->end());
    return devices;
}

std::vector<COrlithUSBDevice*> CDeviceList::DevicesInJoinOrder() const
{
    std::vector<COrlithUSBDevice*> devices;
    for (const auto* list : {&m_keyboards, &m_mice, &m_pads, &m_headsets})
        devices.insert(devices.end(), list->begin(), list->end());
    return devices;
}

void CDeviceList::ShowSynchroStates()
{
    for (CDeviceOptionUI* tile : m_tiles) {
        // The synchro option shows only on present tiles, while the tick follows the device even
        // on hidden tiles.
        const bool synchronised = tile->Device() && tile->Device()->IsSynchronised();
        tile->ShowSynchroOption(synchronised && tile->IsPresent());
        tile->SetSynchroSelected(synchronised);
    }
}
