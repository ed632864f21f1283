/*
 * Carries the keyboard's data between its command channel and the profile object. ReadDeviceData
 * reads the information block, key block and light index block, then either adopts the slots saved
 * in the profile or rebuilds the key map and keeps its slots. The custom colour page reads and
 * writes translate between per-key profile colours and per-light byte triples through that map.
 * Settings records are merged into, or built from, host settings taken from the profile. Change
 * notices are decoded into work for the UI thread, and lighting frames go out over the cable only.
 */
#include "device/keyboard/KeyboardCommandSet.h"

#include "channel/DeviceChannel.h"
#include "device/ChannelSteps.h"

#include <algorithm>

// Sections: blocks and maps, settings record, key assignments and macros, custom colours,
// power and lighting, notices.

namespace {

using channel_steps::Bracketed;
using channel_steps::LinkLostAsZero;

// This code asks for a reload of the profile and the record. Other notices carry their kind in the
// high byte.
constexpr uint16_t kNoticeReloadProfile = 0x0402;
// Kind 0x10 carries the active profile in its low nibble; kind 0x11 also carries four bits in the
// next nibble. For example, 0x1132 sets profile 2 and noticeBits 3.
constexpr uint8_t kNoticeProfile = 0x10;
constexpr uint8_t kNoticeProfileAndBits = 0x11;

} // namespace

KeyboardCommandSet::KeyboardCommandSet(DeviceChannel& channel, CKeyboardProfiledata& profile)
    : KeyTableCommandSet(channel), m_profile(profile)
{
}

// The slot count reported by the information block, capped at kMaxKeySlots so that the blocks
// sized from it fit the key map.
int KeyboardCommandSet::KeySlotCount() const
{
    return std::min<int>(m_info.keySlots, kMaxKeySlots);
}

// Reads into a local block, so a failed read leaves m_info as it was.
int KeyboardCommandSet::ReadInformationBlock()
{
    MouseInfoBlock info;
    const int result = m_channel.ReadInfoBlock(info.Bytes());
    if (result == kChannelOk)
        m_info = info;
    return result;
}

// The channel is taken out of suspension before the reachability check.
int KeyboardCommandSet::ReadDeviceData()
{
    m_channel.SetSuspended(false);
    if (!Reachable())
        return kChannelFailed;
    std::vector<uint8_t> keys;
    std::vector<uint8_t> lights;
    // The block length is set to three bytes per slot before the key block is read; for example,
    // 104 slots give 312 bytes. A failure at any step returns its code and skips the later reads.
    const int result = Bracketed(m_channel, [&] {
        const int info = ReadInformationBlock();
        if (info != kChannelOk)
            return info;
        const int slots = KeySlotCount();
        if (m_channel.SetBlockLength(slots * 3) != kChannelOk)
            return static_cast<int>(kChannelFailed);
        keys.assign(static_cast<size_t>(slots) * 3, 0);
        lights.assign(static_cast<size_t>(slots), KeyboardKeyMap::kNone);
        const int keyRead = m_channel.ReadKeyBlock(keys.data());
        return keyRead == kChannelOk ? m_channel.ReadLightIndexBlock(lights.data()) : keyRead;
    });
    if (result != kChannelOk)
        return result;
    // A block this host wrote itself keeps the maps it was written with: a key given another
    // key's code would otherwise be found in the wrong slot.
    const bool firstRead = m_keyBlock.empty();
    // The maps change only when a block differs from the last read. On the first read, the
    // profile's saved slots are tried first; a later change, or saved slots that don't fit,
    // rebuilds the map from the factory codes.
    if (keys != m_keyBlock || lights != m_lightIndexBlock) {
        const int slots = KeySlotCount();
        if (!firstRead || !m_keyMap.Adopt(m_profile.GetKeySlots(slots), slots, lights))
            m_keyMap.Rebuild(keys, lights);
        KeepKeySlots();
    }
    m_keyBlock = std::move(keys);
    m_lightIndexBlock = std::move(lights);
    return kChannelOk;
}

// Saves only when the stored slots differ, so repeated reads of an unchanged map do not rewrite
// the profile file.
void KeyboardCommandSet::KeepKeySlots()
{
    const std::vector<uint8_t> slots = m_keyMap.Slots();
    if (m_profile.GetKeySlots(KeySlotCount()) == slots)
        return;
    m_profile.SetKeySlots(slots, KeySlotCount());
    m_profile.SaveProfile();
}

KeyboardHostSettings KeyboardCommandSet::HostSettings()
{
    KeyboardHostSettings host;
    host.light = m_profile.GetLightInfo();
    host.system = m_profile.GetKeyboardSystem();
    return host;
}

// Merges a record read from the device into the host light and system settings through the mode
// value table. Both then go back into the profile, which is saved.
void KeyboardCommandSet::ApplyRecord(const KeyboardSettingsRecord& record)
{
    KeyboardHostSettings host = HostSettings();
    record.ApplyToHost(host, m_modeValues);
    m_profile.SetLightInfo(host.light);
    m_profile.SetKeyboardSystem(host.system);
    m_profile.SaveProfile();
}

