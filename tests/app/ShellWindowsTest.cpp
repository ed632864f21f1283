/*
 * Tests the main window's secondary windows in the headless toolkit: settings, about, the
 * background picker, firmware and close questions, and two landed pages. A modal window runs its
 * own message loop, so the click that opens it returns only once it closes. WhileModal therefore
 * arms a queue timer whose action runs inside that loop and captures values into locals; the
 * assertions read those values after the click returns. FindIn looks up a control in an open
 * window by its paint manager's name. The firmware fixture builds a program folder and can add an
 * updater script that records how it was started.
 */
#include "AppFixture.h"

#include "app/FirmwareUpdater.h"
#include "log/LogFile.h"
#include "platform/SettingsStore.h"
#include "toolkit/ComboUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/headless/SyntheticInput.h"
#include "ui/CAboutWnd.h"
#include "ui/CSetWnd.h"
#include "ui/CSkinFrame.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/LanguageList.h"
#include "ui/ProgramVersion.h"
#include "ui/SkinSettingsFile.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// The main window's own windows: settings, about, the background picker and the firmware
// question. A modal window runs its own loop; WhileModal hands it to the test once it is up.
class ShellWindows : public AppTest {
protected:
    // Runs action from inside the next modal loop (a queue timer due in 10 ms).
    void WhileModal(std::function<void()> action)
    {
        // The timer is keyed on this with id 1 and killed before the action runs, so it fires
        // once, and the action may itself call WhileModal to catch the next modal window, as
        // ReportVersion does.
        CMessageQueue::Instance().SetTimer(this, 1, 10, [this, action] {
            CMessageQueue::Instance().KillTimer(this, 1);
            action();
        });
    }
    // The first open paint manager whose name equals className gives the window; nullptr means no
    // such window is open, which CloseAfter and the tests rely on.
    static CWindowWnd* OpenWindowOfClass(const char* className)
    {
        for (CPaintManagerUI* manager : CPaintManagerUI::GetPaintManagers())
            if (manager->GetName() == className)
                return manager->GetWindow();
        return nullptr;
    }
    static CControlUI* FindIn(const char* className, const char* control)
    {
        CWindowWnd* window = OpenWindowOfClass(className);
        // The dynamic_cast yields nullptr for windows not derived from WindowImplBase, so FindIn
        // returns nullptr instead of reaching a paint manager; callers test the result before
        // using it.
        auto* impl = dynamic_cast<WindowImplBase*>(window);
        return impl ? impl->GetPaintManager().FindControl(control) : nullptr;
    }
    void CloseAfter(const char* className)
    {
        // Closing with IDOK ends that window's modal loop; if the window has already gone, nothing
        // happens.
        if (CWindowWnd* window = OpenWindowOfClass(className))
            window->Close(IDOK);
    }
    // Raw bytes, so tests can compare the exact text and see that reading never rewrites the file.
    std::string MainIni() { return testsupport::ReadFileBytes(dir / "data/QV742-CORE/main.ini"); }
    std::string RootImage() { return std::string(Find("root")->GetBkImage()); }
};

