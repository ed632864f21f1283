// The macro panel of the mouse page through the main window: recording places the hook's capture
// messages into the rows by capture and timing mode, the editor's own operations keep their
// limits, and deleting a macro reaches the buttons that used it.

#include "AppFixture.h"

#include "app/KeyPanelCommands.h"
#include "app/MacroPanelCommands.h"
#include "app/ProfileCommands.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "macro/MacroFile.h"
#include "panels/CKeySetControlUI.h"
#include "panels/CMacroControlUI.h"
#include "profile/CMouseProfiledata.h"
#include "profile/JsonFieldReader.h"
#include "profile/JsonFile.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/headless/SyntheticInput.h"
#include "ui/CDeviceProfileUI.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Key messages arrive as wParam with a record holding the scan code; in the rows, kScanA, kScanB
// and kScanC show as buttons 4, 5 and 6.
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kScanA = 0x1E;
constexpr uint32_t kScanB = 0x30;
constexpr uint32_t kScanC = 0x2E;

// Replaces the profile dialogs. Every confirmation key is logged in questions and answered yes
// unless it equals refuse; a test sets refuse to decline one question and clears it to accept
// again. Notices are only logged.
class ScriptedDialogs : public WindowProfileDialogs {
public:
    using WindowProfileDialogs::WindowProfileDialogs;
    bool Confirm(const std::string& key) override
    {
        questions.push_back(key);
        return key != refuse;
    }
    void Notice(const std::string& text, bool) override { notices.push_back(text); }
    std::string refuse;
    std::vector<std::string> questions;
    std::vector<std::string> notices;
};

// Each test starts with the wired mouse connected, the macro tab shown and one new macro selected,
// so MacroCount starts at 1.
class MacroPanel : public AppTest {
protected:
    MacroPanel()
    {
        Open();
        sim->Plug("mouse");
        ScanOnce();
        // The channel's sleep becomes a no-op so requests do not pause. Advance(600) then lets the
        // connect work finish before the dialogs are swapped.
        Device().Channel().SetSleepFunction([](int) {});
        host.Advance(600);
        auto scripted = std::make_unique<ScriptedDialogs>(window->GetPaintManager(), dpi);
        dialogs = scripted.get();
        window->Profiles().SetDialogs(std::move(scripted));
        // No real hook is installed. Each call is logged as +mode when switched on and -mode when
        // off, so {4, -4} reads as append mode started and then stopped.
        window->MacroPanel().SetCaptureSwitch([this](int mode, bool on) {
            hookCalls.push_back(on ? mode : -mode);
            return 1;
        });
        // The tab is selected and pending work is run before the add button is clicked, so the
        // panel is shown when the macro is added.
        static_cast<COptionUI*>(Find("macro_Op_tab")->GetInterface("Option"))->Selected(true);
        host.RunPending();
        Click("macro_btn_name_add");
    }

    COrlithMouseDevice& Device() { return *static_cast<COrlithMouseDevice*>(Mouse()->GetInterface("OrlithMouseDevice")); }
    CMacroControlUI& Panel() { return *MacroPanelCommands::PanelOf(Mouse()); }
    // Sends the notification a user's click produces, then runs pending work, so any posted
    // follow-up has happened by the time it returns.
    void Click(const char* name)
    {
        window->GetPaintManager().SendNotify(Find(name), "click");
        host.RunPending();
    }
    void Menu(const char* item) { window->MacroPanel().OnMenuCommand(item, Mouse()); }
    // Delivers one captured key as the hook would: the panel's capture message for the mode, the
    // key message as wParam and a pointer to the record as lParam. SendMessage returns after the
    // handler ran, so the stack record outlives its use.
    void Key(uint32_t message, uint32_t scanCode, UINT capture)
    {
        KeyCaptureRecord record{0, scanCode, 0, 0, 0};
        ::SendMessage(window->GetHWND(), capture, message, reinterpret_cast<LPARAM>(&record));
        host.RunPending();
    }
    void Press(uint32_t scanCode) { Key(kKeyDown, scanCode, Ids().keyAppend); }
    void Release(uint32_t scanCode) { Key(kKeyUp, scanCode, Ids().keyAppend); }
    // Mouse counterpart of Key. The position goes into the record, and an extra-button number goes
    // into the high 16 bits; with xButton 2, the forward message becomes button 16 in the row.
    void MouseMessage(uint32_t message, POINT at, UINT capture, int xButton = 0)
    {
        MouseCaptureRecord record{};
        record.x = at.x;
        record.y = at.y;
        record.buttonData = static_cast<uint32_t>(xButton) << 16;
        ::SendMessage(window->GetHWND(), capture, message, reinterpret_cast<LPARAM>(&record));
        host.RunPending();
    }
    // Message ids the panel listens on, one for each capture mode and input kind, such as
    // keyAppend or mouseAfter.
    const CaptureMessages& Ids() { return window->MacroPanel().Messages(); }

