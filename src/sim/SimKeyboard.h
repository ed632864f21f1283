#pragma once

#include "sim/SimProduct.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

// The keyboard with its 2.4 GHz receiver: one firmware, reached through the cable or through the
// receiver while the two are linked. It counts the frames of host-driven lighting it receives
// (command 0x12) and traces their rate every few seconds (QV742_DEBUG).
class SimKeyboard {
public:
    // No served keyboard reports a product id yet; the simulation's match table names these.
    static constexpr uint16_t kWiredProductId = 0x2A10;
    static constexpr uint16_t kReceiverProductId = 0x2A11;
    static constexpr uint16_t kNoticeKeyPress = 0x0403;

    explicit SimKeyboard(std::shared_ptr<SimHidBus> bus);

    SimFirmware& Firmware() { return *m_firmware; }
    SimProduct& Wired() { return *m_wired; }
    SimProduct& Receiver() { return *m_receiver; }
    void Link() { m_receiver->SetLinked(true); }
    void Unlink() { m_receiver->SetLinked(false); }

    // Sends a notice through the cable and, while linked, through the receiver.
    void SendNotice(uint16_t code);
    // The user pressed a key: the key-press notice that drives the reactive effects.
    void PressKey() { SendNotice(kNoticeKeyPress); }
    // Light frames received so far (a frame is the 0x12 packet at offset 0 and those after it).
    uint64_t LightFrames() const;

private:
    void OnRequest(const std::vector<uint8_t>& request);

    std::shared_ptr<SimFirmware> m_firmware;
    std::shared_ptr<SimProduct> m_wired;
    std::shared_ptr<SimProduct> m_receiver;
    mutable std::mutex m_lock;
    uint64_t m_frames = 0;
    uint64_t m_framesAtTrace = 0;
    std::chrono::steady_clock::time_point m_lastTrace = std::chrono::steady_clock::now();
};
