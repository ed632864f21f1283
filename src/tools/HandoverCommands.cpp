/*
 * Implements qv742-msg's hand-over commands by sending named frames on the message bus to the
 * "QV742-CORE" endpoint. RunHandoverCommand dispatches on the command word. takeover and giveback
 * send the light-control request. game turns its event name into an index into
 * HandoverMessages::kGameEvents. worktool listens as the tool endpoint before it sends its query,
 * so the answer cannot arrive while nobody is listening, then waits for a copy-data frame it can
 * unpack. Internally -2 means a usage error and becomes exit code 2 after the usage text is
 * printed; -1 means the command is none of these.
 */
#include "tools/HandoverCommands.h"

#include "platform/HandoverMessages.h"
#include "platform/MessageBus.h"
#include "platform/WorkToolBlock.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace {

const char kProgramEndpoint[] = "QV742-CORE";
constexpr long kDefaultTimeoutMs = 2000;

bool SendToProgram(const std::string& message, uint64_t wParam, int64_t lParam)
{
    platform::BusFrame frame;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    if (platform::MessageBus().Send(kProgramEndpoint, frame))
        return true;
    std::fputs("qv742-msg: the program is not running\n", stderr);
    return false;
}

// Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal; empty text or any trailing
// character, as in "12x", gives nullopt.
std::optional<long long> Integer(const std::string& text)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0')
        return std::nullopt;
    return value;
}

int Game(const std::vector<std::string>& arguments)
{
    static const char* const kNames[] = {"start", "end", "kill", "death"};
    if (arguments.size() != 3)
        return -2;
    const auto code = Integer(arguments[1]);
    const auto mode = Integer(arguments[2]);
    // A CODE or MODE that is not an integer ends the loop at once and falls through to -2. The
    // position in kNames is the index into kGameEvents, so for example "kill 5 2" sends
    // kGameEvents[2] with wParam 5 and lParam 2.
    for (size_t i = 0; i < std::size(kNames) && code && mode; ++i) {
        if (arguments[0] == kNames[i])
            return SendToProgram(HandoverMessages::kGameEvents[i], static_cast<uint64_t>(*code), *mode) ? 0 : 1;
    }
    return -2;
}

void PrintBlock(const WorkToolBlock& block)
{
    std::printf("version %d.%d.%d.%d\nfamilies %zu\n", block.version[0], block.version[1], block.version[2],
                block.version[3], block.families.size());
    for (const WorkToolBlock::Family& family : block.families)
        std::printf("vendor 0x%04x product 0x%04x kind %d\n", family.vendorId, family.productId, family.kind);
}

// Listens as the tool window, asks the program and prints its answer.
int WorkTool(long timeoutMs)
{
    platform::MessageBus tool;
    if (!tool.Listen(HandoverMessages::kWorkToolEndpoint)) {
        std::fprintf(stderr, "qv742-msg: cannot listen as %s\n", HandoverMessages::kWorkToolEndpoint);
        return 1;
    }
    if (!SendToProgram(HandoverMessages::kWorkToolQuery, 0, 0))
        return 1;
    using Clock = std::chrono::steady_clock;
    // Any negative timeout means the default of 2000 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? kDefaultTimeoutMs : timeoutMs);
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        pollfd watch{tool.Fd(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The +1 keeps a remainder of under a millisecond, truncated to 0, from becoming a
        // zero-timeout poll; a poll error or timeout ends the wait.
        if (::poll(&watch, 1, static_cast<int>(left) + 1) <= 0)
            break;
        // Drains every queued frame; a malformed answer is reported and the wait goes on until the
        // deadline.
        while (auto frame = tool.Receive()) {
            // Whatever else reaches the endpoint is not the answer.
            if (frame->message != HandoverMessages::kCopyData || !frame->hasData ||
                frame->dataId != HandoverMessages::kWorkToolDataId)
                continue;
            if (auto block = WorkToolBlock::Unpack(frame->data)) {
                PrintBlock(*block);
                return 0;
            }
            std::fprintf(stderr, "qv742-msg: a malformed answer of %zu bytes\n", frame->data.size());
        }
    }
    std::fputs("qv742-msg: no answer\n", stderr);
    return 1;
}

} // namespace

int RunHandoverCommand(const std::string& command, const std::vector<std::string>& arguments, long timeoutMs)
{
    int result = -1;
    // lParam is the comparison itself: 1 for giveback, 0 for takeover, with wParam 1 either way;
    // any extra argument is a usage error.
    if (command == "takeover" || command == "giveback")
        result = arguments.empty() ? (SendToProgram(HandoverMessages::kLightControlRequest, 1, command == "giveback") ? 0 : 1) : -2;
    else if (command == "game")
        result = Game(arguments);
    else if (command == "worktool")
        result = arguments.empty() ? WorkTool(timeoutMs) : -2;
    if (result == -2) {
        std::fputs("usage: qv742-msg takeover | giveback\n"
                   "       qv742-msg game start|end|kill|death CODE MODE\n"
                   "       qv742-msg worktool [--timeout MS]\n",
                   stderr);
        return 2;
    }
    return result;
}