    // Each row as "<Type>:<Button>:<d|u>:<delay>", bare rows as "-".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < Panel().RowCount(); ++i) {
            // EventAt gives nothing for a bare row, which is how steps past the limit show up.
            std::optional<MacroEvent> event = Panel().EventAt(i);
            rows.push_back(event ? std::to_string(static_cast<int>(event->type)) + ":" + std::to_string(event->button) + ":" +
                                       (event->down ? "d" : "u") + ":" + std::to_string(event->delay)
                                 : "-");
        }
        return rows;
    }
    // Reads the selected macro back through a fresh library pointed at the device folder, so it
    // shows what reached disk rather than the panel's rows.
    std::vector<MacroEvent> SavedEvents()
    {
        JsonFieldReader fields;
        MacroLibrary library;
        library.SetFolder(Device().DeviceFolder());
        library.LoadMacroList();
        return library.LoadMacro(Panel().SelectedMacroIndex());
    }
    // FillRows(5) gives five rows of delay 0 whose messages alternate from row 0; this is a quick
    // way to reach counts such as the limit of 60.
    void FillRows(int count)
    {
        for (int i = 0; i < count; ++i)
            Panel().InsertMouseStep(i % 2 ? 0x0202 : 0x0201, 0);
    }

    int dpi = 96;
    ScriptedDialogs* dialogs = nullptr;
    std::vector<int> hookCalls;
};

// Timeline: A goes down at 100, repeats at 140, B goes down at 150 and A goes up at 180. The
// repeat adds no row, so A's delay runs to B: 150 - 100 = 50. B gets 180 - 150 = 30, and the last
// row has no next step, so it gets 0. The 100 ms before the first key is not kept.
TEST_F(MacroPanel, AppendRecordsEachStepWithTheTimeToTheNext)
{
    ASSERT_EQ(Panel().MacroCount(), 1);
    Click("macro_btn_starredio");
    EXPECT_EQ(hookCalls, std::vector<int>{4}) << "the hook starts in append mode";
    EXPECT_FALSE(Find("macro_btn_starredio")->IsVisible());
    EXPECT_FALSE(Find("device_select_layout")->IsEnabled()) << "the device selector is locked";
    host.Advance(100);
    Press(kScanA);
    host.Advance(40);
    Press(kScanA); // auto-repeat of the held key
    host.Advance(10);
    Press(kScanB);
    host.Advance(30);
    Release(kScanA);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10:4:d:50", "10:5:d:30", "10:4:u:0"}));
    // After each appended step, the newest row is selected.
    EXPECT_EQ(Panel().SelectedRow(), 2);
    Click("macro_btn_stopredio");
    EXPECT_EQ(hookCalls, (std::vector<int>{4, -4}));
    EXPECT_TRUE(Find("macro_btn_starredio")->IsVisible());
    EXPECT_TRUE(Find("device_select_layout")->IsEnabled());
    const std::vector<MacroEvent> saved = SavedEvents();
    ASSERT_EQ(saved.size(), 3u) << "stopping saves the macro";
    EXPECT_EQ(saved[0].delay, 50);
    EXPECT_EQ(saved[2].delay, 0);
}

