// qv742-ctl: the mouse's settings and profiles from the command line, for users and scripts.
// The running program does the work on its own page, so the page, the profile file and the
// mouse stay in step; "descriptor" runs without it. See CtlCommandLine::Usage and qv742-ctl(1).
//
// Exit codes: 0 done, 1 failed (a value out of range, no reply), 2 the program is not
// running, 64 the command line is malformed.

#include "platform/CtlFrames.h"
#include "platform/MessageBus.h"
#include "platform/SingleInstance.h"
#include "profile/JsonFile.h"
#include "tools/CtlCommandLine.h"
#include "tools/CtlOutput.h"
#include "tools/DescriptorReport.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kNotRunning = 2;
const char kProgramEndpoint[] = "QV742-CORE";

int Fail(const std::string& text, int code = platform::kCtlError)
{
    std::fprintf(stderr, "qv742-ctl: %s\n", text.c_str());
    return code;
}

void Print(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

int RunDescriptor(const CtlCommand& command)
{
    const std::string& path = command.words[1];
    std::vector<uint8_t> bytes;
    std::string error;
    if (!DescriptorReport::Read(path, bytes, error))
        return Fail(path + ": " + error);
    const Json::Value report = DescriptorReport::Describe(bytes, error);
    if (report.isNull())
        return Fail(path + ": " + error);
    Print(command.json ? JsonFile::StyledText(report) : DescriptorReport::Text(report));
    return platform::kCtlOk;
}

// Waits for the reply to id until the deadline; other frames (broadcasts, late replies to
// someone else) are passed over.
std::optional<platform::CtlReply> AwaitReply(platform::MessageBus& bus, uint32_t id, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        pollfd watch{bus.Fd(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (::poll(&watch, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0)
            continue;
        while (auto frame = bus.Receive()) {
            if (frame->message != platform::kCtlReplyMessage || !frame->hasData)
                continue;
            std::optional<platform::CtlReply> reply = platform::CtlReply::Unpack(frame->data);
            if (reply && reply->id == id)
                return reply;
        }
    }
    return std::nullopt;
}

// Prints the program's events as they come, one line each, until the program closes.
int Watch(platform::MessageBus& bus, bool json)
{
    for (;;) {
        pollfd watch{bus.Fd(), POLLIN, 0};
        if (::poll(&watch, 1, -1) <= 0)
            continue;
        while (auto frame = bus.Receive()) {
            if (frame->message != platform::kCtlEventMessage || !frame->hasData)
                continue;
            const Json::Value event = JsonFile::ParseJson(frame->data);
            if (!event.isObject())
                continue;
            Print(json ? frame->data + "\n" : CtlOutput::EventText(event));
            if (event["event"].asString() == "closing")
                return platform::kCtlOk;
        }
    }
}

int RunRequest(const CtlCommand& command)
{
    platform::MessageBus bus;
    // Only a program that holds the instance lock runs; a socket may outlive one that ended.
    if (!platform::SingleInstance::IsHeldElsewhere(kProgramEndpoint, bus.Folder()))
        return Fail("qv742-core is not running", kNotRunning);
    platform::CtlRequest request;
    request.id = std::random_device{}();
    request.replyTo = "qv742-ctl-" + std::to_string(::getpid());
    request.words = command.words;
    platform::BusFrame frame;
    frame.message = platform::kCtlRequestMessage;
    frame.hasData = true;
    frame.data = request.Pack();
    if (frame.data.empty() || frame.Pack().empty())
        return Fail("the command is too long", platform::kCtlUsage);
    if (!bus.Listen(request.replyTo))
        return Fail("cannot listen for the reply in " + bus.Folder());
    switch (bus.SendWithin(kProgramEndpoint, frame, command.timeoutMs)) {
    case platform::MessageBus::Delivery::Sent:
        break;
    case platform::MessageBus::Delivery::Busy:
        return Fail("qv742-core runs but took no request within " + std::to_string(command.timeoutMs) +
                    " ms (busy or stopped)");
    default:
        return Fail("qv742-core runs but does not listen for requests (starting or closing)");
    }
    std::optional<platform::CtlReply> reply = AwaitReply(bus, request.id, command.timeoutMs);
    if (!reply)
        return Fail("qv742-core did not answer within " + std::to_string(command.timeoutMs) + " ms");
    const Json::Value body = JsonFile::ParseJson(reply->body);
    if (!body.isObject())
        return Fail("the reply of qv742-core is not understood");
    const int status = reply->status == platform::kCtlOk || reply->status == platform::kCtlUsage
                           ? static_cast<int>(reply->status)
                           : static_cast<int>(platform::kCtlError);
    const bool watch = command.words[0] == "watch";
    if (command.json && !watch)
        Print(JsonFile::StyledText(body));
    if (status != platform::kCtlOk)
        return Fail(CtlOutput::ErrorText(body), status);
    if (watch)
        return Watch(bus, command.json);
    if (!command.json)
        Print(CtlOutput::Text(body));
    return platform::kCtlOk;
}

} // namespace

int main(int argc, char** argv)
{
    std::error_code ignored;
    const std::string folder = std::filesystem::current_path(ignored).string();
    const CtlCommand command = CtlCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), folder);
    if (command.help) {
        Print(CtlCommandLine::Usage());
        return platform::kCtlOk;
    }
    if (!command.error.empty()) {
        std::fprintf(stderr, "qv742-ctl: %s\n%s", command.error.c_str(), CtlCommandLine::Usage());
        return platform::kCtlUsage;
    }
    return command.RunsWithoutProgram() ? RunDescriptor(command) : RunRequest(command);
}
