/*
 * Converts a WorkToolBlock to and from a fixed-size block of 32-bit words in the machine's byte
 * order. The block holds four version words, a row count, then three words per family row, with
 * the rest zero. Unpack rejects a block of the wrong size or a count out of range.
 */
#include "platform/WorkToolBlock.h"

#include <algorithm>
#include <cstring>

namespace {

// The wire: 256 integers, little-endian as the machine writes them.
constexpr size_t kWords = WorkToolBlock::kSize / sizeof(int32_t);
constexpr size_t kVersionWord = 0;     // 0-3: the version's parts, one byte each widened
constexpr size_t kFamilyCountWord = 4; // 4: rows that follow
constexpr size_t kFirstFamilyWord = 5; // 5 + 3r, 6 + 3r, 7 + 3r: vendor id, product id, kind of row r
constexpr size_t kWordsPerFamily = 3;
static_assert(kFirstFamilyWord + kWordsPerFamily * WorkToolBlock::kMaxFamilies <= kWords);

} // namespace

std::string WorkToolBlock::Pack() const
{
    int32_t words[kWords] = {};
    for (size_t i = 0; i < 4; ++i)
        words[kVersionWord + i] = version[i] & 0xFF;
    // Families beyond kMaxFamilies are left out without error; the count records how many rows
    // were written.
    const size_t count = std::min(families.size(), kMaxFamilies);
    words[kFamilyCountWord] = static_cast<int32_t>(count);
    for (size_t r = 0; r < count; ++r) {
        // Row r starts at word 5 + 3r, so row 2 fills words 11, 12 and 13.
        int32_t* row = words + kFirstFamilyWord + kWordsPerFamily * r;
        row[0] = families[r].vendorId;
        row[1] = families[r].productId;
        row[2] = families[r].kind;
    }
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

std::optional<WorkToolBlock> WorkToolBlock::Unpack(const std::string& bytes)
{
    int32_t words[kWords];
    if (bytes.size() != sizeof words)
        return std::nullopt;
    std::memcpy(words, bytes.data(), sizeof words);
    const int32_t count = words[kFamilyCountWord];
    if (count < 0 || count > static_cast<int32_t>(kMaxFamilies))
        return std::nullopt;
    WorkToolBlock block;
    for (size_t i = 0; i < 4; ++i)
        block.version[i] = words[kVersionWord + i];
    for (int32_t r = 0; r < count; ++r) {
        const int32_t* row = words + kFirstFamilyWord + kWordsPerFamily * static_cast<size_t>(r);
        // Vendor and product ids keep their low 16 bits; the kind stays a full word.
        block.families.push_back({static_cast<uint16_t>(row[0]), static_cast<uint16_t>(row[1]), row[2]});
    }
    return block;
}