// A key is already captured when the product leaves. Its departure ends the recording instead of
// the stop button, and the captured step is never written.
TEST_F(MacroPanel, UnpluggingDuringARecordingEndsItAndUnlocksTheDeviceList)
{
    Click("macro_btn_starredio");
    ASSERT_FALSE(Find("device_select_layout")->IsEnabled());
    Press(kScanA);
    sim->Unplug("mouse");
    ScanOnce();
    EXPECT_EQ(hookCalls, (std::vector<int>{4, -4})) << "the hook is removed";
    EXPECT_FALSE(Panel().IsRecording());
    EXPECT_TRUE(Find("device_select_layout")->IsEnabled());
    EXPECT_TRUE(SavedEvents().empty()) << "nothing is saved for a product that left";
}

TEST_F(MacroPanel, InsertModesPlaceStepsAroundTheSelectedRow)
{
    // The first recording leaves A down and A up, both with delay 0, since no time passed between
    // them.
    Click("macro_btn_starredio");
    Press(kScanA);
    Release(kScanA);
    Click("macro_btn_stopredio");

    // Before row 0: the new step becomes row 0 and the old row 0 stays selected.
    Panel().SelectRow(0);
    // Insert-before with times ignored switches the hook to mode 8. B and then C go in front of
    // the kept selection, so C lands between B and the old row 0, which ends at index 2.
    Menu("redio_previous_ignore_time");
    EXPECT_EQ(hookCalls.back(), 8);
    Key(kKeyDown, kScanB, Ids().keyBefore);
    Key(kKeyDown, kScanC, Ids().keyBefore);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10:5:d:0", "10:6:d:0", "10:4:d:0", "10:4:u:0"}));
    EXPECT_EQ(Panel().SelectedRow(), 2);
    Click("macro_btn_stopredio");

    // After row 1 with the fixed time: the new row is selected, the row before gets the delay.
    static_cast<COptionUI*>(Find("macro_check_time")->GetInterface("Option"))->Selected(true, false);
    Find("macro_fixed_time_edit")->SetText("25");
    Panel().SelectRow(1);
    Menu("redio_later_record_time");
    // Mode 16 captures after the selection. With the fixed time of 25, both the new row and the
    // row it follows carry 25.
    EXPECT_EQ(hookCalls.back(), 16);
    MouseMessage(0x020B, {5000, 5000}, Ids().mouseAfter, 2); // forward button
    EXPECT_EQ(Rows()[2], "1:16:d:25");
    EXPECT_EQ(Rows()[1], "10:6:d:25");
    EXPECT_EQ(Panel().SelectedRow(), 2);
    Click("macro_btn_stopredio");

    // Replace: only the key of the selected row changes.
    Panel().SelectRow(3);
    Menu("macro_action_edit");
    // Replace is mode 32. The rows are now B, C, the forward step, A down and A up, and only row
    // 3's key changes while its down flag and delay 0 stay.
    EXPECT_EQ(hookCalls.back(), 32);
    Key(kKeyDown, 0x1D, Ids().keyReplace); // left Ctrl
    EXPECT_EQ(Rows()[3], "9:1:d:0");
    EXPECT_EQ(Panel().RowCount(), 5);
    Click("macro_btn_stopredio");
    EXPECT_EQ(SavedEvents().size(), 5u);
}

TEST_F(MacroPanel, ClicksOnTheStopButtonAreNotRecordedButOtherButtonsAre)
{
    Click("macro_btn_starredio");
    const RECT& stop = Find("macro_btn_stopredio")->GetPos();
    const RECT frame = window->GetWindowRect();
    // Puts the click in screen terms by adding the window's top-left corner to the centre of the
    // stop button's rectangle, as the hook reports positions.
    const POINT onStop{frame.left + (stop.left + stop.right) / 2, frame.top + (stop.top + stop.bottom) / 2};
    // The 0x0201 message on the stop button adds no row. The 0x0204 and 0x0205 messages on the
    // same spot are kept as button 2 down and up.
    MouseMessage(0x0201, onStop, Ids().mouseAppend);
    MouseMessage(0x0204, onStop, Ids().mouseAppend);
    MouseMessage(0x0205, onStop, Ids().mouseAppend);
    MouseMessage(0x0205, onStop, Ids().mouseAppend); // the same message again adds nothing
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:2:d:0", "1:2:u:0"}));
}

