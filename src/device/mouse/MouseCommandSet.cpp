/*
 * Drives the mouse's command channel and keeps its device images. ReadDeviceData reads the
 * information block, marks a blank device as prepared, then reads the key block and rebuilds the
 * button map. The other calls convert between the settings record and the profile's host settings,
 * upload recoil patterns and read the power tile. Change notices update the record copy under
 * m_recordLock; the UI thread then applies their effect. The host pointer is never null, so the
 * reports need no checks.
 */
#include "device/mouse/MouseCommandSet.h"

#include "channel/DeviceChannel.h"
#include "device/ChannelSteps.h"
#include "log/LogFile.h"
#include "macro/MacroFile.h"
#include "platform/DebugOutput.h"
#include "profile/CMouseProfiledata.h"
#include "profile/JsonFieldReader.h"

#include <algorithm>
#include <cstdio>

// Sections: set-up and guard, information and key blocks, settings record, key assignments and
// uploads, power and keep-alive, notices and sequences.

namespace {

// ReportInitialisation appends "1" or "0" to this line.
constexpr char kInitLogLine[] = "ReadDeviceData>WM_USB_MAINMESS_DEVICE_IS_INITUI    ";
constexpr char kShootFilePrefix[] = "/ShootData_";
constexpr char kShootFileExtension[] = ".Shoot";
// Codes up to this value never count as profile notices in DecodeNotice.
constexpr uint16_t kNoticeResync = 0x0401;
constexpr uint8_t kNoticeProfile = 0x10;
constexpr uint8_t kNoticeProfileAndStage = 0x11;
constexpr int kMinKeepAliveMinutes = 1;

void TraceUnusableSensor(uint16_t sensorId)
{
    char line[80];
    std::snprintf(line, sizeof line, "mouse: sensor 0x%04X has no usable rule; the last one stays", sensorId);
    platform::DebugOutput(line);
}

} // namespace

MouseCommandSet::MouseCommandSet(DeviceChannel& channel, CMouseProfiledata& profile)
    : KeyTableCommandSet(channel), m_profile(profile), m_log(WriteLog)
{
}

void MouseCommandSet::SetHost(MouseCommandHost* host)
{
    // Null maps to the do-nothing m_noHost, so every m_host call is valid.
    m_host = host ? host : &m_noHost;
}

int MouseCommandSet::Bracketed(const std::function<int()>& body)
{
    return channel_steps::Bracketed(m_channel, body);
}

int MouseCommandSet::ReadDeviceData()
{
    // Resumes a suspended channel before Reachable checks it.
    m_channel.SetSuspended(false);
    if (!Reachable())
        return kChannelFailed;
    const int read = Bracketed([this] { return ReadInformationBlock(); });
    if (read != kChannelOk)
        return read;
    if (!m_info.IsInitialised()) {
        // Only a blank, uninitialised block is written as prepared. A non-blank one, or a failed
        // write, reports false and stops before the key block.
        if (!m_info.IsBlank() || WritePreparedInformationBlock() != kChannelOk) {
            ReportInitialisation(false);
            return kChannelFailed;
        }
    }
    ReportInitialisation(true);
    // ReadKeyBlock runs its own bracket, outside the information block's.
    const int keys = ReadKeyBlock();
    if (keys != kChannelOk)
        return keys;
    ReportFirmwareVersion();
    return kChannelOk;
}

int MouseCommandSet::ReadInformationBlock()
{
    MouseInfoBlock info;
    // Reading into a local leaves m_info untouched when the read fails.
    const int result = m_channel.ReadInfoBlock(info.Bytes());
    if (result == kChannelOk)
        TakeInformationBlock(info);
    return result;
}

void MouseCommandSet::TakeInformationBlock(const MouseInfoBlock& info)
{
    m_info = info;
    m_infoRead = true;
    if (const std::optional<MouseSensor> sensor = MouseSensor::FromInfoBlock(info)) {
        m_sensor = *sensor;
    } else {
        TraceUnusableSensor(info.sensorId);
        // Without a usable rule, the last rule stays but takes the stage layout of the new sensor
        // id.
        m_sensor = m_sensor.WithStageLayoutOf(info.sensorId);
    }
}

int MouseCommandSet::WritePreparedInformationBlock()
{
    // Works on a copy, so m_info changes only when the write succeeds.
    MouseInfoBlock prepared = m_info;
    prepared.initMark = MouseInfoBlock::kInitialised;
    ForgetSentMacros();
    const int result = Bracketed([&] { return m_channel.WriteInfoBlock(prepared.Bytes()); });
    if (result == kChannelOk)
        m_info = prepared;
    return result;
}

int MouseCommandSet::ReadKeyBlock()
{
    // A block past the channel's 512 bytes is no key block of this mouse: keep the last one.
    const int length = m_info.KeyBlockLength();
    if (length > DeviceChannel::kMaxBlockLength)
        return kChannelFailed;
    // The length is set on the channel inside the bracket, right before the read that uses it.
    std::vector<uint8_t> block(static_cast<size_t>(length));
    const int result = Bracketed([&] {
        m_channel.SetBlockLength(length);
        return m_channel.ReadKeyBlock(block.data());
    });
    if (result != kChannelOk)
        return result;
    // The old block and map are replaced only after a successful read.
    m_keyBlock = std::move(block);
    m_keyMap.Rebuild(m_keyBlock);
    return kChannelOk;
}

void MouseCommandSet::ReportFirmwareVersion()
{
    HidDevice& wired = m_channel.WiredDevice();
    const HidAttributes& attributes = wired.Attributes();
    // Only an open wired device with these vendor and product ids reports; otherwise
    // OnFirmwareVersion is not called.
    if (wired.IsOpen() && attributes.vendorId == kWiredVendorId && attributes.productId == kWiredProductId)
        m_host->OnFirmwareVersion(attributes.productId, attributes.versionNumber);
}

