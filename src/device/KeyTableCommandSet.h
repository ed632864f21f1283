#pragma once

#include "channel/DeviceChannel.h"
#include "device/ChannelSteps.h"
#include "device/MacroUpload.h"
#include "device/mouse/MouseWireRecords.h"
#include "profile/ProfileRecords.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// What the command sets of the mouse and the keyboard share: the information block, the key
// block with its map from keys to slots, the settings record copy under its lock, and the
// writes of key assignments and macros. Record is the product's settings record (with its
// profile stride); KeyMap turns key assignments into the key block and names the used macros.
//
// Threads: the record copy may be read and changed from a notification reader thread (under
// m_recordLock); the memory of the last macro upload is under m_sentLock; everything else runs
// on the UI thread.
template <typename Record, typename KeyMap>
class KeyTableCommandSet {
public:
    // A notice names the active profile in 4 bits.
    static constexpr int kMaxDeviceProfile = 15;

    virtual ~KeyTableCommandSet() = default;

    // The product's data folder (no trailing '/'): "macro.config" and the macro files.
    void SetDeviceFolder(const std::string& folder) { m_folder = folder; }
    // The light mode values of "default_light.json" for the product, in mode order.
    void SetLightModeValues(std::vector<int> values) { m_modeValues = std::move(values); }

    // Reads the active device profile P and its record into the record copy (when unreachable,
    // takes the last record copy), applies it to the profile and stores the profile. P, or 0
    // when a read failed or nothing was ever read.
    int ReadProfileRecord()
    {
        m_channel.SetLongOperation(false);
        Record record;
        if (Reachable()) {
            uint8_t active = 0;
            if (m_channel.ReadRegion(0, &active, 1) != kChannelOk || active > kMaxDeviceProfile)
                return kChannelFailed;
            const auto offset = static_cast<uint16_t>(active * Record::kRecordStride);
            if (m_channel.ReadRegion(offset, record.Bytes(), sizeof record) != kChannelOk)
                return kChannelFailed;
            record.profile = active;
            TidyReadRecord(record);
            KeepRecord(record);
        } else {
            std::lock_guard guard(m_recordLock);
            if (!m_recordRead)
                return kChannelFailed;
            record = m_record;
        }
        ApplyRecord(record);
        return record.profile;
    }

    // Writes the record of the profile's settings, with byte 0 = value, at profile x the record
    // stride. 1 when written, 0 when unreachable or the link was lost, else the channel's code.
    int WriteProfileRecord(int profile, int value)
    {
        if (profile < 0 || profile > kMaxDeviceProfile || !Reachable())
            return kChannelFailed;
        const Record record = RecordFromHost(static_cast<uint8_t>(value));
        const auto offset = static_cast<uint16_t>(profile * Record::kRecordStride);
        const int result =
            channel_steps::Bracketed(m_channel, [&] { return m_channel.WriteRegion(offset, record.Bytes(), sizeof record); });
        if (result == kChannelOk)
            KeepRecord(record);
        return channel_steps::LinkLostAsZero(result);
    }

    Record RecordCopy() const
    {
        std::lock_guard guard(m_recordLock);
        return m_record;
    }

    // The macros the slotted keys use, in upload order.
    std::vector<int> GetUsedMacros(const std::vector<KeyAssignment>& keys) const
    {
        return m_keyMap.UsedMacros(keys, MacroCount());
    }

    // The key block with the keys' functions (macros by their upload position). 1 when written,
    // 0 when unreachable, without a key block or the link was lost, -201 for a page other than 0,
    // else the channel's code.
    int WriteKeyAssignments(int page, const std::vector<KeyAssignment>& keys)
    {
        if (page != 0)
            return kChannelBadPage;
        if (!Reachable())
            return kChannelFailed;
        const int ready = PrepareKeyWrite();
        if (ready != kChannelOk)
            return channel_steps::LinkLostAsZero(ready);
        if (m_keyBlock.empty())
            return kChannelFailed;
        std::vector<uint8_t> block = m_keyMap.WriteAssignments(m_keyBlock, keys, MacroCount());
        const int result = channel_steps::Bracketed(m_channel, [&] {
            m_channel.SetBlockLength(static_cast<int>(block.size()));
            return m_channel.WriteKeyBlock(page, block.data());
        });
        if (result == kChannelOk)
            m_keyBlock = std::move(block);
        return channel_steps::LinkLostAsZero(result);
    }