TEST_F(ShellWindows, ALanguageChosenInSettingsSwitchesEveryOpenWindowAtOnce)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    ASSERT_EQ(window->Languages().CurrentIndex(), 0) << "the test's Chinese locale starts in the first language";
    std::string settingsTitle, aboutVersion, statusLine, mainCaption;
    int settingsIndex = -1;
    // Fires inside the settings loop: it fixes the status line and opens the about window over
    // settings, starting a nested modal loop.
    WhileModal([&] {
        CSetWnd* settings = window->SettingsWindow();
        ASSERT_TRUE(settings);
        settings->SetStatus(CSetWnd::kLatest);
        synthetic::Click(FindIn("SetWnd", "about_btn"));
    });
    // Inside the about window (over the settings window): the user picks English in settings.
    CMessageQueue::Instance().SetTimer(&settingsIndex, 2, 30, [&] {
        CMessageQueue::Instance().KillTimer(&settingsIndex, 2);
        auto* combo = static_cast<CComboUI*>(FindIn("SetWnd", "Language_combox_info"));
        ASSERT_TRUE(combo && OpenWindowOfClass("AboutWnd"));
        // Index 1 is the language that the later asserts expect to be English; the texts of all
        // three windows are read before any of them closes.
        combo->SelectItem(1, false, true);
        host.RunPending();
        settingsTitle = FindIn("SetWnd", "Update_Status_text")->GetText();
        aboutVersion = FindIn("AboutWnd", "software_ver_label")->GetText();
        mainCaption = Find("title_caption")->GetText();
        settingsIndex = window->SettingsWindow()->LanguageIndex();
        CloseAfter("AboutWnd");
        // Closing settings waits for a fresh timer, so it runs only once the about loop has
        // returned to the settings loop.
        CMessageQueue::Instance().SetTimer(&settingsIndex, 3, 10, [&] {
            CMessageQueue::Instance().KillTimer(&settingsIndex, 3);
            CloseAfter("SetWnd");
        });
    });
    // Blocks until the settings window closes, so every value captured above is already set.
    synthetic::Click(Find("setbtn"));
    EXPECT_EQ(window->Languages().CurrentIndex(), 1);
    EXPECT_EQ(settingsIndex, 1);
    EXPECT_EQ(mainCaption, "Device Center");
    EXPECT_EQ(aboutVersion, "Software version");
    EXPECT_EQ(settingsTitle, "Everything is up to date: " + ProgramVersionText()) << "the version line is rebuilt";
    // The choice is stored in the settings store; value_or(0) makes a missing value fail the
    // comparison instead of throwing.
    platform::SettingsStore settings(platform::SettingsStore::DefaultPath());
    EXPECT_EQ(settings.QueryDword(LanguageList::kSettingsKey, LanguageList::kSettingsValue).value_or(0), 1033u);
    // Once settings closes, the main window no longer holds a pointer to it.
    EXPECT_EQ(window->SettingsWindow(), nullptr);
}

TEST_F(ShellWindows, TheUpdateListNamesTheConnectedMouseAndTheProgram)
{
    Open();
    EXPECT_EQ(window->BuildUpdateEntries().size(), 1u) << "only the program without devices";
    sim->Plug("mouse");
    ScanOnce();
    std::vector<UpdateEntry> entries = window->BuildUpdateEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The device entry comes first and carries a hex version; the program's entry, component
    // "ALL", comes last.
    EXPECT_EQ(entries[0].component, "QZ20M31B");
    EXPECT_EQ(entries[0].versionNumber, 0x0103);
    EXPECT_TRUE(entries[0].hexVersion);
    EXPECT_EQ(entries[1].component, "ALL");
    EXPECT_EQ(entries[1].versionNumber, ProgramVersionNumber());

    int rows = 0;
    WhileModal([&] {
        // The rows are filled in asynchronously, so the host is pumped until both exist before
        // they are counted.
        host.RunUntil([&] { return window->SettingsWindow()->RowCount() == 2; });
        rows = window->SettingsWindow()->RowCount();
        window->SendMessage(CMainWnd::kMsgOpenSettingsCentred, 0, 0); // a second one is refused
        CloseAfter("SetWnd");
    });
    synthetic::Click(Find("setbtn"));
    EXPECT_EQ(rows, 2);
}

TEST_F(ShellWindows, TheUpdateListNamesEveryConnectedProductAndTheProgramAsAboutDoes)
{
    Open();
    window->SetSimulatedDevices(sim);
    sim->PlugList("mouse,pad,headset,keyboard");
    ScanOnce();
    std::vector<std::string> names;
    for (const UpdateEntry& entry : window->BuildUpdateEntries())
        names.push_back(entry.displayName);
    // The order is the list's own, not the plug order, and the program's entry stays last.
    EXPECT_EQ(names, (std::vector<std::string>{"MS", "KB", "QR7", "HD", "AP"}));
    EXPECT_EQ(window->BuildUpdateEntries().back().versionText, ProgramVersionText());
}

TEST_F(ShellWindows, UpdaterProgressReachesTheOpenSettingsWindow)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    std::string percent;
    WhileModal([&] {
        CSetWnd* settings = window->SettingsWindow();
        host.RunUntil([&] { return settings->RowCount() == 2; });
        // The row is put into the download-wait state first; the percent sent through the main
        // window's relay message then shows on that row as text.
        settings->Row(0)->SetState(CUpdateInfoListItemUI::kDownloadWait);
        window->SendMessage(window->Messages().updateRelay, CSetWnd::kPercent, 37);
        percent = settings->Row(0)->Part("update_progress_value")->GetText();
        window->SendMessage(window->Messages().updateRelay, CSetWnd::kComponentDone, 0);
        CloseAfter("SetWnd");
    });
    synthetic::Click(Find("setbtn"));
    EXPECT_EQ(percent, "37%");
}

