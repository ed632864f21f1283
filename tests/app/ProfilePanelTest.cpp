// The profile panel of the mouse page through the main window: the user clicks the panel's
// buttons, answers the questions (a script stands in for the message box; the file dialogs are
// the headless host's), and the list file, the profile files and the combo follow.

#include "AppFixture.h"

#include "app/ProfileCommands.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "profile/ProfileListFile.h"
#include "support/FolderSnapshot.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/headless/SyntheticInput.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/LanguageText.h"
#include "ui/MsgWnd.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Answers every question with answer and writes down what was asked and shown.
class ScriptedDialogs : public WindowProfileDialogs {
public:
    using WindowProfileDialogs::WindowProfileDialogs;
    // Records the question key and returns the scripted answer, which is true unless a test sets
    // it false.
    bool Confirm(const std::string& key) override
    {
        questions.push_back(key);
        return answer;
    }
    // Records the notice text and ignores the flag.
    void Notice(const std::string& text, bool) override { notices.push_back(text); }

    bool answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> notices;
};

// Opens the window with the mouse plugged, then hands the window a ScriptedDialogs. The window
// owns it after the move, and dialogs keeps a plain pointer for the tests.
class ProfilePanel : public AppTest {
protected:
    ProfilePanel()
    {
        Open();
        sim->Plug("mouse");
        ScanOnce();
        auto scripted = std::make_unique<ScriptedDialogs>(window->GetPaintManager(), dpi);
        dialogs = scripted.get();
        window->Profiles().SetDialogs(std::move(scripted));
    }

    CDeviceProfileUI* Panel() { return ProfileCommands::PanelOf(Mouse()); }
    CControlUI* InPanel(const char* name) { return window->GetPaintManager().FindSubControlByName(Panel(), name); }
    CComboUI* Combo() { return static_cast<CComboUI*>(InPanel("device_profile_combo")->GetInterface("Combo")); }
    std::string Folder() { return Mouse()->DeviceFolder(); }
    ProfileListFile List()
    {
        ProfileListFile list;
        list.Read(Folder() + "/ProfileList.ini");
        return list;
    }
    std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (const ProfileListEntry& entry : List().entries)
            names.push_back(entry.name);
        return names;
    }
    // A profile file is the list entry's id plus ".Json" in the mouse's folder. at() throws on an
    // index past the list.
    std::string ProfileFile(int index) { return Folder() + "/" + List().entries.at(static_cast<size_t>(index)).id + ".Json"; }

    // Opens the panel's menu when needed and clicks the named button as the user would.
    void Click(const char* name)
    {
        // The spread button toggles the menu, so it is clicked only while the menu is folded.
        if (!Panel()->IsMenuVisible())
            synthetic::Click(InPanel("profile_fun_spread_btn"));
        host.RunPending();
        // A failed ASSERT here only returns from Click. The named button must be visible in the
        // open menu.
        ASSERT_TRUE(InPanel(name)->IsVisible()) << name;
        synthetic::Click(InPanel(name));
        host.RunPending();
    }

    int dpi = 96;
    ScriptedDialogs* dialogs = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ProfilePanel, AfterStartTheComboListsTheDefaultProfileAndTheMenuIsFolded)
{
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->ProfileNames(), Strings{"Profile1"});
    EXPECT_EQ(Panel()->CurrentIndex(), 0);
    EXPECT_EQ(Panel()->NameEditText(), "Profile1");
    EXPECT_TRUE(fs::exists(ProfileFile(0)));
    EXPECT_EQ(Panel()->CurrentProfilePath(), ProfileFile(0));
    EXPECT_FALSE(Panel()->IsMenuVisible());

    // Each click on the spread button flips the menu.
    synthetic::Click(InPanel("profile_fun_spread_btn"));
    EXPECT_TRUE(Panel()->IsMenuVisible());
    synthetic::Click(InPanel("profile_fun_spread_btn"));
    EXPECT_FALSE(Panel()->IsMenuVisible());
}

// Without a script the questions come in the program's message box, which waits for the user.
using ProfilePanelMessageBox = AppTest;

