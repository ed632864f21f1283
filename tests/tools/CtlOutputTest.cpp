// The program's reply as people read it; a reply of unexpected shape prints, never throws.

#include "tools/CtlOutput.h"

#include "profile/JsonFile.h"

#include <gtest/gtest.h>

namespace {

TEST(CtlOutput, RepliesAsLinesAndOddShapesAsQuestionMarks)
{
    // Each reply is paired with the exact text expected for it. Object keys print in sorted order:
    // rate then liftoff comes out as liftoff, rate. A null value prints "unknown", and a value of
    // the wrong type prints "?". A reply that is an array prints nothing.
    const struct {
        const char* reply;
        const char* text;
    } kCases[] = {
        {R"({"products": [{"family": "mouse", "connection": "receiver", "firmware": "0103", "battery": 80,
             "selected": true}]})",
         "mouse  receiver  firmware 0103  battery 80%  (selected)\n"},
        {R"({"products": []})", "no products present\n"},
        {R"({"products": [{"family": "mouse", "connection": "none", "access": "refused", "access_problem": "rule-not-applied",
             "advice": "Unplug it and plug it in again, or:", "command": "sudo udevadm trigger"}]})",
         "mouse  no access\n    Unplug it and plug it in again, or:\n    sudo udevadm trigger\n"},
        {R"({"products": [{"family": "mouse", "connection": "none", "access": "refused", "advice": "Switch seats.",
             "command": ""}]})",
         "mouse  no access\n    Switch seats.\n"},
        {R"({"dpi": [{"stage": 1, "value": 1600, "enabled": true, "colour": "ff0000", "current": true},
                     {"stage": 2, "value": 3200, "enabled": false, "colour": "00ff00", "current": false}]})",
         "dpi 1 1600 on #ff0000 current\ndpi 2 3200 off #00ff00\n"},
        {R"({"rate": 1000, "liftoff": "low"})", "liftoff low\nrate 1000\n"},
        {R"({"profiles": [{"index": 1, "name": "Profile1", "selected": false},
                          {"index": 2, "name": "Game", "selected": true}], "imported": "Game"})",
         "imported as Game\n  1 Profile1\n* 2 Game\n"},
        {R"({"rate": null, "stage": 2.5, "dpi": [7, "x"], "products": [[1]]})",
         "dpi 7\ndpi x\nproducts ?\nrate unknown\nstage ?\n"},
        {R"([1, 2])", ""},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.reply);
        const Json::Value reply = JsonFile::ParseJson(entry.reply);
        // The parse must succeed first, so a broken JSON literal in the table cannot pass for
        // empty output.
        ASSERT_FALSE(reply.isNull());
        EXPECT_EQ(CtlOutput::Text(reply), entry.text);
    }
    // ErrorText returns the reply's error string; an error that is not a string gets a fixed
    // message instead.
    EXPECT_EQ(CtlOutput::ErrorText(JsonFile::ParseJson(R"({"error": "rate: no"})")), "rate: no");
    EXPECT_EQ(CtlOutput::ErrorText(JsonFile::ParseJson(R"({"error": 5})")), "the program reports a failure");
}

} // namespace
