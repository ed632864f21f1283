/*
 * Models a mouse whose cable and receiver products share one firmware, and turns the user's
 * actions into writes to the firmware's profile region followed by a change notice on every linked
 * path. Byte 0 of the region is the active profile; each profile has a 128-byte record whose byte
 * 12 is the current DPI stage and whose seven 9-byte stages start at byte 14.
 */
#include "sim/SimMouse.h"

namespace {

constexpr size_t kRecordStride = 128;
constexpr size_t kDpiStageByte = 12;
constexpr size_t kStagesByte = 14; // seven stages of nine bytes, byte 0 of each: enabled
constexpr size_t kStageBytes = 9;
constexpr int kStageCount = 7;

} // namespace

SimMouse::SimMouse(std::shared_ptr<SimHidBus> bus)
    : m_firmware(std::make_shared<SimFirmware>(SimFirmware::MouseLayout()))
{
    SimProductSpec wired;
    wired.productId = kWiredProductId;
    SimProductSpec receiver = wired;
    receiver.productId = kReceiverProductId;
    m_wired = SimProduct::Create(bus, wired, m_firmware);
    m_receiver = SimProduct::Create(bus, receiver, m_firmware);
}

void SimMouse::SendNotice(uint16_t code)
{
    m_wired->SendNotice(code);
    if (m_receiver->IsLinked())
        m_receiver->SendNotice(code);
}

void SimMouse::SelectProfile(int profile)
{
    // Only the low four bits are kept, so profile 17 becomes 1, and the same value goes into the
    // notice: profile 2 sends 0x1002.
    const auto p = static_cast<uint8_t>(profile & 0x0F);
    m_firmware->WriteProfileRegion(0, {p});
    SendNotice(static_cast<uint16_t>(kNoticeProfile | p));
}

void SimMouse::SelectDpiStage(int stage)
{
    const uint8_t profile = m_firmware->ProfileRegion()[0] & 0x0F;
    const auto s = static_cast<uint8_t>(stage & 0x0F);
    m_firmware->WriteProfileRegion(profile * kRecordStride + kDpiStageByte, {s});
    // Stage 3 of profile 1 gives 0x1100 | 0x30 | 1 = 0x1131.
    SendNotice(static_cast<uint16_t>(kNoticeDpiStage | s << 4 | profile));
}

void SimMouse::PressDpiButton()
{
    const std::vector<uint8_t> region = m_firmware->ProfileRegion();
    const size_t record = (region.at(0) & 0x0F) * kRecordStride;
    // A region too short to hold all seven stages of the active record leaves the stage as it is.
    if (region.size() < record + kStagesByte + kStageCount * kStageBytes)
        return;
    const int current = region[record + kDpiStageByte];
    // Tries the stages after the current one with wraparound, so from stage 6 it tries 0, 1, ... 5
    // and finally 6 itself; if none is enabled, nothing changes and no notice is sent.
    for (int step = 1; step <= kStageCount; ++step) {
        const int stage = (current + step) % kStageCount;
        if (region[record + kStagesByte + stage * kStageBytes] != 0)
            return SelectDpiStage(stage);
    }
}