TEST_F(ShellWindows, AnUnknownSkinInMainIniFallsBackToTheDefaultBackground)
{
    const struct {
        const char* ini;
        const char* image;
        DWORD colour;
    } cases[] = {
        {"[SKINIMAGE]\nFLAGS=1\nIMAGE=skin/bg_ember.svg\n", "skin/bg_ember.svg", 0},
        {"[SKINIMAGE]\nFLAGS=1\nIMAGE=skin/no_such_look.png\n", "common/background.png", 0},
        {"[SKINIMAGE]\nFLAGS=1\nIMAGE=../../../etc/passwd\n", "common/background.png", 0},
        {"[SKINIMAGE]\nFLAGS=9\n", "common/background.png", 0},
        {"[SKINIMAGE]\nFLAGS=2\nCOLOR=#FF201417\n", "", 0xFF201417},
    };
    std::filesystem::create_directories(dir / "data/QV742-CORE");
    for (const auto& c : cases) {
        testsupport::WriteFileBytes(dir / "data/QV742-CORE/main.ini", c.ini);
        // Each case opens a fresh window on the rewritten file and destroys it afterwards, so
        // main.ini is read again every time.
        Open();
        EXPECT_EQ(RootImage(), c.image) << c.ini;
        EXPECT_EQ(Find("root")->GetBkColor(), c.colour) << c.ini;
        EXPECT_EQ(MainIni(), c.ini) << "reading never rewrites the file";
        window->DestroyWindow();
        window.reset();
    }
}

TEST_F(ShellWindows, ABackgroundChosenInThePickerSurvivesARestart)
{
    Open();
    synthetic::Click(Find("skinbtn"));
    host.RunPending();
    CSkinFrame* picker = CSkinFrame::Current();
    ASSERT_TRUE(picker);
    std::vector<CControlUI*> presets;
    picker->GetPaintManager().GetRoot()->FindControl(
        [](CControlUI* control, void* found) -> CControlUI* {
            if (control->GetName() == "skin_image_btn")
                static_cast<std::vector<CControlUI*>*>(found)->push_back(control);
            return nullptr;
        },
        &presets, UIFIND_ALL);
    ASSERT_GE(presets.size(), 2u) << "at least two looks";
    // The chosen preset's own background image is applied to the root at once and written right
    // after FLAGS=1.
    synthetic::Click(presets[2]);
    const std::string chosen = presets[2]->GetBkImage();
    EXPECT_EQ(RootImage(), chosen);
    EXPECT_NE(MainIni().find("FLAGS=1\nIMAGE=" + chosen), std::string::npos) << MainIni();

    // Focus elsewhere closes the picker without a change.
    picker->SendMessage(WM_KILLFOCUS, 0, 0);
    host.RunPending();
    EXPECT_EQ(CSkinFrame::Current(), nullptr);
    EXPECT_EQ(RootImage(), chosen);

    // Destroying the window and opening a new one rereads main.ini, showing that the choice
    // persisted.
    window->DestroyWindow();
    Open();
    EXPECT_EQ(RootImage(), chosen);
}

TEST_F(ShellWindows, ColoursResetAndACancelledPictureDialogInThePicker)
{
    Open();
    synthetic::Click(Find("skinbtn"));
    host.RunPending();
    CPaintManagerUI& picker = CSkinFrame::Current()->GetPaintManager();
    synthetic::Click(picker.FindControl("skin_color"));
    host.RunPending();
    CControlUI* swatch = picker.FindControl("skin_color_btn");
    synthetic::Click(swatch);
    // A swatch click copies the swatch's colour to the root.
    EXPECT_EQ(Find("root")->GetBkColor(), swatch->GetBkColor());
    EXPECT_EQ(RootImage(), "") << "a colour clears the picture";

    host.RunPending();
    // Reset gives back the default picture with colour 0, and the file records picture mode, not
    // colour mode.
    synthetic::Click(picker.FindControl("skin_reset"));
    EXPECT_EQ(RootImage(), "common/background.png");
    EXPECT_EQ(Find("root")->GetBkColor(), 0u);
    std::optional<SkinChangedParam> stored = SkinSettingsFile(dir / "data/QV742-CORE/main.ini").Read();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isColour);
    EXPECT_EQ(stored->image, "common/background.png");

    // With an empty answer the file dialog counts as cancelled; the background stays as it was and
    // the picker closes.
    host.SetFileDialogAnswer("");
    synthetic::Click(picker.FindControl("skin_Custom"));
    host.RunPending();
    EXPECT_EQ(RootImage(), "common/background.png") << "a cancelled dialog changes nothing";
    EXPECT_EQ(CSkinFrame::Current(), nullptr);
}

