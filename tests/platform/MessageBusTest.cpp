/*
 * Covers BusFrame's byte format, MessageBus endpoints held as datagram sockets in one runtime
 * folder, and the SingleInstance lock. A frame is packed, sent to a named endpoint's socket file,
 * and unpacked by Receive, which skips datagrams that do not unpack. SingleInstance and MessageBus
 * refuse the same runtime folders when they are not private to this user, and then write nothing
 * there.
 */
#include "platform/MessageBus.h"
#include "platform/SingleInstance.h"
#include "platform/WorkToolBlock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

using platform::BusFrame;
using platform::MessageBus;
using platform::SingleInstance;
using testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

// Sets every field, including a negative lParam and a data block, so one round trip checks signed,
// unsigned and byte fields together.
BusFrame CopyData(const std::string& bytes)
{
    BusFrame frame;
    frame.message = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";
    frame.wParam = 7;
    frame.lParam = -2;
    frame.hasData = true;
    frame.dataId = 3;
    frame.data = bytes;
    return frame;
}

TEST(BusFrame, PacksAndUnpacksEveryField)
{
    // The data begins with a zero byte, so it must be carried by its length, not read as a C
    // string.
    BusFrame frame = CopyData(std::string("\0\1levels", 8));
    auto back = BusFrame::Unpack(frame.Pack());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->message, frame.message);
    EXPECT_EQ(back->wParam, 7u);
    EXPECT_EQ(back->lParam, -2);
    EXPECT_TRUE(back->hasData);
    EXPECT_EQ(back->dataId, 3u);
    EXPECT_EQ(back->data, frame.data);
}

TEST(BusFrame, RefusesMalformedAndOversizedFrames)
{
    // Each damaged copy changes one thing: byte 0 (magic), byte 4 (version), an appended byte, the
    // length byte at offset 28 raised to 100 so it points past the end, or a cut to 31 bytes or by
    // one byte.
    std::string good = CopyData("abc").Pack();
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badVersion = good;
    badVersion[4] = 9;
    std::string longer = good + "x";
    std::string lengthPastEnd = good;
    lengthPastEnd[28] = 100;
    for (const std::string& bytes : {std::string(), good.substr(0, 31), badMagic, badVersion, longer, lengthPastEnd,
                                     good.substr(0, good.size() - 1)})
        EXPECT_FALSE(BusFrame::Unpack(bytes));
    // kMaxFrameSize bytes of data plus the header is over the limit, so Pack returns empty. A
    // frame with no message name packs to empty too.
    EXPECT_EQ(CopyData(std::string(BusFrame::kMaxFrameSize, 'x')).Pack(), "");
    BusFrame unnamed;
    EXPECT_EQ(unnamed.Pack(), "");
}

TEST(MessageBus, SendReceiveAndBroadcastBetweenEndpoints)
{
    TempFolder dir;
    std::string folder = dir / "run";
    // Three endpoints share one folder, which Listen creates with mode 0700.
    MessageBus program(folder), tool(folder), recorder(folder);
    ASSERT_TRUE(program.Listen("QV742-CORE"));
    ASSERT_TRUE(tool.Listen("qv742-msg"));
    ASSERT_TRUE(recorder.Listen("AudioRecorder"));

    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // With no datagram waiting, Receive returns nothing at once.
    EXPECT_FALSE(program.Receive());
    ASSERT_TRUE(tool.Send("QV742-CORE", CopyData("hello")));
    auto got = program.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data, "hello");
    EXPECT_FALSE(tool.Send("nobody", CopyData("x")));

    BusFrame wake;
    wake.message = "QV742-CORE";
    wake.lParam = 1;
    // Broadcast returns how many other endpoints it reached: 2 here, because the sender is left
    // out.
    EXPECT_EQ(tool.Broadcast(wake), 2);
    EXPECT_EQ(program.Receive()->lParam, 1);
    EXPECT_EQ(recorder.Receive()->message, "QV742-CORE");
    EXPECT_FALSE(tool.Receive()); // not sent to itself
}