TEST_F(MacroPanel, SixtyRowsAreTheLimitAndSavingDropsTheBareRows)
{
    // Sixty filled rows plus a captured key and an inserted step make 62. Both extra steps stay as
    // bare rows while recording, and stopping drops them, shows the limit notice once and saves
    // 60.
    FillRows(60);
    Click("macro_btn_starredio");
    Press(kScanA);
    Panel().InsertMouseStep(0x0201, 0);
    ASSERT_EQ(Panel().RowCount(), 62);
    EXPECT_EQ(Rows().back(), "-") << "a step past the limit is a bare row";
    Click("macro_btn_stopredio");
    EXPECT_EQ(Panel().RowCount(), 60);
    EXPECT_EQ(SavedEvents().size(), 60u);
    EXPECT_EQ(dialogs->notices, std::vector<std::string>{"message_text_26_1"});
}

// A macro file with more steps than the editor saves: the user is asked before any step is left
// out, and the whole file is kept beside itself before the first 60 replace it.
TEST_F(MacroPanel, AMacroLongerThanTheEditorSavesIsNeverCutSilently)
{
    std::vector<MacroEvent> steps;
    for (int i = 0; i < 70; ++i)
        steps.push_back({MacroEventType::Key, static_cast<uint8_t>(4 + i / 2), i % 2 == 0, 10});
    const std::string file = dir / "Long.mac";
    testsupport::WriteFileBytes(file, JsonFile::StyledText(MacroFile::Document("Long", "", steps)));
    std::string name;
    // Importing keeps all 70 rows in the editor. The limit only applies when the editor next
    // saves.
    ASSERT_EQ(Panel().ImportMacro(file, name), kMacroDone);
    ASSERT_EQ(Panel().RowCount(), 70) << "every step is shown";
    // Path of the stored macro file, whose name is the prefix its .damaged- copies share.
    const std::string stored = [&] {
        MacroLibrary library;
        library.SetFolder(Device().DeviceFolder());
        library.LoadMacroList();
        return library.MacroFilePath(Panel().SelectedMacroIndex());
    }();
    const std::string before = testsupport::ReadFileBytes(stored);
    // Counts entries in the device folder whose names start with the stored file name followed by
    // .damaged-; rfind(prefix, 0) == 0 is a starts-with test.
    auto copies = [&] {
        int count = 0;
        for (const auto& item : std::filesystem::directory_iterator(Device().DeviceFolder()))
            count += item.path().filename().string().rfind(std::filesystem::path(stored).filename().string() + ".damaged-", 0) == 0;
        return count;
    };

    // Inserting a click would save. Declining message_text_52 must leave the file byte for byte
    // and make no copy.
    dialogs->refuse = "message_text_52";
    Panel().SelectRow(0);
    Menu("left_click");
    EXPECT_EQ(dialogs->questions.back(), "message_text_52");
    EXPECT_EQ(testsupport::ReadFileBytes(stored), before) << "declined: nothing is written";
    EXPECT_EQ(copies(), 0);

    // After the question is accepted, the copy holds the full 70-step file, the first 60 steps
    // replace it, and the limit notice follows.
    dialogs->refuse.clear();
    Menu("left_click");
    EXPECT_EQ(SavedEvents().size(), 60u);
    EXPECT_EQ(Panel().RowCount(), 60);
    ASSERT_EQ(copies(), 1);
    for (const auto& item : std::filesystem::directory_iterator(Device().DeviceFolder())) {
        if (item.path().filename().string().rfind(std::filesystem::path(stored).filename().string() + ".damaged-", 0) == 0)
            EXPECT_EQ(testsupport::ReadFileBytes(item.path()), before) << "the whole macro is kept";
    }
    EXPECT_EQ(dialogs->notices.back(), "message_text_26_1");
}

