/*
 * Builds a keyboard from one shared firmware reached through two products, a cable and a receiver,
 * that differ only in product id and both place the command collection at position 4. The
 * firmware's request listener feeds OnRequest. For each stream-command request at offset 0,
 * OnRequest counts one light frame. At most once per trace period, it writes how many frames
 * arrived since the last trace and over how many milliseconds.
 */
#include "sim/SimKeyboard.h"

#include "platform/DebugOutput.h"

#include <cstdio>

namespace {

constexpr uint8_t kStreamCommand = 0x12;
constexpr size_t kCommandByte = 3;
constexpr size_t kOffsetLowByte = 5;
constexpr size_t kOffsetHighByte = 6;
constexpr auto kTracePeriod = std::chrono::seconds(5);

} // namespace

SimKeyboard::SimKeyboard(std::shared_ptr<SimHidBus> bus)
    : m_firmware(std::make_shared<SimFirmware>(SimFirmware::KeyboardLayout()))
{
    SimProductSpec wired;
    wired.productId = kWiredProductId;
    wired.commandCollection = 4;
    SimProductSpec receiver = wired;
    receiver.productId = kReceiverProductId;
    m_wired = SimProduct::Create(bus, wired, m_firmware);
    m_receiver = SimProduct::Create(bus, receiver, m_firmware);
    m_firmware->SetRequestListener([this](const std::vector<uint8_t>& request) { OnRequest(request); });
}

void SimKeyboard::SendNotice(uint16_t code)
{
    m_wired->SendNotice(code);
    if (m_receiver->IsLinked())
        m_receiver->SendNotice(code);
}

uint64_t SimKeyboard::LightFrames() const
{
    std::lock_guard guard(m_lock);
    return m_frames;
}

void SimKeyboard::OnRequest(const std::vector<uint8_t>& request)
{
    // The size check comes first so that indexes 3, 5 and 6 are in range; a request of six bytes
    // or fewer is ignored.
    if (request.size() <= kOffsetHighByte || request[kCommandByte] != kStreamCommand)
        return;
    // Only the packet at offset 0 counts, so a frame sent as several packets adds one, not
    // several.
    if (request[kOffsetLowByte] != 0 || request[kOffsetHighByte] != 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard guard(m_lock);
    ++m_frames;
    // Time is measured from the last trace, not the last frame; m_lastTrace starts at
    // construction, so the first line comes no sooner than five seconds after it.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastTrace);
    if (elapsed < kTracePeriod)
        return;
    char line[96];
    std::snprintf(line, sizeof line, "sim keyboard: %llu light frames in %lld ms",
                  static_cast<unsigned long long>(m_frames - m_framesAtTrace), static_cast<long long>(elapsed.count()));
    platform::DebugOutput(line);
    m_framesAtTrace = m_frames;
    m_lastTrace = now;
}