TEST(MessageBus, DropsMalformedDatagramsAndKeepsServing)
{
    TempFolder dir;
    MessageBus program(dir.Path());
    ASSERT_TRUE(program.Listen("QV742-CORE"));

    // Sends raw bytes straight to the endpoint's socket file, named <name>.sock in the folder,
    // without Pack.
    int raw = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::string path = dir / "QV742-CORE.sock";
    std::strcpy(address.sun_path, path.c_str());
    const char junk[] = "not a frame at all, but long enough to look like a header";
    ASSERT_GT(sendto(raw, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(raw);

    MessageBus tool(dir.Path());
    ASSERT_TRUE(tool.Send("QV742-CORE", CopyData("after")));
    auto got = program.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data, "after");
}

// Destroying the first holder releases the lock, so the second object can Acquire after its
// refused try.
TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstGoes)
{
    TempFolder dir;
    auto first = std::make_unique<SingleInstance>("QV742-CORE", dir / "run");
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->IsHeld());
    SingleInstance second("QV742-CORE", dir / "run");
    EXPECT_FALSE(second.Acquire());
    first.reset();
    EXPECT_TRUE(second.Acquire());
}

// Under /tmp another local user can make the folder first: a folder that is not this user's
// alone gives no lock (and no bus), so that nothing that writes starts there.
TEST(SingleInstance, ARuntimeFolderNotThisUsersAloneIsRefused)
{
    TempFolder dir;
    fs::create_directories(dir / "ours");
    fs::permissions(dir / "ours", fs::perms::owner_all);
    // The refused folders are: one open to group and others, one the group may read, a symlink to
    // a private folder, and one with another owner. Chown is only possible as root, so the last
    // case is skipped otherwise.
    const struct {
        const char* what;
        std::function<void(const std::string& folder)> make;
    } kCases[] = {
        {"open to group and others", [](const std::string& folder) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::all);
         }},
        {"group may read", [](const std::string& folder) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
         }},
        {"a link to a folder of ours", [&](const std::string& folder) { fs::create_directory_symlink(dir / "ours", folder); }},
        {"another owner", [](const std::string& folder) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        if (std::string(entry.what) == "another owner" && ::geteuid() != 0)
            continue; // only root can give a folder away
        // Each case gets its own folder, numbered by its index in kCases.
        const std::string folder = dir / (std::string("run-") + std::to_string(&entry - kCases));
        entry.make(folder);
        SingleInstance instance("QV742-CORE", folder);
        EXPECT_FALSE(instance.Acquire());
        EXPECT_TRUE(instance.FolderRefused());
        // The refusal comes before any lock file is created.
        EXPECT_FALSE(fs::exists(folder + "/QV742-CORE.lock")) << "nothing is written there";
        MessageBus bus(folder);
        EXPECT_FALSE(bus.Listen("QV742-CORE"));
    }
    // A folder that does not exist yet is created by Acquire with owner-only permissions and is
    // accepted.
    SingleInstance fresh("QV742-CORE", dir / "fresh");
    ASSERT_TRUE(fresh.Acquire()) << "a folder it makes itself is private";
    EXPECT_FALSE(fresh.FolderRefused());
    EXPECT_EQ(fs::status(dir / "fresh").permissions() & fs::perms::all, fs::perms::owner_all);
}

} // namespace

namespace {

TEST(WorkToolBlock, RoundTripsAndRefusesWrongSizesAndCounts)
{
    WorkToolBlock block;
    block.version[0] = 2;
    block.version[3] = 0x102; // one byte each on the wire
    block.families = {{0x320F, 0x22A4, 2}, {0x0C76, 0x1630, 7}};
    const std::string bytes = block.Pack();
    // Pack always gives exactly kSize bytes. Version fields are stored one byte each, so 0x102
    // reads back as 2.
    ASSERT_EQ(bytes.size(), WorkToolBlock::kSize);
    auto back = WorkToolBlock::Unpack(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version[0], 2);
    EXPECT_EQ(back->version[3], 2);
    ASSERT_EQ(back->families.size(), 2u);
    EXPECT_EQ(back->families[1].productId, 0x1630);
    EXPECT_EQ(back->families[1].kind, 7);

    // Overwrites the int32 family count at byte offset 16, in host byte order, and leaves every
    // other byte alone.
    auto withCount = [&](int32_t count) {
        std::string changed = bytes;
        std::memcpy(changed.data() + 16, &count, sizeof count);
        return changed;
    };
    // A cut by one byte, one extra byte, and counts of -1 and 84 are refused, while a count of 83
    // is accepted.
    for (const std::string& wrong : {bytes.substr(0, 1023), bytes + "x", withCount(-1), withCount(84)})
        EXPECT_FALSE(WorkToolBlock::Unpack(wrong));
    EXPECT_TRUE(WorkToolBlock::Unpack(withCount(83)));
}

} // namespace