TEST_F(ProfilePanelMessageBox, AddWaitsForTheBoxAndFollowsItsAnswer)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    CDeviceProfileUI* panel = ProfileCommands::PanelOf(Mouse());
    CPaintManagerUI& pm = window->GetPaintManager();
    for (const char* answer : {"cancel_btn", "confirm_btn"}) {
        int boxes = 0;
        // While the box runs its loop, this timer answers it as the user would.
        CMessageQueue::Instance().SetTimer(&boxes, 1, 20, [&boxes, answer] {
            for (CPaintManagerUI* manager : CPaintManagerUI::GetPaintManagers()) {
                if (manager->GetName() != "MsgWnd")
                    continue;
                CMessageQueue::Instance().KillTimer(&boxes, 1);
                ++boxes;
                synthetic::Click(manager->FindControl(answer));
                return;
            }
        });
        synthetic::Click(pm.FindSubControlByName(panel, "profile_fun_spread_btn"));
        host.RunPending();
        synthetic::Click(pm.FindSubControlByName(panel, "device_add_btn"));
        host.RunPending();
        EXPECT_EQ(boxes, 1) << answer;
        // Folds the menu again so the next round's first click opens it.
        synthetic::Click(pm.FindSubControlByName(panel, "profile_fun_spread_btn"));
    }
    // The one confirmed add names the new profile "profile2", in lower case.
    EXPECT_EQ(panel->ProfileNames(), (Strings{"Profile1", "profile2"})) << "cancelled once, confirmed once";
}

TEST_F(ProfilePanel, AddAndCopyAskFirstAndKeepTheSelection)
{
    // With every question declined, neither add nor copy changes the list.
    dialogs->answer = false;
    Click("device_add_btn");
    Click("device_copy_btn");
    EXPECT_EQ(ListNames(), Strings{"Profile1"}) << "declined: nothing changes";

    dialogs->answer = true;
    Click("device_add_btn");
    Click("device_copy_btn");
    // Add asks message_text_28 and copy asks message_text_27, once per click, in click order.
    EXPECT_EQ(dialogs->questions, (Strings{"message_text_28", "message_text_27", "message_text_28", "message_text_27"}));
    // The copy takes the selected profile's name plus " copy".
    EXPECT_EQ(ListNames(), (Strings{"Profile1", "profile2", "Profile1 copy"}));
    EXPECT_EQ(Panel()->ProfileNames(), ListNames());
    // New profiles are appended without moving the selection from item 0.
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    EXPECT_TRUE(fs::exists(ProfileFile(1)) && fs::exists(ProfileFile(2)));
    EXPECT_TRUE(dialogs->notices.empty());
}

TEST_F(ProfilePanel, AnAddedProfileLeavesFileComboAndMouseOnTheSelectedOne)
{
    Click("device_add_btn");
    ASSERT_EQ(ListNames(), (Strings{"Profile1", "profile2"}));
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    // The list file's select index stays with the profile the page shows.
    EXPECT_EQ(List().select, 0) << "the next start selects what the page shows";
    auto& mouse = *static_cast<COrlithMouseDevice*>(Mouse()->GetInterface("OrlithMouseDevice"));
    EXPECT_EQ(mouse.Profile().GetProfilePath(), ProfileFile(0));
}

TEST_F(ProfilePanel, TheMouseAndKeyboardPagesCarryTheDefaultsAndDesktopSettingsButtons)
{
    CPaintManagerUI& pm = window->GetPaintManager();
    ASSERT_FALSE(window->Devices().Keyboards().empty());
    COrlithUSBDevice* keyboard = window->Devices().Keyboards().front();
    // Each page carries the defaults button and its own desktop settings button: windowdeviceset_1
    // on the mouse page, windowdeviceset_0 on the keyboard's.
    for (const auto& [page, names] : {std::pair{Mouse(), Strings{"default_btn", "windowdeviceset_1"}},
                                      std::pair{keyboard, Strings{"default_btn", "windowdeviceset_0"}}}) {
        for (const std::string& name : names)
            EXPECT_NE(pm.FindSubControlByName(page, name.c_str()), nullptr) << name;
    }
    dialogs->answer = false;
    // The defaults button asks the same question as the panel's reset, and declining stops there.
    pm.SendNotify(pm.FindSubControlByName(Mouse(), "default_btn"), "click");
    host.RunPending();
    EXPECT_EQ(dialogs->questions, Strings{"message_text_22"}) << "the profile's reset asks first";
}

