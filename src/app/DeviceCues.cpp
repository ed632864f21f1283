/*
 * Turns the device notices and power reports that the main window hands over into what is shown
 * outside that window. OnMouseNotice decodes a mouse's notice into either a profile change or a
 * DPI stage change, then passes it to the script callbacks and to the ChangeIndicator. OnPowerRead
 * and OnDevicesChanged build BatteryReadings and pass them through Feed, which tells the callbacks
 * only of readings that differ, lets BatteryWatch decide when a low-battery notification is due,
 * and redraws the tray. The tray tip lists the devices last given to OnDevicesChanged, and both
 * choices are kept in the settings store under the language list's key.
 */
#include "app/DeviceCues.h"

#include "app/CMpDevicePowerUI.h"
#include "app/NotificationIndicator.h"
#include "app/ProfileCommands.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/LanguageList.h"
#include "ui/LanguageText.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/UIHost.h"

#include <algorithm>

namespace {

constexpr char kProgramName[] = "QV742-CORE";
// Charge state 1 of a power report: the product charges.
constexpr int kChargeStateCharging = 1;

} // namespace

DeviceCues::DeviceCues(platform::SettingsStore& settings, CPaintManagerUI& manager, CTrayIcon& tray)
    : m_settings(settings), m_manager(manager), m_tray(tray)
{
    // The stored threshold comes in clamped, so the watch starts with a value inside its limits.
    m_battery.SetThreshold(BatteryThreshold());
}

DeviceCues::~DeviceCues() = default;

void DeviceCues::Start()
{
    // The host's own indicator window is preferred; without a host, or when the host makes none,
    // desktop notifications take its place.
    std::unique_ptr<IIndicatorWindowImpl> surface = UIHost() ? UIHost()->CreateIndicatorWindow() : nullptr;
    if (!surface)
        surface = std::make_unique<NotificationIndicator>();
    m_indicator = std::make_unique<ChangeIndicator>(std::move(surface), [this](const std::string& key) { return Text(key); });
    m_indicator->SetEnabled(IndicatorOn());
}

bool DeviceCues::IndicatorOn() const
{
    // A missing value means on, and any nonzero value means on.
    return m_settings.QueryDword(LanguageList::kSettingsKey, kIndicatorValue).value_or(1) != 0;
}

void DeviceCues::SetIndicatorOn(bool on)
{
    m_settings.SetDword(LanguageList::kSettingsKey, kIndicatorValue, on ? 1 : 0);
    if (m_indicator)
        m_indicator->SetEnabled(on);
}

int DeviceCues::BatteryThreshold() const
{
    const uint32_t stored = m_settings.QueryDword(LanguageList::kSettingsKey, kBatteryAlertValue)
                                .value_or(BatteryWatch::kDefaultThreshold);
    // A stored value outside the watch's limits is clamped, so anything above kMaxThreshold reads
    // as kMaxThreshold.
    return static_cast<int>(std::clamp<uint32_t>(stored, BatteryWatch::kMinThreshold, BatteryWatch::kMaxThreshold));
}

void DeviceCues::SetBatteryThreshold(int percent)
{
    m_battery.SetThreshold(percent);
    // The value stored is the one BatteryWatch holds after taking percent, so the store and the
    // watch agree.
    m_settings.SetDword(LanguageList::kSettingsKey, kBatteryAlertValue, static_cast<uint32_t>(m_battery.Threshold()));
    ShowInTray();
}

COrlithUSBDevice* DeviceCues::Known(const std::vector<COrlithUSBDevice*>& devices, LPARAM value)
{
    for (COrlithUSBDevice* device : devices) {
        // Compares the pointer value carried in lParam with each known device, so a message about
        // a device that has left matches nothing and is never dereferenced.
        if (reinterpret_cast<LPARAM>(device) == value)
            return device;
    }
    return nullptr;
}

void DeviceCues::OnMouseNotice(COrlithUSBDevice* device, uint16_t code)
{
    auto* mouse = device ? static_cast<COrlithMouseDevice*>(device->GetInterface("OrlithMouseDevice")) : nullptr;
    const MouseNoticeEffect effect = MouseCommandSet::DecodeNotice(code);
    // Notices from a product that is not a mouse, or notices that call for no page refresh, are
    // ignored.
    if (!mouse || !effect.refreshPage)
        return;
    // A negative stage means the notice is a profile change, and the profile number is read from
    // the code itself.
    if (effect.dpiStage < 0) {
        const int profile = MouseCommandSet::NoticeProfile(code);
        if (onProfileChanged)
            onProfileChanged(*device, profile);
        if (m_indicator)
            m_indicator->OnProfileChanged(profile, ProfileName(*device, profile));
        return;
    }
    const std::vector<DpiStage> stages = mouse->Profile().GetDpiStages();
    // A stage past the end of the profile's stage list is dropped rather than indexed.
    if (effect.dpiStage >= static_cast<int>(stages.size()))
        return;
    const DpiStage& stage = stages[effect.dpiStage];
    // dpiX holds the sensor's index, and the sensor turns it into DPI.
    const int dpi = mouse->Commands().Sensor().IndexToDpi(stage.dpiX);
    if (onStageChanged)
        onStageChanged(*device, effect.dpiStage, dpi);
    if (!m_indicator)
        return;
    // Packs the stage colour as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
    const uint32_t colour = (uint32_t{stage.red} << 16) | (uint32_t{stage.green} << 8) | stage.blue;
    m_indicator->OnStageChanged(effect.dpiStage, dpi, colour);
}