void MouseCommandSet::ReportInitialisation(bool initialised)
{
    m_host->OnInitialisationChecked(initialised);
    m_log(kInitLogLine + std::string(initialised ? "1" : "0"));
}

MouseHostSettings MouseCommandSet::HostSettings() const
{
    MouseHostSettings host;
    host.light = m_profile.GetLightInfo();
    host.stages = m_profile.GetDpiStages();
    host.activeStage = m_profile.GetActiveStage();
    host.system = m_profile.GetMouseSystem();
    return host;
}

void MouseCommandSet::ApplyRecord(const MouseSettingsRecord& record)
{
    // Starting from the current host settings keeps any fields the record does not carry. Only
    // light, system and active stage are stored back.
    MouseHostSettings host = HostSettings();
    record.ApplyToHost(host, m_modeValues);
    m_profile.SetLightInfo(host.light);
    m_profile.SetMouseSystem(host.system);
    m_profile.SetActiveStage(host.activeStage);
    m_profile.SaveProfile();
}

MouseSettingsRecord MouseCommandSet::RecordFromHost(uint8_t value)
{
    return MouseSettingsRecord::FromHost(HostSettings(), value);
}

std::vector<UploadContainer::Entry> MouseCommandSet::ReadShootingPatterns() const
{
    JsonFieldReader fields;
    std::vector<UploadContainer::Entry> entries;
    for (int pattern = 0; pattern < kShootingPatterns; ++pattern)
        entries.push_back(MacroFile::ReadEvents(m_folder + kShootFilePrefix + std::to_string(pattern) + kShootFileExtension, fields));
    return entries;
}

int MouseCommandSet::WriteShootingData()
{
    if (!Reachable())
        return kChannelFailed;
    const int read = ReadInformationBlock();
    // A failed information block read ends the upload before any pattern file is read.
    if (read != kChannelOk)
        return channel_steps::LinkLostAsZero(read);
    const std::vector<uint8_t> container = UploadContainer::Build(ReadShootingPatterns());
    // An empty container is never sent.
    if (container.empty())
        return kChannelFailed;
    const int result = Bracketed([&] { return m_channel.WritePatternData(container.data(), container.size()); });
    return channel_steps::LinkLostAsZero(result);
}

std::optional<PowerTileRecord> MouseCommandSet::ReadPowerStatus()
{
    if (!Reachable())
        return std::nullopt;
    MousePowerStatus status;
    // Fills the struct byte for byte from offset 0.
    if (m_channel.ReadShortSpan(0, reinterpret_cast<uint8_t*>(&status), sizeof status) != kChannelOk)
        return std::nullopt;
    return PowerTileRecord::From(status, m_channel.IsReceiverMode());
}

int MouseCommandSet::ResetInformationBlock()
{
    m_channel.SetSuspended(false);
    // Without a block read from this device there is nothing to mark: writing one would replace
    // the device's key count, sensor and macro size with zeros.
    if (!m_infoRead || !Reachable())
        return kChannelFailed;
    return WritePreparedInformationBlock();
}

int MouseCommandSet::KeepAliveMinutes() const
{
    const MouseSystemSettings system = m_profile.GetMouseSystem();
    // Example: sleep words 5 and 3 give 3; 0 and 10 give 1.
    const int shorter = std::min(system.words[MouseSystemSettings::DeviceSleep1], system.words[MouseSystemSettings::DeviceSleep2]);
    return std::max(shorter, kMinKeepAliveMinutes);
}

MouseNoticeEffect MouseCommandSet::DecodeNotice(uint16_t code)
{
    // Example: 0x1123 has kind 0x11, stage (0x1123 >> 4) & 0x0F = 2 and profile 3. 0x1005 only
    // refreshes, with profile 5.
    const int kind = code >> 8;
    if (code <= kNoticeResync || (kind != kNoticeProfile && kind != kNoticeProfileAndStage))
        return {};
    MouseNoticeEffect effect;
    effect.refreshPage = true;
    const int stage = (code >> 4) & 0x0F;
    // A stage at or past kStageCount still refreshes the page but reports no stage.
    if (kind == kNoticeProfileAndStage && stage < MouseSettingsRecord::kStageCount)
        effect.dpiStage = stage;
    return effect;
}

MouseNoticeEffect MouseCommandSet::OnDeviceNotice(uint16_t code)
{
    // A closed channel ignores notices entirely, even valid ones.
    if (!m_channel.IsOpen())
        return {};
    const MouseNoticeEffect effect = DecodeNotice(code);
    if (!effect.refreshPage)
        return effect;
    // The lock guards the record copy, since this may run on the notification reader thread.
    std::lock_guard guard(m_recordLock);
    m_record.profile = static_cast<uint8_t>(NoticeProfile(code));
    if (effect.dpiStage >= 0)
        m_record.currentStage = static_cast<uint8_t>(effect.dpiStage);
    return effect;
}

void MouseCommandSet::ApplyNoticeEffect(const MouseNoticeEffect& effect)
{
    // A notice without a stage changes nothing in the profile.
    if (effect.dpiStage < 0)
        return;
    m_profile.SetActiveStage(effect.dpiStage);
    m_profile.SaveProfile();
}

void MouseCommandSet::ReadAllFromDevice()
{
    // Results are ignored, so the page steps run even after a failed read.
    ReadDeviceData();
    m_host->LoadProfile();
    ReadProfileRecord();
    m_host->RefreshPage();
    m_host->StartLighting();
}

void MouseCommandSet::ReloadFromDevice()
{
    ReadProfileRecord();
    m_host->RefreshPage();
}
