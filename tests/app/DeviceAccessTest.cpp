// A served product the user may not open: its tile shows with the no-access state, the page
// says why and what to do for each cause, qv742-ctl lists it as such, and all of it clears by
// itself once access comes.

#include "AppFixture.h"

#include "platform/UdevRules.h"
#include "profile/JsonFile.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test gets its own empty etc and lib rules folders, and UdevRules looks only in those, so a
// case sees just the rule file it copies in; the destructor hands UdevRules an empty list again so
// the folders do not stay in use after the fixture.
class DeviceAccess : public AppTest {
protected:
    DeviceAccess()
    {
        fs::create_directories(rules / "etc");
        fs::create_directories(rules / "lib");
        platform::UdevRules::UseFolders({rules / "etc", rules / "lib"});
    }
    ~DeviceAccess() override { platform::UdevRules::UseFolders({}); }

    // A control that is not found reads as an empty string, so a missing hint or command fails the
    // comparisons instead of dereferencing null.
    std::string Text(const char* name) { return Find(name) ? std::string(Find(name)->GetText()) : std::string(); }

    // Runs the ctl "list" request in process through the window, parses its body and returns the
    // first product whose family is "mouse"; with no such product it returns a null Json::Value,
    // whose fields read as empty strings.
    Json::Value ListedMouse()
    {
        Json::Value body = JsonFile::ParseJson(window->Ctl().Handle({"list"}).body);
        for (const Json::Value& product : body["products"]) {
            if (product["family"].asString() == "mouse")
                return product;
        }
        return {};
    }

    testsupport::TempFolder rules;
};

TEST_F(DeviceAccess, ARefusedMouseShowsItsTileWithTheAdviceForItsCauseAndClearsWhenAccessComes)
{
    // The shipped rule is both the file copied into the lib folder and the path the expected
    // install command must name.
    const std::string shippedRule = std::string(QV742_TEST_SOURCE_DIR) + "/data/udev/70-qv742-core.rules";
    // One row per refusal cause: the deny spec for the simulator, whether the rule file is
    // present, the expected problem id, the text key that must have been resolved rather than
    // shown raw, and the expected start of the command (empty when no command is shown).
    const struct {
        const char* what;
        const char* deny;
        bool ruleInstalled;
        const char* problem;
        const char* textKey;
        std::string command;
    } kCases[] = {
        {"no rule in any rules folder", "mouse", false, "rule-missing", "device_noaccess_rule_missing",
         "sudo install -m 0644 '" + shippedRule + "' /etc/udev/rules.d/"},
        {"the rule came after the node", "mouse", true, "rule-not-applied", "device_noaccess_rule_old",
         "sudo udevadm trigger --subsystem-match=hidraw --action=change"},
        {"the node is the seat's, the session is not", "mouse:seat", true, "not-active-seat", "device_noaccess_seat", ""},
    };
    // Opened once for all cases; each round ends with the mouse unplugged and scanned out, so the
    // next case starts from the empty state.
    Open();
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        // The rule left by an earlier case is removed first; copy_file with default options fails
        // when the target already exists.
        fs::remove(rules / "lib/70-qv742-core.rules");
        if (entry.ruleInstalled)
            fs::copy_file(shippedRule, rules / "lib/70-qv742-core.rules");
        sim->Plug("mouse");
        sim->DenyList(entry.deny);
        ScanOnce();

        ASSERT_TRUE(MouseTile()->IsPresent()) << "the product is there, not \"no device\"";
        EXPECT_FALSE(Visible("No_device_Link"));
        EXPECT_FALSE(Mouse()->IsConnected());
        ASSERT_TRUE(MouseTile()->NoAccess());
        EXPECT_EQ(MouseTile()->NoAccess()->id, entry.problem);
        EXPECT_TRUE(Visible("noaccess_badge"));
        EXPECT_TRUE(Visible("NoAccess_device_Link")) << "the selected page says what happened";
        EXPECT_FALSE(Visible("device_power_switch")) << "no battery to show for it";
        const std::string advice = Text("noaccess_hint");
        // The hint must be non-empty and must not contain its own key, which would mean the key
        // was never turned into text.
        EXPECT_FALSE(advice.empty() || advice.find(entry.textKey) != std::string::npos) << advice;
        EXPECT_EQ(Visible("noaccess_command"), !entry.command.empty());
        // rfind(command, 0) == 0 means the shown command starts with the expected one; an empty
        // expected command always matches, so the seat case checks only that the command is
        // hidden.
        EXPECT_EQ(Text("noaccess_command").rfind(entry.command, 0), 0u) << Text("noaccess_command");

        const Json::Value listed = ListedMouse();
        EXPECT_EQ(listed["access"].asString(), "refused");
        EXPECT_EQ(listed["access_problem"].asString(), entry.problem);
        // The listing and the page must give the same advice text.
        EXPECT_EQ(listed["advice"].asString(), advice) << "the same advice as the page";
        EXPECT_EQ(listed["command"].asString(), Text("noaccess_command"));

        // udev's change event (or the next pass) brings access: the product arrives as usual.
        sim->SetAccess("mouse", SimAccess::Granted);
        ScanOnce();
        EXPECT_FALSE(MouseTile()->NoAccess());
        EXPECT_TRUE(Mouse()->IsConnected());
        EXPECT_TRUE(MouseTile()->IsPresent());
        EXPECT_FALSE(Visible("NoAccess_device_Link"));
        EXPECT_FALSE(Visible("noaccess_badge"));
        EXPECT_TRUE(Visible("device_power_switch"));
        EXPECT_TRUE(TimerArmed(MouseTile(), kTimerPower)) << "its battery is read as at any arrival";
        EXPECT_EQ(ListedMouse()["access"].asString(), "granted");
        sim->Unplug("mouse");
        ScanOnce();
    }
}

// Unplugging a refused product clears the refusal together with its presence, rather than leaving
// the no-access page.
TEST_F(DeviceAccess, ARefusedProductThatIsUnpluggedLeavesTheEmptyState)
{
    Open();
    sim->Plug("mouse");
    sim->DenyList("mouse");
    ScanOnce();
    ASSERT_TRUE(MouseTile()->NoAccess());
    sim->Unplug("mouse");
    ScanOnce();
    EXPECT_FALSE(MouseTile()->NoAccess());
    EXPECT_FALSE(MouseTile()->IsPresent());
    EXPECT_TRUE(Visible("No_device_Link"));
    EXPECT_FALSE(Visible("NoAccess_device_Link"));
}

TEST_F(DeviceAccess, ARuleTheProgramDoesNotCarryIsAdvisedAsThePackage)
{
    // With the data folder pointed at the empty rules folder, the program's data holds no rule
    // file, so the advice for an untagged node names the package install instead of copying a
    // shipped rule.
    testsupport::ScopedEnv noRuleHere("QV742_DATA_DIR", rules.Path());
    const DeviceAccessAdvice advice = DeviceAccessAdvice::For(HidSeatAccess::NotTagged, rules.Path());
    EXPECT_EQ(advice.id, "rule-missing");
    EXPECT_EQ(advice.textKey, "device_noaccess_rule_package");
    EXPECT_EQ(advice.command, "sudo apt install qv742-core");
}

} // namespace
