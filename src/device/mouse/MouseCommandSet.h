#pragma once

#include "device/KeyTableCommandSet.h"
#include "device/MacroUpload.h"
#include "device/UploadContainer.h"
#include "device/mouse/MouseButtonMap.h"
#include "device/mouse/MouseCommandHost.h"
#include "device/mouse/MouseSensor.h"
#include "device/mouse/MouseWireRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CMouseProfiledata;
class DeviceChannel;

// What the UI thread must do after a change notice (the notice itself changed the record copy).
struct MouseNoticeEffect {
    bool refreshPage = false; // run RefreshPage
    int dpiStage = -1;        // the current stage the notice reported, -1 for none

    bool operator==(const MouseNoticeEffect&) const = default;
};

// Everything the mouse (wired, or through its receiver) reads from and writes to the device over
// its command channel, and the device images it keeps: the information block, the key block with
// the button map, the settings record copy and the sensor's conversion rule. The host settings
// live in the profile object; the mouse's device object owns this set beside its channel and its
// profile and calls it from its timers and page handlers.
//
// Every operation first checks that the channel is open, not suspended for the firmware updater
// and, through the receiver, linked; otherwise it does nothing and returns 0. Whatever a device
// answers, the images keep their last good values: a key block longer than 512 bytes, a sensor
// without a usable rule, an active profile past the notice range or a failed read leave them as
// they were.
//
// Threads: OnDeviceNotice may run on a notification reader thread; everything else runs on the
// UI thread.
class MouseCommandSet : public KeyTableCommandSet<MouseSettingsRecord, MouseButtonMap> {
public:
    using LogSink = std::function<void(const std::string& line)>;

    static constexpr int kMaxMacroEvents = MacroUpload::kMaxMacroEvents;
    static constexpr int kShootingPatterns = 4;
    static constexpr uint16_t kWiredVendorId = 0x320F;
    static constexpr uint16_t kWiredProductId = 0x22A4;

    MouseCommandSet(DeviceChannel& channel, CMouseProfiledata& profile);

    // Where the reports go; null for nowhere.
    void SetHost(MouseCommandHost* host);
    // The device folder also holds the "ShootData_<n>.Shoot" files.
    // Where the log lines go; WriteLog unless set.
    void SetLogSink(LogSink sink) { m_log = std::move(sink); }

    // Reads the information block (marking a blank device as prepared), reports whether the
    // device is initialised, reads the key block and rebuilds the button map, and reports the
    // wired product's firmware version. 1 when all was read, 0 for a device that is not
    // initialised (or not reachable, or a key block past 512 bytes), else the channel's code.
    int ReadDeviceData();
    // The settings record lives at profile x 128; a key block write re-reads the information
    // block first.
    // Uploads the four recoil patterns. 1 when sent, 0 when unreachable, the link was lost or the
    // patterns do not fit one container, else the channel's code.
    int WriteShootingData();
    // The power tile's record; nothing when unreachable or the read failed. The caller skips
    // this while its power query is paused.
    std::optional<PowerTileRecord> ReadPowerStatus();
    // Marks the last read information block as prepared and writes it. 1 when written (the
    // caller then starts a full read in 500 ms), 0 when no block was ever read or unreachable,
    // else the channel's code.
    int ResetInformationBlock();
    // The keep-alive period: the smaller device sleep time, at least 1 minute.
    int KeepAliveMinutes() const;
    // A change notice: 0x10p makes device profile p active, 0x11sp also makes stage s current,
    // in the record copy. Any thread.
    MouseNoticeEffect OnDeviceNotice(uint16_t code);
    // What a change notice says, whatever the channel's state: nothing for codes that are none.
    static MouseNoticeEffect DecodeNotice(uint16_t code);
    // The active profile a change notice names (low four bits).
    static int NoticeProfile(uint16_t code) { return code & 0x0F; }
    // UI thread, after a notice: a reported stage becomes the profile's active stage (stored).
    void ApplyNoticeEffect(const MouseNoticeEffect& effect);

    // Connect: ReadDeviceData, LoadProfile, ReadProfileRecord, RefreshPage, StartLighting; a
    // failing step does not stop the later ones.
    void ReadAllFromDevice();
    // Re-read after notice 0x0401: ReadProfileRecord, RefreshPage.
    void ReloadFromDevice();

    const MouseButtonMap& ButtonMap() const { return m_keyMap; }
    const MouseSensor& Sensor() const { return m_sensor; }

private:
    // 0x01, body, 0x02; stops at the first failure.
    int Bracketed(const std::function<int()>& body);
    int ReadInformationBlock() override;
    int PrepareKeyWrite() override { return ReadInformationBlock(); }
    void TakeInformationBlock(const MouseInfoBlock& info);
    // Writes the information block copy with the initialisation mark set.
    int WritePreparedInformationBlock();
    int ReadKeyBlock();
    void ReportFirmwareVersion();
    void ReportInitialisation(bool initialised);
    MouseHostSettings HostSettings() const;
    void ApplyRecord(const MouseSettingsRecord& record) override;
    MouseSettingsRecord RecordFromHost(uint8_t value) override;
    std::vector<UploadContainer::Entry> ReadShootingPatterns() const;

    CMouseProfiledata& m_profile;
    MouseCommandHost m_noHost;
    MouseCommandHost* m_host = &m_noHost;
    LogSink m_log;

    bool m_infoRead = false;
    MouseSensor m_sensor;
};