TEST_F(ProfilePanel, RenameTakesTheEditsTextOrShowsWhyNot)
{
    struct Case {
        const char* name;
        const char* notice; // "" when renamed
        const char* after;  // the first profile's name afterwards
    };
    Click("device_add_btn"); // "profile2" to collide with
    // "a b" and "   " contain spaces and get message_text_35, and the 17-letter name gets
    // message_text_34. "PROFILE2" collides with "profile2" despite the case and gets
    // message_text_5. "WORK" is accepted though it differs from "Work" only in case, and an empty
    // edit leaves "WORK" with no notice.
    for (Case c : {Case{"a b", "message_text_35", "Profile1"}, Case{"ThisNameIsTooLong", "message_text_34", "Profile1"},
                   Case{"PROFILE2", "message_text_5", "Profile1"}, Case{"   ", "message_text_35", "Profile1"},
                   Case{"Work", "", "Work"}, Case{"WORK", "", "WORK"}, Case{"", "", "WORK"}}) {
        SCOPED_TRACE(c.name);
        dialogs->notices.clear();
        Panel()->SetNameEditText(c.name);
        Click("device_profile_edit_save_btn");
        EXPECT_EQ(dialogs->notices, *c.notice ? Strings{c.notice} : Strings{});
        EXPECT_EQ(ListNames()[0], c.after);
        EXPECT_EQ(Panel()->ProfileNames()[0], c.after);
    }
}

TEST_F(ProfilePanel, DeleteRemovesTheFileAndAppliesTheProfileBeforeIt)
{
    Click("device_add_btn");
    Click("device_add_btn");
    // Choosing item 2 and waiting the 400 ms apply delay makes it the list file's selected
    // profile.
    Combo()->SelectItem(2);
    host.Advance(400);
    ASSERT_EQ(List().select, 2);
    std::string deleted = ProfileFile(2);

    // Deleting asks message_text_30, removes the file and its list entry, and moves to the profile
    // before it, at index 1.
    Click("device_sub_btn");
    EXPECT_EQ(dialogs->questions.back(), "message_text_30");
    EXPECT_EQ(ListNames(), (Strings{"Profile1", "profile2"}));
    EXPECT_FALSE(fs::exists(deleted));
    EXPECT_EQ(Combo()->GetCurSel(), 1);
    EXPECT_EQ(Panel()->NameEditText(), "profile2");
    EXPECT_TRUE(CMessageQueue::Instance().HasTimer(window->GetHWND(), CMainWnd::kTimerApplyProfile))
        << "the profile that took its place is applied like a chosen one";

    // The first of these deletes removes profile2; the second finds only Profile1 and keeps it.
    Click("device_sub_btn");
    Click("device_sub_btn");
    EXPECT_EQ(ListNames(), Strings{"Profile1"}) << "the last profile stays";
}

TEST_F(ProfilePanel, ExportWritesTheSelectedProfileAndImportAddsItUnderTheFilesName)
{
    const std::string exported = dir / "Game.json";
    // The host's file dialog returns this path without asking.
    host.SetFileDialogAnswer(exported);
    Click("device_export_btn");
    EXPECT_TRUE(host.LastFileDialog().save);
    EXPECT_EQ(host.LastFileDialog().filterDescription, "Profile Files(*.json)");
    EXPECT_EQ(host.LastFileDialog().filterPattern, "*.json;");
    ASSERT_TRUE(fs::exists(exported));

    Click("device_import_btn");
    // Importing the same file twice names the profiles after the file: Game, then Game(1) because
    // Game is taken.
    Click("device_import_btn");
    EXPECT_FALSE(host.LastFileDialog().save);
    EXPECT_EQ(ListNames(), (Strings{"Profile1", "Game", "Game(1)"}));
    EXPECT_EQ(Panel()->ProfileNames(), ListNames());
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    EXPECT_TRUE(dialogs->notices.empty());

    // An empty answer acts as a cancelled dialog.
    host.SetFileDialogAnswer("");
    Click("device_import_btn");
    EXPECT_EQ(ListNames().size(), 3u) << "a cancelled dialog changes nothing";
}

