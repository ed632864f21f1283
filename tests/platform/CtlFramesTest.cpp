// qv742-ctl's request and reply frames: what is packed comes back whole, and bytes from
// outside that are cut, padded or over a limit are refused.

#include "platform/CtlFrames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::CtlReply;
using platform::CtlRequest;

// Packs one request and one reply, unpacks each and compares every field. It then checks that Pack
// returns an empty string for each frame that breaks a limit, so an empty result is how packing
// refuses.
TEST(CtlFrames, RoundTripAndLimits)
{
    // The words include one of exactly kMaxWordLength bytes and one of zero bytes, so both the
    // longest word and an empty word must survive the round trip.
    CtlRequest request{7, "qv742-ctl-42", {"profile", "import", std::string(CtlRequest::kMaxWordLength, 'p'), ""}};
    const std::optional<CtlRequest> back = CtlRequest::Unpack(request.Pack());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 7u);
    EXPECT_EQ(back->replyTo, request.replyTo);
    EXPECT_EQ(back->words, request.words);

    // The reply carries a non-zero status and a body with quotes and spaces, which must come back
    // byte for byte.
    CtlReply reply{9, platform::kCtlUsage, R"({"error": "no"})"};
    const std::optional<CtlReply> answer = CtlReply::Unpack(reply.Pack());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, 9u);
    EXPECT_EQ(answer->status, platform::kCtlUsage);
    EXPECT_EQ(answer->body, reply.body);

    // Each frame here is refused when packed: an empty reply endpoint, a 65-byte endpoint, 17
    // words, a word one byte over kMaxWordLength, and a body one byte over kMaxBodyLength.
    EXPECT_EQ((CtlRequest{1, "", {"list"}}.Pack()), "") << "no one to answer";
    EXPECT_EQ((CtlRequest{1, std::string(65, 'e'), {"list"}}.Pack()), "");
    EXPECT_EQ((CtlRequest{1, "e", std::vector<std::string>(17, "w")}.Pack()), "");
    EXPECT_EQ((CtlRequest{1, "e", {std::string(CtlRequest::kMaxWordLength + 1, 'w')}}.Pack()), "");
    EXPECT_EQ((CtlReply{1, 0, std::string(CtlReply::kMaxBodyLength + 1, ' ')}.Pack()), "");
}

// Each damaged case changes one part of a good frame. For a request: byte 0 is the version, byte 1
// (0xC8) claims 200 words, byte 2 zero leaves no endpoint, byte 3 is reserved, and bytes 10 and 11
// set to 0xFF give a word longer than the frame. For a reply: bytes 2 and 3 are reserved, and
// bytes 8 to 11 claim a body far past the two bytes that follow.
TEST(CtlFrames, DamagedBytesAreRefused)
{
    const std::string request = CtlRequest{3, "me", {"set", "dpi", "1", "1600"}}.Pack();
    const std::string reply = CtlReply{3, 0, "{}"}.Pack();
    const struct {
        const char* what;
        std::string bytes;
        bool isRequest;
    } kCases[] = {
        {"empty request", "", true},
        {"request cut in its header", request.substr(0, 5), true},
        {"request cut in a word", request.substr(0, request.size() - 1), true},
        {"request with a byte more", request + "x", true},
        {"request of another version", "\x02" + request.substr(1), true},
        {"request claiming 200 words", request.substr(0, 1) + "\xC8" + request.substr(2), true},
        {"request with its reserved byte set", request.substr(0, 3) + '\x01' + request.substr(4), true},
        {"request with no reply endpoint", request.substr(0, 2) + '\0' + request.substr(3), true},
        {"word longer than the frame", request.substr(0, 10) + "\xFF\xFF" + request.substr(12), true},
        {"empty reply", "", false},
        {"reply with its reserved bytes set", reply.substr(0, 2) + "\x01\x01" + reply.substr(4), false},
        {"reply cut", reply.substr(0, reply.size() - 1), false},
        {"reply with a byte more", reply + "}", false},
        {"reply of another version", std::string(1, '\0') + reply.substr(1), false},
        {"reply claiming a huge body", reply.substr(0, 8) + std::string("\xFF\xFF\xFF\x7F", 4) + "{}", false},
    };
    // All cases expect the same false result, so SCOPED_TRACE names the case in any failure.
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        if (entry.isRequest)
            EXPECT_FALSE(CtlRequest::Unpack(entry.bytes));
        else
            EXPECT_FALSE(CtlReply::Unpack(entry.bytes));
    }
}

} // namespace