std::string DeviceCues::ProfileName(COrlithUSBDevice& device, int profile)
{
    const CDeviceProfileUI* panel = ProfileCommands::PanelOf(&device);
    const std::vector<std::string> names = panel ? panel->ProfileNames() : std::vector<std::string>();
    // A negative profile number, one past the list's end, or a device with no panel all give an
    // empty name.
    return profile >= 0 && profile < static_cast<int>(names.size()) ? names[static_cast<size_t>(profile)] : std::string();
}

bool DeviceCues::OnPowerRead(COrlithUSBDevice* device, bool read)
{
    if (!device || !device->HasPowerTile())
        return false;
    BatteryReading reading;
    // A read that got no answer, from a device its receiver no longer hears, counts as out of
    // range; in every other case the reading keeps its default state.
    if (!read && OutOfRange(*device))
        reading.state = BatteryState::OutOfRange;
    auto* tile = dynamic_cast<CMpDevicePowerUI*>(device->PowerTile());
    // Only a read that succeeded, with a level of 0 or more on the tile, becomes a Level reading;
    // charge state 1 marks it as charging.
    if (read && tile && tile->Level() >= 0) {
        reading.state = BatteryState::Level;
        reading.level = tile->Level();
        reading.charging = tile->ChargeState() == kChargeStateCharging;
    }
    Feed(*device, reading);
    const BatteryWatch::Product* product = m_battery.Find(device->FamilyName());
    // True only while BatteryWatch waits for a confirming second reading, so the caller schedules
    // the next read in kSecondReadingMs.
    return product && product->awaitsSecond;
}

void DeviceCues::OnDevicesChanged(const std::vector<COrlithUSBDevice*>& devices)
{
    m_devices = devices;
    for (COrlithUSBDevice* device : devices) {
        if (!device->HasPowerTile())
            continue;
        // A disconnected product's battery record is dropped, so when it returns its readings
        // start from none.
        if (!device->IsConnected())
            m_battery.Forget(device->FamilyName());
        else if (OutOfRange(*device))
            Feed(*device, BatteryReading{BatteryState::OutOfRange});
    }
    ShowInTray();
}

bool DeviceCues::OutOfRange(COrlithUSBDevice& device)
{
    return device.Channel().IsReceiverMode() && !device.IsReceiverLinked();
}

void DeviceCues::Feed(COrlithUSBDevice& device, const BatteryReading& reading)
{
    const BatteryWatch::Product* before = m_battery.Find(device.FamilyName());
    // Compares against the last reading before Feed replaces it; a product with no record counts
    // as changed.
    const bool changed = !before || before->last.state != reading.state || before->last.level != reading.level ||
                         before->last.charging != reading.charging;
    if (changed && onBatteryChanged)
        onBatteryChanged(device, reading);
    // BatteryWatch returns true when a notification is due, and the text carries the product's
    // counted value.
    if (m_battery.Feed(device.FamilyName(), reading)) {
        const BatteryWatch::Product* product = m_battery.Find(device.FamilyName());
        m_batteryNotices.Notify(Text("battery_low_title"),
                                ShownName(device) + ": " + LanguageText::FormatNumber(Text("battery_low_text"), product->counted),
                                -1, false, platform::DesktopNotifications::Urgency::Critical);
    }
    ShowInTray();
}

void DeviceCues::ShowInTray()
{
    // The tip starts with the program name and adds one line for each connected device, in tile
    // order.
    std::string tip = kProgramName;
    for (COrlithUSBDevice* device : m_devices) {
        const std::string line = TrayLine(*device);
        if (!line.empty())
            tip += "\n" + line;
    }
    m_tray.SetTooltipText(tip);
    m_tray.SetBadge(m_battery.AnyLow());
}

std::string DeviceCues::TrayLine(COrlithUSBDevice& device) const
{
    if (!device.IsConnected())
        return {};
    if (device.HasPowerTile()) {
        const BatteryWatch::Product* product = m_battery.Find(device.FamilyName());
        return product ? ShownName(device) + ": " + StateText(*product) : std::string();
    }
    // No battery to tell of: how the product is connected. Its tile is its presence.
    const char* key = "battery_tip_wired";
    // On a receiver, a visible tile means the mouse is heard and a hidden tile means it is out of
    // range; without a receiver the product counts as wired.
    if (device.Channel().IsReceiverMode())
        key = device.Tile() && device.Tile()->IsVisible() ? "battery_tip_wireless" : "battery_tip_out_of_range";
    return ShownName(device) + ": " + Text(key);
}

std::string DeviceCues::ShownName(const COrlithUSBDevice& device) const
{
    return Text("device_name_" + device.FamilyName()); // as its tile names it
}

std::string DeviceCues::StateText(const BatteryWatch::Product& product) const
{
    std::string state;
    switch (product.last.state) {
    case BatteryState::Level:
        // Level 42 while charging reads "42 %, " followed by the charging text.
        state = std::to_string(product.last.level) + " %";
        if (product.last.charging)
            state += ", " + Text("battery_tip_charging");
        break;
    case BatteryState::Asleep: state = Text("battery_tip_asleep"); break;
    case BatteryState::OutOfRange: state = Text("battery_tip_out_of_range"); break;
    case BatteryState::Unknown: state = Text("battery_tip_unknown"); break;
    }
    return state;
}

std::string DeviceCues::Text(const std::string& key) const
{
    return LanguageText::Resolve(&m_manager, key);
}