TEST_F(MacroPanel, EditorOperationsKeepStepsAndDelays)
{
    FillRows(5);
    Panel().SelectRow(3);
    // With five rows of delay 0 and row 3 selected, left_click adds a press and a release after
    // row 3.
    Menu("left_click");
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[4], "1:1:d:50") << "press after the selected row, with the fixed time";
    EXPECT_EQ(rows[5], "1:1:u:50");

    Find("mouse_x_left_edit")->SetText("300");
    // 300 - 256 = 44, so the move step shows 44 in the button field.
    Click("macro_inset_moveleftkey_btn");
    EXPECT_EQ(Rows()[6], "4:44:d:50") << "a move's distance is taken modulo 256";

    // Row 0 cannot go up. Moving it to the bottom makes it the last and selected row, and moving
    // down from there leaves it in place.
    Panel().SelectRow(0);
    Click("macro_btn_up");
    EXPECT_EQ(Panel().SelectedRow(), 0) << "row 0 does not move up";
    const std::string first = Rows()[0];
    Click("macro_btn_downbottom");
    EXPECT_EQ(Rows().back(), first);
    EXPECT_EQ(Panel().SelectedRow(), Panel().RowCount() - 1);
    Click("macro_btn_down");
    EXPECT_EQ(Rows().back(), first) << "the last row does not move down";

    CListUI* list = static_cast<CListUI*>(Find("macro_action_list")->GetInterface("List"));
    // Edits the delay field of list item 1 in place. On textchanged an empty field stays empty
    // while the stored value already reads 0; killfocus then writes 0 back into the field.
    CControlUI* delay = window->GetPaintManager().FindSubControlByName(list->GetItemAt(1), "macro_delay");
    delay->SetText("");
    window->GetPaintManager().SendNotify(delay, "textchanged");
    host.RunPending();
    EXPECT_EQ(std::string(delay->GetText()), "") << "an emptied delay stays empty while the user types";
    EXPECT_EQ(SavedEvents().at(1).delay, 0);
    window->GetPaintManager().SendNotify(delay, "killfocus");
    host.RunPending();
    EXPECT_EQ(std::string(delay->GetText()), "0") << "an empty delay is saved as 0";
    EXPECT_EQ(SavedEvents().at(1).delay, 0);
    // A typed 1234 reaches the file when focus leaves the field.
    delay->SetText("1234");
    window->GetPaintManager().SendNotify(delay, "killfocus");
    host.RunPending();
    EXPECT_EQ(SavedEvents().at(1).delay, 1234);

    // Deleting one row, and then all rows, is written at once, without a stop or a separate save.
    const int before = Panel().RowCount();
    Panel().SelectRow(2);
    Click("macro_btn_delete");
    EXPECT_EQ(static_cast<int>(SavedEvents().size()), before - 1);
    Click("macro_btn_deleteall");
    EXPECT_TRUE(SavedEvents().empty());
}

TEST_F(MacroPanel, FixedTimeBelowTenIsRaisedWhenARecordingStarts)
{
    // A fixed time of 5 is below the minimum, so starting a recording raises it to 10 with notice
    // message_text_36. 70000 is above 65535, the largest delay, and is cut with no second notice.
    static_cast<COptionUI*>(Find("macro_check_time")->GetInterface("Option"))->Selected(true, false);
    Find("macro_fixed_time_edit")->SetText("5");
    Click("macro_btn_starredio");
    EXPECT_EQ(std::string(Find("macro_fixed_time_edit")->GetText()), "10");
    EXPECT_EQ(dialogs->notices, std::vector<std::string>{"message_text_36"});
    EXPECT_EQ(Panel().FixedTime(), 10);
    Click("macro_btn_stopredio");
    Find("macro_fixed_time_edit")->SetText("70000");
    Click("macro_btn_starredio");
    EXPECT_EQ(Panel().FixedTime(), 65535);
    EXPECT_EQ(dialogs->notices.size(), 1u) << "a long time is cut to the largest delay without a word";
}

