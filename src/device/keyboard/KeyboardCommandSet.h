#pragma once

#include "device/KeyTableCommandSet.h"
#include "device/keyboard/KeyboardKeyMap.h"
#include "device/keyboard/KeyboardWireRecords.h"
#include "device/mouse/MouseWireRecords.h"
#include "profile/CKeyboardProfiledata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DeviceChannel;

// What the UI thread must do after a change notice.
struct KeyboardNoticeEffect {
    bool refreshPage = false; // run RefreshPage
    bool reload = false;      // re-read the record (tile timer 1002)
    bool reloadProfile = false; // load the profile again first (notice 0x0402)
};

// Everything the keyboard (wired, or through its receiver) reads from and writes to the device
// over its command channel, and the device images it keeps: the information block, the key
// block and light index block with the key and light maps, the settings record copy. The host
// settings live in the profile object.
//
// Every operation first checks that the channel is open, not suspended and, through the
// receiver, linked; otherwise it does nothing and returns 0. Failed reads leave the images as
// they were.
//
// Threads: OnDeviceNotice runs on a notification reader thread, StreamLights on the stream
// thread; everything else on the UI thread.
class KeyboardCommandSet : public KeyTableCommandSet<KeyboardSettingsRecord, KeyboardKeyMap> {
public:
    static constexpr int kMaxKeySlots = KeyboardKeyMap::kKeyCount;
    static constexpr int kCustomPageStride = 512;

    KeyboardCommandSet(DeviceChannel& channel, CKeyboardProfiledata& profile);

    // 0x01, the information block, the key block and the light index block, 0x02; then the key
    // and light maps. 1 when all was read, 0 when unreachable or the block length is refused,
    // else the channel's code.
    int ReadDeviceData();
    // Keeps the key map's slots in the profile (stored when they changed), so that the next
    // start finds every key in its own slot even after it was given another key's code.
    void KeepKeySlots();
    // The settings record lives at profile x 25; a key block write skips keys without a slot.
    // Custom colour page 0-4: K x 3 bytes at page x 512. Reading stores the colours of every key
    // with a light, at the current brightness, into the profile's group page; writing sends the
    // profile's colours of that group. 1 done, 0 unreachable or no such page, else the channel's code.
    int ReadCustomColours(int page);
    int WriteCustomColours(int page);
    // The power tile's record; nothing when unreachable or the read failed.
    std::optional<KeyboardPowerStatus> ReadPowerStatus();
    // Command 0x1C: the host drives the lights from now on.
    int HandLightingToHost();
    // One frame of the host-driven lighting (command 0x12, wired only); the channel's code.
    int StreamLights(const std::vector<uint8_t>& frame);
    // A change notice from a notification reader. Any thread.
    KeyboardNoticeEffect OnDeviceNotice(uint16_t code);

    int KeySlotCount() const;
    const KeyboardKeyMap& KeyMap() const { return m_keyMap; }

private:
    int ReadInformationBlock() override;
    KeyboardHostSettings HostSettings();
    // Byte 16 is cleared in the copy after every read.
    void TidyReadRecord(KeyboardSettingsRecord& record) override { record.zero16 = 0; }
    void ApplyRecord(const KeyboardSettingsRecord& record) override;
    KeyboardSettingsRecord RecordFromHost(uint8_t value) override;

    CKeyboardProfiledata& m_profile;
    std::vector<uint8_t> m_lightIndexBlock;
};
