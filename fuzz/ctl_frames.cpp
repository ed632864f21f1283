// fuzz-deps: qv742_platform
// Feeds arbitrary bytes to the unpackers of qv742-ctl's request and reply frames (bytes from
// another process); whatever unpacks must pack back to the very same bytes.
#include "platform/CtlFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto request = platform::CtlRequest::Unpack(bytes); request && request->Pack() != bytes)
        std::abort();
    if (auto reply = platform::CtlReply::Unpack(bytes); reply && reply->Pack() != bytes)
        std::abort();
    return 0;
}