TEST_F(MacroPanel, DeletingAMacroDropsItFromTheButtonsThatUsedIt)
{
    // Three macros; the current profile's button 3 uses macro 1, another profile's buttons use
    // macros 1 and 2.
    Click("macro_btn_name_add");
    Click("macro_btn_name_add");
    ASSERT_EQ(Panel().MacroCount(), 3);
    // Macro references are written as {0x70, macro index, third field}. Deleting macro 1 resets
    // every reference to it, including the other profile's {0x71, 1, 5}, to the button's default.
    // References to macro 2 drop to 1 and keep their third field, in the device and in the other
    // profile's file.
    std::vector<KeyAssignment> keys = Device().KeyAssignments();
    keys[3].current.function = {0x70, 1, 0};
    keys[4].current.function = {0x70, 2, 0};
    Device().SetKeyAssignments(keys);
    CDeviceProfileUI* profiles = ProfileCommands::PanelOf(Mouse());
    // The second profile makes the deletion reach a profile file that is not loaded.
    ASSERT_EQ(profiles->Add(), kProfileDone);
    const std::string other = profiles->ProfilePathAt(1);
    {
        CMouseProfiledata stored;
        stored.LoadProfile(other);
        stored.SetProfilePath(other);
        std::vector<KeyAssignment> otherKeys = stored.GetKeyList();
        otherKeys[2].current.function = {0x71, 1, 5};
        otherKeys[3].current.function = {0x70, 2, 1};
        stored.SetKeyList(otherKeys);
        ASSERT_EQ(stored.SaveProfile(), 0);
    }

    // Macro 1, the second in the list, is the one deleted.
    static_cast<CListUI*>(Find("macro_name_list")->GetInterface("List"))->SelectItem(1);
    host.RunPending();
    // The in-use question message_text_2 is declined first, so the macro count and button 3 stay
    // as they were.
    dialogs->refuse = "message_text_2";
    Click("macro_btn_name_sub");
    EXPECT_EQ(Panel().MacroCount(), 3) << "answering no to the in-use question keeps the macro";
    EXPECT_EQ(Device().KeyAssignments()[3].current.function, (KeyFunction{0x70, 1, 0}));

    dialogs->refuse.clear();
    Click("macro_btn_name_sub");
    ASSERT_EQ(Panel().MacroCount(), 2);
    EXPECT_EQ(Device().KeyAssignments()[3].current.function, Device().KeyAssignments()[3].defaults.function);
    EXPECT_EQ(Device().KeyAssignments()[4].current.function, (KeyFunction{0x70, 1, 0})) << "a later macro moves down";
    // The key panel's list of macros follows the deletion.
    EXPECT_EQ(KeyPanelCommands::PanelOf(Mouse())->MacroCount(), 2);
    CMouseProfiledata stored;
    stored.LoadProfile(other);
    std::vector<KeyAssignment> otherKeys = stored.GetKeyList();
    EXPECT_EQ(otherKeys[2].current.function, otherKeys[2].defaults.function);
    EXPECT_EQ(otherKeys[3].current.function, (KeyFunction{0x70, 1, 1}));
}

TEST_F(MacroPanel, ChoosingAProfileDropsButtonsOfMacrosThatAreGone)
{
    // The added profile is written with a reference to macro 0, which exists, and one to macro 1;
    // with a single macro, macro 1 does not exist.
    CDeviceProfileUI* profiles = ProfileCommands::PanelOf(Mouse());
    ASSERT_EQ(profiles->Add(), kProfileDone);
    CMouseProfiledata stored;
    stored.LoadProfile(profiles->ProfilePathAt(1));
    stored.SetProfilePath(profiles->ProfilePathAt(1));
    std::vector<KeyAssignment> keys = stored.GetKeyList();
    keys[3].current.function = {0x70, 0, 0}; // the one macro
    keys[4].current.function = {0x70, 1, 0}; // deleted long ago
    stored.SetKeyList(keys);
    ASSERT_EQ(stored.SaveProfile(), 0);

    // Choosing the profile in the combo and waiting 400 ms loads it. The reference to the missing
    // macro falls back to the button's default in the device and in the file, and the valid one
    // stays.
    static_cast<CComboUI*>(window->GetPaintManager().FindSubControlByName(profiles, "device_profile_combo")->GetInterface("Combo"))
        ->SelectItem(1);
    host.Advance(400);
    EXPECT_EQ(Device().KeyAssignments()[3].current.function, (KeyFunction{0x70, 0, 0}));
    EXPECT_EQ(Device().KeyAssignments()[4].current.function, Device().KeyAssignments()[4].defaults.function);
    CMouseProfiledata reread;
    reread.LoadProfile(profiles->ProfilePathAt(1));
    EXPECT_EQ(reread.GetKeyList()[4].current.function, reread.GetKeyList()[4].defaults.function) << "and stored";
}

} // namespace