using LandedPages = AppTest;

TEST_F(LandedPages, TheProfileMenuOpensOverThePictureWithoutMovingIt)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    host.Advance(500);
    CControlUI* picture = Find("mouse_device_key_light");
    const RECT before = picture->GetPos();
    synthetic::Click(Find("profile_fun_spread_btn"));
    host.RunPending();
    ASSERT_TRUE(Visible("profile_menu_layout"));
    const RECT after = picture->GetPos();
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    const RECT menu = Find("profile_menu_layout")->GetPos();
    EXPECT_GT(menu.bottom, menu.top + 40) << "the menu has its full height";
    // A hit test at the menu's centre, 8 px above its bottom edge, must not return the picture, so
    // the menu lies over it rather than pushing it down.
    EXPECT_EQ(window->GetPaintManager().FindControl(POINT{(menu.left + menu.right) / 2, menu.bottom - 8}) ==
                  picture,
              false) << "the menu is hit before the picture under it";
}

TEST_F(LandedPages, OnlyProductsWithABatteryShowThePowerCard)
{
    Open();
    const struct {
        const char* product;
        bool card;
    } cases[] = {{"pad", false}, {"headset", false}, {"mouse", true}};
    for (const auto& c : cases) {
        // Each product is plugged alone and unplugged again, so the selected device is always the
        // one just plugged.
        sim->Plug(c.product);
        ScanOnce();
        ASSERT_TRUE(window->SelectedDevice() && window->SelectedDevice()->IsConnected()) << c.product;
        EXPECT_EQ(Visible("device_power_switch"), c.card) << c.product;
        sim->Unplug(c.product);
        ScanOnce();
    }
}

// A program folder with the shipped default data and, when asked, an updater that writes down
// how it was started.
class FirmwareQuestion : public ShellWindows {
protected:
    // QV742_DATA_DIR points at the program folder for the fixture's lifetime; DefaultData is
    // linked from the source tree rather than copied.
    FirmwareQuestion() : m_programFolder("QV742_DATA_DIR", dir / "program")
    {
        std::filesystem::create_directories(dir / "program");
        std::filesystem::create_directory_symlink(std::string(QV742_TEST_SOURCE_DIR) + "/data/DefaultData",
                                                  dir / "program/DefaultData");
    }
    void InstallUpdater()
    {
        std::filesystem::create_directories(dir / "program/Update");
        const std::string script = dir / (std::string("program/Update/") + FirmwareUpdater::kFileName);
        // The script writes its working directory and then each argument followed by '|' to a temp
        // file, then renames it, so exists() never sees a half-written file; one argument "On the
        // upgrade" gives "<folder>\nOn the upgrade|".
        testsupport::WriteFileBytes(script, "#!/bin/sh\n{ pwd; printf '%s|' \"$@\"; } > \"" + std::string(dir / "started") +
                                                ".tmp\" && mv \"" + std::string(dir / "started") + ".tmp\" \"" +
                                                std::string(dir / "started") + "\"\n");
        // The updater has to be executable to be started.
        chmod(script.c_str(), 0755);
    }
    // Reports version for the plugged mouse and answers the question with the button named.
    void ReportVersion(uint16_t version, const char* answer)
    {
        // Without an answer no window is expected, so no timer is armed.
        if (answer)
            WhileModal([this, answer] {
                // The raw text keeps its %[...] placeholders, so the tests compare resource keys,
                // not translations.
                questionShown = FindIn("MsgWnd", "MessageText") ? FindIn("MsgWnd", "MessageText")->GetTextRaw() : "";
                if (CControlUI* button = FindIn("MsgWnd", answer))
                    synthetic::Click(button);
                WhileModal([this] {
                    // A notice after the launch, if any.
                    notice = FindIn("MsgWnd", "MessageText") ? FindIn("MsgWnd", "MessageText")->GetTextRaw() : "";
                    if (CControlUI* ok = FindIn("MsgWnd", "confirm_btn"))
                        synthetic::Click(ok);
                });
            });
        window->SendMessage(kMsgFirmwareVersion, 0x22A4, version);
        host.RunPending();
    }

