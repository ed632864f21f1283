// The texts of a desktop shell's focus call, checked before they name an application.

#include "platform/dbus/DesktopFocusReceiver.h"

#include <gtest/gtest.h>

namespace {

using platform::DesktopFocusReceiver;
using platform::FocusedApplication;

// Holds one focus call's four texts, whether ToApplication should accept them, and the pid and
// title expected when it does.
struct Call {
    std::string appId, instance, pid, title;
    bool accepted;
    int expectedPid;
    std::string expectedTitle;
};

TEST(DesktopFocusReceiver, ChecksEveryTextOfTheCall)
{
    const std::string longTitle(1025, 't');
    // An app id of 255 bytes is accepted, but 256 bytes or empty is refused. A newline or 0x7f in
    // any text is refused. The pid must be positive decimal digits, and "1234567890" is too long,
    // while an empty pid gives 0. A title with a tab or of 1025 bytes is cleared, but the call is
    // still accepted.
    const Call calls[] = {
        {"org.kde.dolphin", "dolphin", "4242", "Home", true, 4242, "Home"},
        {"steam_app_570", "", "", "", true, 0, ""},
        {std::string(255, 'a'), "", "1", "", true, 1, ""},
        {std::string(256, 'a'), "", "1", "", false, 0, ""},
        {"", "dolphin", "1", "", false, 0, ""},
        {"game\n", "", "1", "", false, 0, ""},
        {"game", "in\x7fstance", "1", "", false, 0, ""},
        {"game", "", "-1", "", false, 0, ""},
        {"game", "", "0", "", false, 0, ""},
        {"game", "", "12a", "", false, 0, ""},
        {"game", "", "1234567890", "", false, 0, ""},
        {"game", "", "7", "a\tb", true, 7, ""},
        {"game", "", "7", longTitle, true, 7, ""},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.appId.substr(0, 20) + " / " + call.pid);
        FocusedApplication app;
        ASSERT_EQ(DesktopFocusReceiver::ToApplication(call.appId, call.instance, call.pid, call.title, app),
                  call.accepted);
        if (!call.accepted)
            continue;
        EXPECT_EQ(app.appId, call.appId);
        EXPECT_EQ(app.instance, call.instance);
        EXPECT_EQ(app.pid, call.expectedPid);
        EXPECT_EQ(app.title, call.expectedTitle);
    }
}

} // namespace
