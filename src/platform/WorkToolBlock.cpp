#include "platform/WorkToolBlock.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian, as the machine writes them.
#pragma pack(push, 1)
struct WireFamily {
    int32_t vendorId;  // widened from 16 bits
    int32_t productId; // widened from 16 bits
    int32_t kind;      // DeviceKind
};
struct WireBlock {
    int32_t version[4];  // integers 0-3: the version's parts, one byte each widened
    int32_t familyCount; // integer 4
    WireFamily families[WorkToolBlock::kMaxFamilies]; // integers 5 + 3r, 6 + 3r, 7 + 3r
    int32_t unused[2];   // integers 254, 255: 0
};
#pragma pack(pop)
static_assert(sizeof(WireBlock) == WorkToolBlock::kSize);

} // namespace

std::string WorkToolBlock::Pack() const
{
    WireBlock wire {};
    for (int i = 0; i < 4; ++i)
        wire.version[i] = version[i] & 0xFF;
    const size_t count = std::min(families.size(), kMaxFamilies);
    wire.familyCount = static_cast<int32_t>(count);
    for (size_t r = 0; r < count; ++r)
        wire.families[r] = {families[r].vendorId, families[r].productId, families[r].kind};
    return std::string(reinterpret_cast<const char*>(&wire), sizeof wire);
}

std::optional<WorkToolBlock> WorkToolBlock::Unpack(const std::string& bytes)
{
    if (bytes.size() != kSize)
        return std::nullopt;
    WireBlock wire;
    std::memcpy(&wire, bytes.data(), sizeof wire);
    if (wire.familyCount < 0 || wire.familyCount > static_cast<int32_t>(kMaxFamilies))
        return std::nullopt;
    WorkToolBlock block;
    for (int i = 0; i < 4; ++i)
        block.version[i] = wire.version[i];
    for (int32_t r = 0; r < wire.familyCount; ++r) {
        const WireFamily& row = wire.families[r];
        block.families.push_back({static_cast<uint16_t>(row.vendorId), static_cast<uint16_t>(row.productId), row.kind});
    }
    return block;
}
