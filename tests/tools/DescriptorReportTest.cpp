// "qv742-ctl descriptor": the simulated products' descriptors as our parser reads them, and
// files that hold no descriptor refused with a reason.

#include "tools/DescriptorReport.h"

#include "hid/ReportDescriptor.h"
#include "profile/JsonFile.h"
#include "sim/SimDescriptors.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the bytes to the named file and returns its path, so case tables can create files inline.
std::string Write(const testsupport::TempFolder& dir, const std::string& name, const Bytes& bytes)
{
    const std::string path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Read and Describe both report failure through error; a failed read returns a null value without
// describing anything.
Json::Value ReadAndDescribe(const std::string& path, std::string& error)
{
    Bytes bytes;
    if (!DescriptorReport::Read(path, bytes, error))
        return Json::Value();
    return DescriptorReport::Describe(bytes, error);
}

TEST(DescriptorReport, TheSimulatedProductsCollectionsReportsAndSizes)
{
    testsupport::TempFolder dir;
    SimProductSpec mouse;
    mouse.productId = 0x22A4;
    std::string error;

    const Json::Value command = ReadAndDescribe(Write(dir, "command", CommandInterfaceDescriptor(mouse)), error);
    ASSERT_FALSE(command.isNull()) << error;
    EXPECT_TRUE(command["numberedReports"].asBool());
    ASSERT_GE(command["collections"].size(), 2u);
    // commandCollection counts from 1, while the collections array is indexed from 0.
    const Json::Value& channel = command["collections"][mouse.commandCollection - 1];
    EXPECT_EQ(channel["usagePage"].asInt(), 0xFF1C);
    EXPECT_EQ(channel["usage"].asInt(), 0x92);
    EXPECT_EQ(channel["reportIds"], JsonFile::ParseJson("[4]"));
    EXPECT_EQ(channel["reportBytes"]["input"].asInt(), 64);
    EXPECT_EQ(channel["reportBytes"]["output"].asInt(), 64);
    // A size of 0 appears as "none" in the text form.
    EXPECT_EQ(channel["reportBytes"]["feature"].asInt(), 0);
    const std::string text = DescriptorReport::Text(command);
    EXPECT_NE(text.find("usage page 0xFF1C (Vendor-defined), usage 0x0092\n  report ids: 4\n"
                        "  report bytes: input 64 output 64 feature none"),
              std::string::npos)
        << text;

    const Json::Value notices = ReadAndDescribe(Write(dir, "notices", NotificationInterfaceDescriptor()), error);
    ASSERT_EQ(notices["collections"].size(), 3u) << error;
    // The notification descriptor's three collections are expected in this order, each with a
    // single report id.
    const struct {
        int page, usage, id;
        const char* name;
    } kExpected[] = {{0x01, 0x02, 1, "Mouse"}, {0x01, 0x06, 2, "Keyboard"}, {0x0C, 0x01, 3, "Consumer Control"}};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        const Json::Value& collection = notices["collections"][i];
        EXPECT_EQ(collection["usagePage"].asInt(), kExpected[i].page) << i;
        EXPECT_EQ(collection["usage"].asInt(), kExpected[i].usage) << i;
        EXPECT_EQ(collection["reportIds"][0].asInt(), kExpected[i].id) << i;
        EXPECT_EQ(collection["name"].asString(), kExpected[i].name) << i;
    }
}

// Descriptors cut at different points are all refused, as are files and nodes that are not
// descriptors. A descriptor one byte over kMaxReportDescriptorSize is refused for its length
// alone, as the message "longer than 4096 bytes" shows. The missing file's error carries the
// system's "No such file" text.
TEST(DescriptorReport, WhatHoldsNoDescriptorIsRefusedWithAReason)
{
    testsupport::TempFolder dir;
    SimProductSpec mouse;
    const Bytes whole = CommandInterfaceDescriptor(mouse);
    const struct {
        const char* what;
        std::string path;
        const char* says;
    } kCases[] = {
        {"an empty file", Write(dir, "empty", {}), "not a report descriptor"},
        {"the first half", Write(dir, "half", Bytes(whole.begin(), whole.begin() + whole.size() / 2)),
         "not a report descriptor"},
        {"all but the last byte", Write(dir, "short", Bytes(whole.begin(), whole.end() - 1)), "not a report descriptor"},
        {"a long item cut short", Write(dir, "cut", {0x06, 0x1C}), "not a report descriptor"},
        {"text", Write(dir, "text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}), "not a report descriptor"},
        {"too long", Write(dir, "long", Bytes(kMaxReportDescriptorSize + 1, 0xC0)), "longer than 4096 bytes"},
        {"a folder", dir.Path(), "neither a hidraw node nor a file"},
        {"a device that is no hidraw node", "/dev/null", "not a hidraw node"},
        {"nothing", dir / "missing", "No such file"},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        std::string error;
        // Every case must give a null result and an error containing the expected fragment.
        EXPECT_TRUE(ReadAndDescribe(entry.path, error).isNull());
        EXPECT_NE(error.find(entry.says), std::string::npos) << error;
    }
}

} // namespace