    // Uploads the macros in this order. 0 when sent (or unreachable, or the device holds this very
    // container from an upload on the same connection); -1 when the device refused or the link
    // was lost; a macro of more than 60 events: its event count; a container past the macro
    // memory: the number of events to remove, nothing sent.
    int WriteMacros(const std::vector<int>& macroNumbers)
    {
        constexpr int kRefused = -1;
        if (!Reachable())
            return kChannelFailed;
        // 0 means "sent" here: a failed information block read is a refusal, not a success.
        if (ReadInformationBlock() != kChannelOk)
            return kRefused;
        std::vector<uint8_t> container;
        const int fits = MacroUpload::Build(m_folder, macroNumbers, static_cast<size_t>(m_info.MacroCapacity()), container);
        if (fits != 0)
            return fits;
        // Profiles that share their macros switch without rewriting the macro memory.
        const uint32_t connection = m_channel.Connection();
        if (Holds(container, connection))
            return 0;
        const int result =
            channel_steps::Bracketed(m_channel, [&] { return m_channel.WriteMacroData(container.data(), container.size()); });
        Remember(result == kChannelOk ? std::move(container) : std::vector<uint8_t>{}, connection);
        return result == kChannelOk ? 0 : kRefused;
    }

    const MouseInfoBlock& InfoBlock() const { return m_info; }
    const std::vector<uint8_t>& KeyBlock() const { return m_keyBlock; }

protected:
    explicit KeyTableCommandSet(DeviceChannel& channel) : m_channel(channel) {}

    bool Reachable() { return channel_steps::Reachable(m_channel); }
    // True when container is what the last upload on this connection sent.
    bool Holds(const std::vector<uint8_t>& container, uint32_t connection) const
    {
        std::lock_guard guard(m_sentLock);
        return !m_sentMacros.empty() && m_sentConnection == connection && m_sentMacros == container;
    }
    // Keeps what an upload sent (empty: nothing known, as after a failed one).
    void Remember(std::vector<uint8_t> container, uint32_t connection)
    {
        std::lock_guard guard(m_sentLock);
        m_sentMacros = std::move(container);
        m_sentConnection = connection;
    }
    // After a write that may reset the device's memory, such as its initialisation mark.
    void ForgetSentMacros() { Remember({}, 0); }
    int MacroCount() const { return MacroUpload::MacroCount(m_folder); }
    void KeepRecord(const Record& record)
    {
        std::lock_guard guard(m_recordLock);
        m_record = record;
        m_recordRead = true;
    }

    // Reads the information block into m_info; the channel's code.
    virtual int ReadInformationBlock() = 0;
    // What a key block write needs first; kChannelOk when the key block may be written.
    virtual int PrepareKeyWrite() { return kChannelOk; }
    // A record as read, before it becomes the copy.
    virtual void TidyReadRecord(Record& record) { (void)record; }
    // The record read from the device into the profile, which is stored.
    virtual void ApplyRecord(const Record& record) = 0;
    // The record of the profile's settings, with byte 0 = value.
    virtual Record RecordFromHost(uint8_t value) = 0;

    DeviceChannel& m_channel;
    std::string m_folder;
    std::vector<int> m_modeValues;
    MouseInfoBlock m_info;
    std::vector<uint8_t> m_keyBlock;
    KeyMap m_keyMap;
    mutable std::mutex m_recordLock;
    Record m_record;
    bool m_recordRead = false;
    // The last macro container sent, under the channel's connection it went out on.
    mutable std::mutex m_sentLock;
    std::vector<uint8_t> m_sentMacros;
    uint32_t m_sentConnection = 0;
};