KeyboardSettingsRecord KeyboardCommandSet::RecordFromHost(uint8_t value)
{
    return KeyboardSettingsRecord::FromHost(HostSettings(), value, m_modeValues);
}

// A key without a light, or whose light lies past the slot count, keeps its stored colour. For
// example, a key on light 12 takes bytes 36-38. A failed read leaves the profile untouched.
int KeyboardCommandSet::ReadCustomColours(int page)
{
    const int slots = KeySlotCount();
    if (page < 0 || page >= CKeyboardProfiledata::kCustomGroups || slots == 0 || !Reachable())
        return kChannelFailed;
    std::vector<uint8_t> bytes(static_cast<size_t>(slots) * 3, 0);
    const int result = Bracketed(m_channel, [&] {
        return m_channel.ReadIndexedRegion(page, kCustomPageStride, bytes.data(), bytes.size());
    });
    if (result != kChannelOk)
        return LinkLostAsZero(result);
    std::vector<LightColor> colours = m_profile.GetCustomLightColors(page, KeyboardKeyMap::kKeyCount);
    const uint8_t brightness = m_profile.CurrentLightInfo().brightness;
    for (int j = 0; j < KeyboardKeyMap::kKeyCount; ++j) {
        const int light = m_keyMap.LightOf(j);
        if (light == KeyboardKeyMap::kNone || light >= slots)
            continue;
        const uint8_t* rgb = &bytes[3 * static_cast<size_t>(light)];
        colours[static_cast<size_t>(j)] = {rgb[0], rgb[1], rgb[2], brightness};
    }
    m_profile.SetCustomLightColors(colours, page);
    m_profile.SaveProfile();
    return kChannelOk;
}

// Builds a page of slots x 3 bytes from the profile. Lights that no key maps to stay 0, so they
// are sent as off.
int KeyboardCommandSet::WriteCustomColours(int page)
{
    const int slots = KeySlotCount();
    if (page < 0 || page >= CKeyboardProfiledata::kCustomGroups || slots == 0 || !Reachable())
        return kChannelFailed;
    const std::vector<LightColor> colours = m_profile.GetCustomLightColors(page, KeyboardKeyMap::kKeyCount);
    std::vector<uint8_t> bytes(static_cast<size_t>(slots) * 3, 0);
    for (int j = 0; j < KeyboardKeyMap::kKeyCount; ++j) {
        const int light = m_keyMap.LightOf(j);
        if (light == KeyboardKeyMap::kNone || light >= slots)
            continue;
        const LightColor& colour = colours[static_cast<size_t>(j)];
        uint8_t* rgb = &bytes[3 * static_cast<size_t>(light)];
        rgb[0] = colour.red;
        rgb[1] = colour.green;
        rgb[2] = colour.blue;
    }
    const int result = Bracketed(m_channel, [&] {
        return m_channel.WriteIndexedRegion(page, kCustomPageStride, bytes.data(), bytes.size());
    });
    return LinkLostAsZero(result);
}

// The connection byte is set from the channel rather than from the read: 1 through the receiver, 0
// over the cable.
std::optional<KeyboardPowerStatus> KeyboardCommandSet::ReadPowerStatus()
{
    if (!Reachable())
        return std::nullopt;
    KeyboardPowerStatus status;
    if (m_channel.ReadShortSpan(0, reinterpret_cast<uint8_t*>(&status), sizeof status) != kChannelOk)
        return std::nullopt;
    status.connection = m_channel.IsReceiverMode() ? 1 : 0;
    return status;
}

int KeyboardCommandSet::HandLightingToHost()
{
    return Reachable() ? m_channel.HandLightingToHost() : kChannelFailed;
}

int KeyboardCommandSet::StreamLights(const std::vector<uint8_t>& frame)
{
    // Every frame over the radio would crowd out the settings traffic: wired only.
    if (!m_channel.IsOpen() || m_channel.IsReceiverMode() || m_channel.IsSuspended())
        return kChannelFailed;
    return m_channel.StreamLighting(frame.data(), frame.size());
}

// Runs on a notification thread, so the record copy is changed only under m_recordLock. A closed
// channel or an unknown kind returns an effect with no flags set. A reload notice sets its flags
// without touching the record.
KeyboardNoticeEffect KeyboardCommandSet::OnDeviceNotice(uint16_t code)
{
    KeyboardNoticeEffect effect;
    if (!m_channel.IsOpen())
        return effect;
    if (code == kNoticeReloadProfile) {
        effect.reload = true;
        effect.reloadProfile = true;
        return effect;
    }
    const int kind = code >> 8;
    if (kind != kNoticeProfile && kind != kNoticeProfileAndBits)
        return effect;
    std::lock_guard guard(m_recordLock);
    m_record.profile = code & 0x0F;
    if (kind == kNoticeProfileAndBits)
        m_record.noticeBits = static_cast<uint8_t>((code >> 4) & 0x0F);
    effect.refreshPage = true;
    return effect;
}