    // The plugged mouse reports firmware 0x0102 and the user confirms the update.
    void ConfirmOldFirmware()
    {
        InstallUpdater();
        Open();
        sim->Plug("mouse");
        ScanOnce();
        // The exit hook records the code instead of ending the test process; -1 means it was never
        // called.
        window->SetProcessExit([this](int code) { exitCode = code; });
        ReportVersion(0x0102, "confirm_btn");
    }

    testsupport::ScopedEnv m_programFolder;
    std::string questionShown;
    std::string notice;
    int exitCode = -1;
};

TEST_F(FirmwareQuestion, TheNextFirstShowReopensTheMousesNoticesAndClearsTheFlag)
{
    ConfirmOldFirmware();
    ASSERT_EQ(window->FirmwareUpdateFlag(), 1);
    Mouse()->CloseNotificationInterface(false); // as the updater's restart of the mouse leaves it
    ASSERT_FALSE(Mouse()->IsNotificationOpen(false));

    // The instance message stands for the next first show: it clears the update flag and reopens
    // the mouse's notification interface.
    window->SendMessage(window->Messages().instance, 0, 0);
    EXPECT_EQ(window->FirmwareUpdateFlag(), 0);
    EXPECT_TRUE(Mouse()->IsNotificationOpen(false)) << "opened on the latest path that arrived";
}

TEST_F(FirmwareQuestion, ACurrentFirmwareAsksNothingAndLetsTheMouseAnswer)
{
    Open();
    sim->Plug("mouse");
    ScanOnce();
    for (uint16_t version : {0x0103, 0x0104}) {
        // The channel is suspended beforehand, so the assertion shows that a current version
        // resumes it; 0x0102 asks, 0x0103 and 0x0104 do not.
        Mouse()->Channel().SetSuspended(true);
        ReportVersion(version, nullptr);
        EXPECT_FALSE(Mouse()->Channel().IsSuspended()) << version;
        EXPECT_EQ(window->FirmwareUpdateFlag(), 0);
    }
}

TEST_F(FirmwareQuestion, ConfirmingStartsTheUpdaterInItsFolderAndQuietsTheMouse)
{
    ConfirmOldFirmware();
    EXPECT_EQ(questionShown, "%[UpdateTiShiText]");
    EXPECT_EQ(window->FirmwareUpdateFlag(), 1);
    EXPECT_TRUE(Visible("No_device_Link"));
    EXPECT_TRUE(Mouse()->Channel().IsSuspended());
    EXPECT_EQ(exitCode, -1);
    // The updater is a separate process, so the host is pumped for up to 5000 ms until its file
    // appears.
    ASSERT_TRUE(host.RunUntil([&] { return std::filesystem::exists(dir / "started"); }, 5000));
    std::string started = testsupport::ReadFileBytes(dir / "started");
    // The updater runs in its own Update folder with one argument; canonical resolves the path the
    // way the script's pwd reports it.
    EXPECT_EQ(started, std::filesystem::canonical(dir / "program/Update").string() + "\nOn the upgrade|");
    EXPECT_EQ(notice, "") << "no notice after a launch";
    EXPECT_NE(testsupport::ReadFileBytes(dir / "data/QV742-CORE/Vintor.log").find("UpdateMacroKbDevice>pNoDeviceLinkLyout    true"),
              std::string::npos);
}

TEST_F(FirmwareQuestion, WithoutAnUpdaterTheUserIsToldAndTheMouseKeepsAnswering)
{
    // No updater is installed here, so confirming leads to the missing-updater notice rather than
    // a launch.
    Open();
    sim->Plug("mouse");
    ScanOnce();
    window->SetProcessExit([this](int code) { exitCode = code; });
    ReportVersion(0x0102, "confirm_btn");
    EXPECT_EQ(notice, "%[UpdaterMissingText]");
    EXPECT_FALSE(Mouse()->Channel().IsSuspended());
    EXPECT_EQ(exitCode, -1);
}

TEST_F(FirmwareQuestion, DecliningEndsTheProgramWithCodeZero)
{
    Open();
    window->SetProcessExit([this](int code) { exitCode = code; });
    // Declining needs no device: the cancel button alone ends the program with code 0.
    ReportVersion(0x0102, "cancel_btn");
    EXPECT_EQ(exitCode, 0);
}