TEST_F(ProfilePanel, ARefusedImportChangesNothingAndSaysWhy)
{
    const std::string notAProfile = dir / "notes.json";
    // Device is a number rather than a list of devices, so the import is refused.
    testsupport::WriteFileBytes(notAProfile, R"({"profilename": "x", "Device": 3})");
    // The folder snapshot before and after shows that the refused import wrote nothing there.
    auto before = testsupport::FolderSnapshot(Folder());
    host.SetFileDialogAnswer(notAProfile);
    Click("device_import_btn");
    EXPECT_EQ(dialogs->notices, Strings{"message_text_37"});
    EXPECT_EQ(testsupport::FolderSnapshot(Folder()), before);
    EXPECT_EQ(Panel()->ProfileNames(), Strings{"Profile1"});
}

TEST_F(ProfilePanel, ResetOverwritesTheProfileWithTheDefaultsKeepingItsName)
{
    Panel()->SetNameEditText("Work");
    Click("device_profile_edit_save_btn");
    const std::string file = ProfileFile(0);
    // This text is 59 bytes long, so the size check below shows whether the declined reset left it
    // untouched.
    testsupport::WriteFileBytes(file, R"({"profilename": "Work", "profileUUID": "1", "Device": [{}]})");

    dialogs->answer = false;
    Click("device_reset_btn");
    EXPECT_EQ(testsupport::ReadFileBytes(file).size(), 59u) << "declined: the file stays";

    dialogs->answer = true;
    Click("device_reset_btn");
    EXPECT_EQ(dialogs->questions, (Strings{"message_text_22", "message_text_22"}));
    JsonFile json;
    Json::Value reset = json.ReadJsonDocument(file);
    // The reset keeps the name and takes the list entry's id as UUID, replacing the "1" written
    // above. Device is taken whole from the default mouse profile.
    Json::Value defaults = json.ReadJsonDocument(ProfileLibrary::DefaultProfilePathFor("mouse"));
    EXPECT_EQ(reset["profilename"].asString(), "Work");
    EXPECT_EQ(reset["profileUUID"].asString(), List().entries[0].id);
    EXPECT_EQ(reset["Device"], defaults["Device"]);
}

TEST_F(ProfilePanel, AChoiceAppliesAfter400MsAndOnlyTheLastOfQuickChoices)
{
    Click("device_add_btn");
    Click("device_add_btn");
    const std::vector<ProfileListEntry> entries = List().entries;
    ASSERT_EQ(Panel()->CurrentProfileId(), entries[0].id);

    // Item 1 is chosen at 0 ms and item 2 at 300 ms. At 450 ms nothing is applied, because the
    // second choice restarted the 400 ms wait.
    Combo()->SelectItem(1);
    host.RunPending();
    host.Advance(300);
    Combo()->SelectItem(2);
    host.RunPending();
    host.Advance(150);
    EXPECT_EQ(Panel()->CurrentProfileId(), entries[0].id)
        << "each choice restarts the wait: nothing applied 450 ms after the first";

    // At 700 ms, 400 ms after the second choice, item 2 is applied, the list's select becomes 2
    // and the timer is gone.
    host.Advance(250);
    EXPECT_EQ(Panel()->CurrentProfileId(), entries[2].id);
    EXPECT_EQ(List().select, 2);
    EXPECT_FALSE(CMessageQueue::Instance().HasTimer(window->GetHWND(), CMainWnd::kTimerApplyProfile));
}

TEST_F(ProfilePanel, TheMousePadPageShowsOnlyTheTabsAPadHas)
{
    sim->Plug("pad");
    ScanOnce();
    COrlithUSBDevice* pad = nullptr;
    // Keeps the last device whose Kind() is 3.
    for (COrlithUSBDevice* device : window->Devices().AllDevices())
        pad = device->Kind() == 3 ? device : pad;
    ASSERT_NE(pad, nullptr);
    // Shows the pad's tile, then the mouse's, to check that each page keeps its own tabs.
    window->Devices().ShowTile(pad->TileIndex(), true, true);
    CPaintManagerUI& pm = window->GetPaintManager();
    EXPECT_TRUE(pm.FindSubControlByName(pad, "deng_Op_tab")->IsVisible());
    EXPECT_FALSE(pm.FindSubControlByName(pad, "system_Op_tab")->IsVisible());
    window->Devices().ShowTile(Mouse()->TileIndex(), true, true);
    EXPECT_TRUE(pm.FindSubControlByName(Mouse(), "system_Op_tab")->IsVisible()) << "the mouse page keeps its own";
    // The pad has its own profile list, starting with Profile1.
    EXPECT_EQ(ProfileCommands::PanelOf(pad)->ProfileNames(), Strings{"Profile1"});
}

