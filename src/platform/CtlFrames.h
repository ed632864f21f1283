#pragma once

// The requests of qv742-ctl to the running program and the program's replies. Each travels as
// the copy-data of one bus frame: a request under kCtlRequestMessage, a reply under
// kCtlReplyMessage sent back to the endpoint the request names. Both sides treat what they
// receive as untrusted: Unpack checks every length and limit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char kCtlRequestMessage[] = "QV742-CTL";
inline constexpr const char kCtlReplyMessage[] = "QV742-CTL-REPLY";
// An event for the qv742-ctl processes that watch the program: one line of JSON as the data.
inline constexpr const char kCtlEventMessage[] = "QV742-CTL-EVENT";
// The last word of "profile export PATH" when the user allows a file at PATH to be replaced.
inline constexpr const char kCtlForceWord[] = "--force";

// Reply status, also the exit code qv742-ctl ends with.
enum CtlStatus : uint8_t {
    kCtlOk = 0,
    kCtlError = 1,    // the request was understood but failed, or a value is out of range
    kCtlUsage = 64,   // the request is malformed
};

// One command line for the program: the words after the program's own options.
struct CtlRequest {
    uint32_t id = 0;
    std::string replyTo;            // the endpoint that waits for the reply
    std::vector<std::string> words; // e.g. {"set", "dpi", "1", "1600"}

    static constexpr size_t kMaxWords = 16;
    static constexpr size_t kMaxWordLength = 4096; // a path
    static constexpr size_t kMaxEndpointLength = 64;

    // The bytes; empty when a limit above is broken.
    std::string Pack() const;
    // nullopt when truncated, oversized, of another version or breaking a limit.
    static std::optional<CtlRequest> Unpack(const std::string& bytes);
};

// The program's answer: a status and a JSON object (the result, or {"error": text}).
struct CtlReply {
    uint32_t id = 0;
    uint8_t status = kCtlOk;
    std::string body;

    static constexpr size_t kMaxBodyLength = 60 * 1024; // inside one bus frame

    std::string Pack() const;
    static std::optional<CtlReply> Unpack(const std::string& bytes);
};

} // namespace platform