// Without a tray a hidden window could not be brought back: the close button asks once what it
// should do, says why, and does it from then on; with a tray it hides the window there.
TEST_F(ShellWindows, WithoutATrayCloseAsksOnceThenMinimisesOrEnds)
{
    const struct {
        bool tray;
        const char* answer;
        bool asked, visible, minimised, closed;
    } kCases[] = {{true, nullptr, false, false, false, false},
                  {false, "confirm_btn", true, true, true, false},
                  {false, "cancel_btn", true, false, false, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.answer ? c.answer : "tray");
        // The config folder is removed so that an answer remembered in one case does not carry
        // into the next.
        std::filesystem::remove_all(dir / "config");
        host.SetTrayAvailable(c.tray);
        Open();
        sim->Plug("mouse");
        ScanOnce();
        // The loop stops once the window is destroyed, as in the cancel case after its first
        // press.
        for (int press = 0; press < 2 && window->GetHWND(); ++press) {
            std::string questionShown;
            if (c.answer)
                WhileModal([this, &questionShown, answer = c.answer] {
                    questionShown = FindIn("MsgWnd", "MessageText") ? FindIn("MsgWnd", "MessageText")->GetTextRaw() : "";
                    if (CControlUI* button = FindIn("MsgWnd", answer))
                        synthetic::Click(button);
                });
            // The second press first restores the window, which the first answer may have
            // minimised.
            if (press == 1)
                window->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
            synthetic::Click(Find("closebtn"));
            host.RunPending();
            // The timer is killed in case no modal window opened, so a stale action cannot fire in
            // a later loop.
            CMessageQueue::Instance().KillTimer(this, 1);
            // The question appears only on the first press; the second press acts on the
            // remembered answer.
            EXPECT_EQ(!questionShown.empty(), c.asked && press == 0) << "press " << press;
            if (c.asked && press == 0) {
                EXPECT_EQ(questionShown, "%[NoTrayCloseText]");
            }
        }
        EXPECT_EQ(window->GetHWND() == nullptr, c.closed);
        if (!c.closed) {
            EXPECT_EQ(window->IsVisible(), c.visible);
            EXPECT_EQ(window->IsMinimized(), c.minimised);
        }
        window->DestroyWindow();
        window.reset();
        // The queue is reset so that no timer survives into the next case.
        CMessageQueue::Instance().Reset();
    }
}

// "Close to tray" in the settings window: on by default where there is a tray, and turned off
// the close button no longer hides the window there; without a tray it is off and says why.
TEST_F(ShellWindows, CloseToTrayShowsTheTraysAvailabilityAndDecidesWhatCloseDoes)
{
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        std::filesystem::remove_all(dir / "config");
        host.SetTrayAvailable(tray);
        Open();
        bool selected = false, enabled = false;
        std::string state;
        WhileModal([&] {
            auto* check = static_cast<COptionUI*>(FindIn("SetWnd", "close_to_tray_check"));
            selected = check && check->IsSelected();
            enabled = check && check->IsEnabled();
            state = FindIn("SetWnd", "close_to_tray_state") ? FindIn("SetWnd", "close_to_tray_state")->GetTextRaw() : "";
            // Clicking the enabled switch turns close-to-tray off, which the close below then
            // checks.
            if (check && enabled)
                synthetic::Click(check);
            CloseAfter("SetWnd");
        });
        synthetic::Click(Find("setbtn"));
        EXPECT_EQ(selected, tray);
        EXPECT_EQ(enabled, tray);
        EXPECT_EQ(state, tray ? "%[set_tray_available]" : "%[set_tray_missing]");
        if (tray) {
            bool asked = false;
            WhileModal([&] {
                // With the switch off, close asks as it does without a tray; confirming minimises
                // the window.
                asked = FindIn("MsgWnd", "confirm_btn") != nullptr;
                if (CControlUI* minimise = FindIn("MsgWnd", "confirm_btn"))
                    synthetic::Click(minimise);
            });
            synthetic::Click(Find("closebtn"));
            host.RunPending();
            CMessageQueue::Instance().KillTimer(this, 1);
            EXPECT_TRUE(asked) << "with the switch off the tray is not used";
            EXPECT_TRUE(window->IsMinimized());
        }
        window->DestroyWindow();
        window.reset();
        CMessageQueue::Instance().Reset();
    }
}

} // namespace