// UploadNoticeKey maps an upload result to a message key and fills number for the message. 0 and
// -2 give no key and 0, and -1 gives a key with 0. With memoryAlways set, 300 moves from
// message_text_26 to message_text_16. With 0 units, 4 also gives message_text_16.
TEST(ProfileUploadNotice, ResultsAboveTheMacroMemoryCountBytesOverOthersSteps)
{
    struct Case {
        int result, units;
        bool memoryAlways;
        const char* key;
        long number;
    };
    for (Case c : {Case{0, 16, false, "", 0}, Case{-1, 16, false, "message_text_7", 0},
                   Case{-2, 16, false, "", 0}, Case{8200, 16, false, "message_text_16", 1539},
                   Case{512, 16, false, "message_text_26", 262}, Case{300, 16, false, "message_text_26", 50},
                   Case{300, 16, true, "message_text_16", 1}, Case{4, 0, false, "message_text_16", 2}}) {
        long number = 0;
        EXPECT_EQ(ProfileCommands::UploadNoticeKey(c.result, c.units, c.memoryAlways, number), c.key) << c.result;
        EXPECT_EQ(number, c.number) << c.result;
    }
}

} // namespace

TEST_F(ProfilePanel, TheMenuLinksTypedOrChosenApplicationsAndShowsTheLinks)
{
    // The line under the menu lists the profile's linked applications or says why there are none.
    auto line = [&] { return std::string(InPanel("device_app_links_text")->GetText()); };
    Click("device_app_link_btn");
    // Linking with nothing typed or chosen is refused with a notice.
    EXPECT_EQ(dialogs->notices, Strings {"profile_app_invalid"}) << "nothing typed or chosen";
    EXPECT_EQ(line(), LanguageText::Resolve(&window->GetPaintManager(), "profile_app_no_watcher"))
        << "without a focus watcher the line says so";

    // Running applications and focus following are supplied as functions, so the test decides what
    // the menu lists.
    window->Profiles().runningApplications = [] {
        return std::vector<ListedApplication> {{"org.example.Game", "Game", "/usr/share/icons/game.png", "game-bin"}};
    };
    window->Profiles().followingFocus = [] { return true; };
    // Folding and reopening the menu refills the application combo from runningApplications.
    synthetic::Click(InPanel("profile_fun_spread_btn"));
    synthetic::Click(InPanel("profile_fun_spread_btn"));
    host.RunPending();
    auto* apps = static_cast<CComboUI*>(InPanel("device_app_combo")->GetInterface("Combo"));
    ASSERT_EQ(apps->GetCount(), 1);
    // Each row shows the name and id, carries the icon path, and shows the executable as its
    // tooltip.
    EXPECT_EQ(std::string(apps->GetItemAt(0)->GetText()), "Game (org.example.Game)");
    auto* row = static_cast<CListLabelElementUI*>(apps->GetItemAt(0)->GetInterface("ListLabelElement"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetIcon(), "/usr/share/icons/game.png");
    EXPECT_EQ(std::string(row->GetToolTip()), "game-bin");
    // The chosen row and the typed id each link one application. The default button then marks the
    // profile as default.
    apps->SelectItem(0, false, false);
    Click("device_app_link_btn");
    InPanel("device_app_edit")->SetText("mpv");
    Click("device_app_link_btn");
    Click("device_app_default_btn");
    EXPECT_EQ(List().Applications(0), (Strings {"org.example.Game", "mpv"}));
    EXPECT_TRUE(List().IsDefault(0));
    EXPECT_NE(line().find("org.example.Game, mpv"), std::string::npos) << line();
    EXPECT_NE(std::string(Combo()->GetItemAt(0)->GetToolTip()).find("mpv"), std::string::npos)
        << "the profile's row names its applications";

    apps->SelectItem(-1, false, false);
    Click("device_app_unlink_btn");
    // A second click on the default button clears the mark again.
    Click("device_app_default_btn");
    EXPECT_TRUE(List().Applications(0).empty()) << "with nothing chosen every link of the profile goes";
    EXPECT_FALSE(List().IsDefault(0));
    EXPECT_EQ(line(), LanguageText::Resolve(&window->GetPaintManager(), "profile_app_none"));
}
