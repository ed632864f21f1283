/*
 * Packs and unpacks the byte frames of qv742-ctl requests and replies. A request is an 8-byte
 * header, the reply endpoint's name, then each word as a 2-byte length followed by its bytes. A
 * reply is a 12-byte header followed by the JSON body. Pack refuses to build a frame that breaks a
 * limit. Unpack accepts a frame only when every length fits its limit and the bytes end exactly
 * where the last field does.
 */
#include "platform/CtlFrames.h"

#include <cstring>

namespace platform {

namespace {

// Both Unpack functions reject a frame with any other version byte.
constexpr uint8_t kVersion = 1;

// All integers little-endian, as the machine writes them.
#pragma pack(push, 1)
struct RequestHeader {
    uint8_t version;     // 1
    uint8_t wordCount;   // words that follow the endpoint name
    uint8_t replyLength; // bytes of the reply endpoint's name after the header
    uint8_t reserved;    // 0
    uint32_t id;         // echoed in the reply
};
// Each word: its length, then its bytes.
struct WordHeader {
    uint16_t length;
};
struct ReplyHeader {
    uint8_t version;     // 1
    uint8_t status;      // CtlStatus
    uint16_t reserved;   // 0
    uint32_t id;         // the request's
    uint32_t bodyLength; // bytes of JSON after the header
};
#pragma pack(pop)
static_assert(sizeof(RequestHeader) == 8);
static_assert(sizeof(WordHeader) == 2);
static_assert(sizeof(ReplyHeader) == 12);

template <typename T>
void Append(std::string& bytes, const T& header)
{
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
}

// Reads a T at offset and moves past it; false when the bytes end first.
template <typename T>
bool Take(const std::string& bytes, size_t& offset, T& out)
{
    // offset never passes bytes.size(), because it only moves after such a check, so this
    // subtraction cannot wrap.
    if (bytes.size() - offset < sizeof out)
        return false;
    std::memcpy(&out, bytes.data() + offset, sizeof out);
    offset += sizeof out;
    return true;
}

bool TakeText(const std::string& bytes, size_t& offset, size_t length, std::string& out)
{
    if (bytes.size() - offset < length)
        return false;
    out.assign(bytes, offset, length);
    offset += length;
    return true;
}

} // namespace

std::string CtlRequest::Pack() const
{
    // The limits keep every count inside its header field: 64 name bytes and 16 words both fit a
    // uint8_t. An empty reply endpoint is refused here, just as Unpack refuses it.
    if (replyTo.empty() || replyTo.size() > kMaxEndpointLength || words.size() > kMaxWords)
        return {};
    RequestHeader header {kVersion, static_cast<uint8_t>(words.size()), static_cast<uint8_t>(replyTo.size()), 0, id};
    std::string bytes;
    Append(bytes, header);
    // Example: replyTo "ctl-1" with words {"get", "dpi"} packs to 8 + 5 + (2 + 3) + (2 + 3) = 23
    // bytes.
    bytes += replyTo;
    for (const std::string& word : words) {
        // One word over 4096 bytes drops the whole frame, not just that word.
        if (word.size() > kMaxWordLength)
            return {};
        Append(bytes, WordHeader{static_cast<uint16_t>(word.size())});
        bytes += word;
    }
    return bytes;
}

std::optional<CtlRequest> CtlRequest::Unpack(const std::string& bytes)
{
    size_t offset = 0;
    RequestHeader header;
    CtlRequest request;
    if (!Take(bytes, offset, header) || header.version != kVersion || header.reserved != 0 ||
        header.wordCount > kMaxWords || header.replyLength == 0 || header.replyLength > kMaxEndpointLength ||
        !TakeText(bytes, offset, header.replyLength, request.replyTo))
        return std::nullopt;
    request.id = header.id;
    for (int i = 0; i < header.wordCount; ++i) {
        WordHeader word;
        std::string text;
        if (!Take(bytes, offset, word) || word.length > kMaxWordLength || !TakeText(bytes, offset, word.length, text))
            return std::nullopt;
        request.words.push_back(std::move(text));
    }
    // Bytes left after the last word make the frame invalid.
    if (offset != bytes.size())
        return std::nullopt;
    return request;
}

std::string CtlReply::Pack() const
{
    // A body over 60 KiB would not fit one bus frame, so it yields an empty string.
    if (body.size() > kMaxBodyLength)
        return {};
    ReplyHeader header {kVersion, status, 0, id, static_cast<uint32_t>(body.size())};
    std::string bytes;
    Append(bytes, header);
    return bytes + body;
}

std::optional<CtlReply> CtlReply::Unpack(const std::string& bytes)
{
    size_t offset = 0;
    ReplyHeader header;
    CtlReply reply;
    if (!Take(bytes, offset, header) || header.version != kVersion || header.reserved != 0 ||
        header.bodyLength > kMaxBodyLength ||
        !TakeText(bytes, offset, header.bodyLength, reply.body) || offset != bytes.size())
        return std::nullopt;
    reply.id = header.id;
    reply.status = header.status;
    return reply;
}

} // namespace platform
