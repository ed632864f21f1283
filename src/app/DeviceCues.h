#pragma once

// What the program shows of the products outside its window: the on-screen indicator when a
// mouse's own button changes its DPI stage or profile, and the battery in the tray (tool tip,
// low-battery mark, one notification per drop below the user's threshold; a product without a
// battery is listed by how it is connected). The main window hands it the devices' notices and
// power reports; the choices live in the settings store.

#include "app/BatteryWatch.h"
#include "app/ChangeIndicator.h"
#include "platform/DesktopNotifications.h"
#include "platform/SettingsStore.h"
#include "toolkit/UIDefs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class COrlithUSBDevice;
class CPaintManagerUI;
class CTrayIcon;

class DeviceCues {
public:
    static constexpr const char* kIndicatorValue = "DEVICEINDICATOR"; // dword: 0 off, else on
    static constexpr const char* kBatteryAlertValue = "BATTERYALERT";  // dword: threshold in percent

    DeviceCues(platform::SettingsStore& settings, CPaintManagerUI& manager, CTrayIcon& tray);
    ~DeviceCues();

    // Once the host runs: the indicator window, or notifications where there can be none.
    void Start();
    bool IndicatorOn() const;
    void SetIndicatorOn(bool on);
    int BatteryThreshold() const;
    void SetBatteryThreshold(int percent);

    // The device of a message's lParam among devices; null for none of them.
    static COrlithUSBDevice* Known(const std::vector<COrlithUSBDevice*>& devices, LPARAM value);
    // A mouse's change notice (kMsgMouseNotice), after its page took it.
    void OnMouseNotice(COrlithUSBDevice* device, uint16_t code);
    // A first level after none counts only with a second reading; that one is due this soon, so
    // that a product back in range or awake shows its mark again at once.
    static constexpr unsigned kSecondReadingMs = 300;

    // A power report (read true) or a read that got no answer, of one device. True when the
    // device's next reading is due in kSecondReadingMs rather than at its next poll.
    bool OnPowerRead(COrlithUSBDevice* device, bool read);
    // A product arrived, went out of range or came back, or left: the tray follows.
    void OnDevicesChanged(const std::vector<COrlithUSBDevice*>& devices);
    // The tray's tool tip and mark again (language changed, icon made anew).
    void ShowInTray();

    // For scripts watching the program: a stage or profile the mouse's own button chose (stage is
    // 0-based, dpi as the sensor gives it), and a product's battery reading when it differs from the last.
    std::function<void(COrlithUSBDevice&, int stage, int dpi)> onStageChanged;
    std::function<void(COrlithUSBDevice&, int profile)> onProfileChanged;
    std::function<void(COrlithUSBDevice&, const BatteryReading&)> onBatteryChanged;

    ChangeIndicator* Indicator() { return m_indicator.get(); }
    BatteryWatch& Battery() { return m_battery; }

private:
    std::string Text(const std::string& key) const;
    // The device's line in the tray's tool tip; empty while it is not connected.
    std::string TrayLine(COrlithUSBDevice& device) const;
    // The product's name in the user's language, as its tile shows it.
    std::string ShownName(const COrlithUSBDevice& device) const;
    // The level, charging, asleep or away, as the tray's tool tip tells it.
    std::string StateText(const BatteryWatch::Product& product) const;
    // The name the family's profile list gives the device's profile number; empty past its end.
    static std::string ProfileName(COrlithUSBDevice& device, int profile);
    void Feed(COrlithUSBDevice& device, const BatteryReading& reading);
    // Reached through its receiver, which no longer hears it (switched off or out of range).
    static bool OutOfRange(COrlithUSBDevice& device);

    platform::SettingsStore& m_settings;
    CPaintManagerUI& m_manager;
    CTrayIcon& m_tray;
    std::unique_ptr<ChangeIndicator> m_indicator;
    std::vector<COrlithUSBDevice*> m_devices; // the main window's, in tile order
    BatteryWatch m_battery;
    platform::DesktopNotifications m_batteryNotices;
};
