// The audio page of the lighting panel and its handlers: each control changes its field of the
// device's audio-light record and the record is stored (device, profile, preview); the page
// shows what it stores; audio mode 3 switches the colour groups off; the style editor replaces
// an emptied name, and a cancelled editor touches neither the file nor the recorder.

#include "app/AudioCapture.h"
#include "app/AudioLightCommands.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceKind.h"
#include "panels/CLightControlUI.h"
#include "platform/MessageBus.h"
#include "support/TempFolder.h"
#include "toolkit/ColorPaletteUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ControlFactory.h"
#include "toolkit/DialogBuilder.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/headless/HeadlessHost.h"
#include "ui/MusicWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

const std::string kSource = QV742_TEST_SOURCE_DIR;

class StoringDevice : public COrlithUSBDevice {
public:
    StoringDevice() { m_kind = kDeviceKeyboard; }
    void SaveProfile() override { calls.push_back("save"); }
    void LoadLightState() override { calls.push_back("preview"); }
    std::vector<std::string> calls;
};

class PageWindow : public WindowImplBase {
public:
    CDuiString GetSkinFile() override { return "window.xml"; }
    CDuiString QueryControlText(const CDuiString&, const CDuiString&) override { return ""; }
    CPaintManagerUI& Manager() { return m_pm; }

protected:
    const char* GetWindowClassName() const override { return "PageWindow"; }
};

class AudioPanel : public ::testing::Test {
protected:
    AudioPanel()
    {
        testsupport::WriteFileBytes(skin / "window.xml", R"(<Window size="900,500"><VerticalLayout name="root"/></Window>)");
        std::filesystem::create_directories(skin / "XML/CustomControlXML");
        for (const char* file : {"XML/CustomControlXML/LightControl.xml", "XML/CustomControlXML/AudioLightPage.xml"})
            std::filesystem::copy_file(kSource + "/data/skin/" + file, skin / file);
        // Without res.xml the editor's skin id is a file in the skin folder.
        std::filesystem::copy_file(kSource + "/data/skin/XML/music.xml", skin / "music.xml");
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::SetResourcePath(skin.Path() + "/");
        CControlFactory::GetInstance()->RegistControl("CLightControlUI", [] { return new CLightControlUI; });
        window.Create(nullptr, "page", WS_POPUP, 0, 0, 0, 900, 500);
        device = new StoringDevice;
        CDialogBuilder builder;
        CControlUI* root = builder.Create(CLightControlUI::kLayoutFile, nullptr, nullptr, &window.Manager());
        panel = static_cast<CLightControlUI*>(root->GetInterface("LightControl"));
        device->Add(root);
        static_cast<CContainerUI*>(window.Manager().FindControl("root")->GetInterface("Container"))->Add(device);
        host.RunPending();
    }
    ~AudioPanel() override
    {
        window.DestroyWindow();
        CResourceManager::GetInstance().Release();
    }

    CControlUI* Find(const std::string& name) { return window.Manager().FindSubControlByName(panel, name.c_str()); }
    COptionUI* Option(const std::string& name) { return static_cast<COptionUI*>(Find(name)->GetInterface("Option")); }
    void Notify(const std::string& name, const char* type)
    {
        TNotifyUI msg;
        msg.sType = type;
        msg.pSender = Find(name);
        ASSERT_TRUE(commands.OnNotify(msg, device));
    }

    testsupport::TempFolder skin, bus;
    CHeadlessHost host;
    PageWindow window;
    StoringDevice* device = nullptr;
    CLightControlUI* panel = nullptr;
    platform::MessageBus programBus{bus.Path()};
    AudioCapture capture{programBus};
    AudioLightCommands commands{capture};
};

TEST_F(AudioPanel, EveryControlChangesItsFieldAndTheRecordIsStored)
{
    AudioLightInfo start;
    start.audioMode = 1;
    start.foreRed = 10, start.foreGreen = 20, start.foreBlue = 30;
    start.backRed = 1, start.backGreen = 2, start.backBlue = 3;
    start.sevenColorFlag = 1;
    start.colorTypeFlag = 1; // the foreground is edited
    struct Row {
        const char* control;
        const char* type;
        std::function<void()> prepare;
        std::function<void(const AudioLightInfo&)> check;
    };
    const DWORD option2 = panel->GetAudioColourOption(2);
    const Row rows[] = {
        {"deng_audioedit_G", "killfocus", [&] { Find("deng_audioedit_G")->SetText("300"); },
         [&](const AudioLightInfo& r) {
             EXPECT_EQ(r.foreGreen, 255);
             EXPECT_EQ(r.sevenColorFlag, 0);
             EXPECT_EQ(panel->GetAudioEditText(1), "255");
         }},
        {"audiocolor_option_2", "click", [] {},
         [&](const AudioLightInfo& r) {
             EXPECT_EQ(r.foreRed, uint8_t(option2 >> 16));
             EXPECT_EQ(r.foreBlue, uint8_t(option2));
             EXPECT_EQ(r.backRed, 1);
         }},
        {"audio_BkColor_check", "selectchanged", [&] { Option("audio_BkColor_check")->Selected(true, false); },
         [&](const AudioLightInfo& r) {
             EXPECT_EQ(r.colorTypeFlag, 0);
             EXPECT_FALSE(Find("deng_7audiocolor_check")->IsEnabled());
             EXPECT_EQ(panel->GetAudioEditText(0), "1"); // the background shows
         }},
        {"deng_audioedit_R", "killfocus", [&] { Find("deng_audioedit_R")->SetText(""); },
         [](const AudioLightInfo& r) { EXPECT_EQ(r.backRed, 0); }},
        {"deng_audioColor_Pallet", "colorchanged", [&] {
             static_cast<CColorPaletteUI*>(Find("deng_audioColor_Pallet")->GetInterface("ColorPalette"))->SetSelectColor(0xFF123456);
         },
         [](const AudioLightInfo& r) {
             EXPECT_EQ(r.backRed, 0x12);
             EXPECT_EQ(r.backBlue, 0x56);
         }},
        {"Close_bkColor_btn", "click", [] {},
         [](const AudioLightInfo& r) { EXPECT_EQ(r.backRed + r.backGreen + r.backBlue, 0); }},
        {"deng_audiocolordp_btn", "click",
         [&] {
             panel->SetColourDialog([](uint32_t& colour) {
                 EXPECT_EQ(colour & 0xFFFFFFu, 0u) << "the dialog opens at the swatch's colour";
                 colour = 0x405060;
                 return true;
             });
         },
         [](const AudioLightInfo& r) {
             EXPECT_EQ(r.backRed, 0x40);
             EXPECT_EQ(r.backBlue, 0x60);
         }},
        {"light_combo_audiomodeSelect", "itemselect",
         [&] { static_cast<CComboUI*>(Find("light_combo_audiomodeSelect")->GetInterface("Combo"))->SelectItem(3, false, false); },
         [&](const AudioLightInfo& r) {
             EXPECT_EQ(r.audioMode, 3);
             EXPECT_FALSE(Find("light_audiocolor_layout")->IsEnabled());
             EXPECT_FALSE(Find("audiocolorpallet_layout")->IsEnabled());
         }},
    };
    device->SetAudioLightColour(start);
    EXPECT_TRUE(Find("deng_7audiocolor_check")->IsEnabled());
    EXPECT_EQ(panel->GetAudioEditText(2), "30");
    for (const Row& row : rows) {
        device->calls.clear();
        row.prepare();
        Notify(row.control, row.type);
        row.check(device->GetAudioLightColour(false));
        EXPECT_EQ(device->calls, (std::vector<std::string>{"save", "preview"})) << row.control;
    }
    device->SetAudioLightColour(start);
    EXPECT_TRUE(Find("light_audiocolor_layout")->IsEnabled());
}

TEST_F(AudioPanel, TheStyleEditorNamesEmptyStylesAndACancelChangesNothing)
{
    const std::string user = bus / "AudioFile.json";
    commands.Load(user, kSource + "/data/DefaultData/AudioFile.json");
    const std::string before = testsupport::ReadFileBytes(user);

    MusicWnd editor;
    editor.SetStyles(commands.LoadAudioStyles());
    ASSERT_TRUE(editor.Create(nullptr, "  ", WS_POPUP, 0, 0, 0, MusicWnd::kWidth, MusicWnd::kHeight));
    host.RunPending();
    CControlUI* name2 = editor.GetPaintManager().FindControl("audio_edit_name2");
    ASSERT_NE(name2, nullptr);
    EXPECT_EQ(std::string(name2->GetText()), "Ocean");
    name2->SetText("");
    TNotifyUI msg;
    msg.sType = "killfocus";
    msg.pSender = name2;
    editor.Notify(msg);
    EXPECT_EQ(std::string(name2->GetText()), "第二组");
    EXPECT_EQ(editor.Styles().names[1], "第二组");
    editor.DestroyWindow();

    commands.SetStyleEditor([](AudioStyleSet& styles) {
        styles.names[0] = "changed";
        return false;
    });
    commands.OpenStyleEditor();
    EXPECT_EQ(testsupport::ReadFileBytes(user), before);
    EXPECT_EQ(commands.LoadAudioStyles().names[0], "Neon");

    commands.SetStyleEditor([](AudioStyleSet& styles) {
        styles.names[0] = "Club";
        styles.selected = 3;
        return true;
    });
    commands.OpenStyleEditor();
    AudioLightCommands reread(capture);
    reread.Load(user, kSource + "/data/DefaultData/AudioFile.json");
    EXPECT_EQ(reread.LoadAudioStyles().names[0], "Club");
    EXPECT_EQ(reread.LoadAudioStyles().selected, 3);
}

} // namespace
