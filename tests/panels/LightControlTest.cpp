// The lighting panel against a device that writes down what it is asked to do: every handler
// changes the right lighting field and runs store, preview and device write in that order; the
// groups follow the mode tables; custom effects are saved to and removed from the device folder.

#include "device/COrlithUSBDevice.h"
#include "device/DeviceLightOwner.h"
#include "device/DeviceKind.h"
#include "panels/CLightControlUI.h"
#include "profile/LightConfigFile.h"
#include "support/TempFolder.h"
#include "toolkit/ColorPaletteUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ControlFactory.h"
#include "toolkit/DialogBuilder.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/SliderUI.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/VerticalLayoutUI.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Root of the source tree, fixed at build time; the shipped skin and program data are read from
// below it.
const std::string kSource = QV742_TEST_SOURCE_DIR;

// Writes down the lighting operations in the order the panel calls them.
class RecordingDevice : public COrlithUSBDevice {
public:
    // Sets the base device's kind field directly.
    explicit RecordingDevice(int kind) { m_kind = kind; }
    // Logs "set" and still stores the settings in the base, so GetLightSettings afterwards returns
    // what the panel set.
    void SetLightSettings(const LightInfo& settings) override
    {
        calls.push_back("set");
        COrlithUSBDevice::SetLightSettings(settings);
    }
    // SaveProfile logs "save", LoadLightState logs "preview" and WriteProfileRecord logs its two
    // arguments and returns 1; none of them calls the base.
    void SaveProfile() override { calls.push_back("save"); }
    void LoadLightState() override { calls.push_back("preview"); }
    int WriteProfileRecord(int profile, int value) override
    {
        calls.push_back("write " + std::to_string(profile) + "," + std::to_string(value));
        return 1;
    }

    std::vector<std::string> calls;
};

// Bare window whose skin file is the window.xml that Open writes; every text lookup gives an empty
// string.
class PanelWindow : public WindowImplBase {
public:
    CDuiString GetSkinFile() override { return "window.xml"; }
    CDuiString QueryControlText(const CDuiString&, const CDuiString&) override { return ""; }
    CPaintManagerUI& Manager() { return m_pm; }

protected:
    const char* GetWindowClassName() const override { return "PanelWindow"; }
};

class LightControlTest : public ::testing::Test {
protected:
    LightControlTest()
    {
        // Points resources at the shipped skin, drops cached resources and registers
        // CLightControlUI so the dialog builder can create it by class name.
        CPaintManagerUI::SetResourcePath(kSource + "/data/skin/");
        CResourceManager::GetInstance().Release();
        CControlFactory::GetInstance()->RegistControl("CLightControlUI", [] { return new CLightControlUI; });
    }
    // The window is destroyed only if it was created, and cached resources are dropped again so
    // the next test starts with none.
    ~LightControlTest() override
    {
        if (window.GetHWND())
            window.DestroyWindow();
        CResourceManager::GetInstance().Release();
    }

    // A page of the device kind holding the shipped panel, filled as a device page is built.
    void Open(int kind, int familyLightIndex)
    {
        // The window holds only a vertical layout named root, which later receives the device
        // page.
        testsupport::WriteFileBytes(skin / "window.xml", R"(<Window size="900,500"><VerticalLayout name="root"/></Window>)");
        // Cached resources are dropped before the resource path moves to the temporary skin.
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::SetResourcePath(skin.Path() + "/");
        std::filesystem::create_directories(skin / "XML/CustomControlXML");
        // Only these two layouts are copied from the shipped skin into the temporary one.
        for (const char* file : {"LightControl.xml", "AudioLightPage.xml"})
            std::filesystem::copy_file(kSource + "/data/skin/XML/CustomControlXML/" + file,
                                       skin / (std::string("XML/CustomControlXML/") + file));
        window.Create(nullptr, "panel", WS_POPUP, 0, 0, 0, 900, 500);
        // Pending headless work runs after the window is created and again after the panel is
        // filled.
        host.RunPending();
        // The fixture keeps only a raw pointer; the device is handed to the window's root layout
        // further down.
        device = new RecordingDevice(kind);
        device->SetFamilyLightIndex(familyLightIndex);
        device->SetDeviceFolder(folder.Path());
        CDialogBuilder builder;
        CControlUI* root = builder.Create(CLightControlUI::kLayoutFile, nullptr, nullptr, &window.Manager());
        ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
        // A null here means the built root does not answer to the LightControl interface.
        panel = static_cast<CLightControlUI*>(root->GetInterface("LightControl"));
        ASSERT_NE(panel, nullptr);
        // The panel root goes under the device and the device under the window's root, so
        // FillLightPanel and ShowLightPanel see the nesting of a device page.
        device->Add(root);
        static_cast<CContainerUI*>(window.Manager().FindControl("root")->GetInterface("Container"))->Add(device);
        device->FillLightPanel();
        device->ShowLightPanel();
        host.RunPending();
    }

    // Searches by name only below the panel.
    CControlUI* Find(const std::string& name) { return window.Manager().FindSubControlByName(panel, name.c_str()); }
    template <typename T>
    T* FindAs(const std::string& name, const char* iface) { return static_cast<T*>(Find(name)->GetInterface(iface)); }
    bool Enabled(const char* name) { return Find(name)->IsEnabled(); }

    // The panel's handler for a notification of the named control.
    bool Notify(const std::string& name, const char* type)
    {
        // Only the type and the sender are set; the handler gets a DeviceLightOwner over the
        // recording device, and its return value is passed on.
        TNotifyUI msg;
        msg.sType = type;
        msg.pSender = Find(name);
        DeviceLightOwner owner(*device);
        return panel->HandleNotify(msg, owner);
    }

    // skin is the temporary skin folder, and folder is the device folder where custom effects are
    // written.
    testsupport::TempFolder skin, folder;
    // Points the program at the source tree's data for the fixture's lifetime.
    testsupport::ScopedEnv program{"QV742_DATA_DIR", kSource + "/data"};
    CHeadlessHost host;
    PanelWindow window;
    // Both stay null until Open.
    RecordingDevice* device = nullptr;
    CLightControlUI* panel = nullptr;
};

TEST_F(LightControlTest, EveryControlChangesItsFieldThenStoresPreviewsAndWritesInOrder)
{
    Open(kDeviceMouse, 1);
    // The colour dialog is replaced by one that always picks 0xFF00FF80 and reports success; the
    // deng_colordp_btn row relies on it.
    panel->SetColourDialog([](uint32_t& argb) {
        argb = 0xFF00FF80;
        return true;
    });
    // Preset 12 must be nonzero for the color_option_12 row's comparison to prove anything.
    const DWORD preset12 = panel->GetColourOption(12);
    ASSERT_NE(preset12, 0u);

    // Each row names a control and its notification type, prepares the control, then checks the
    // stored LightInfo; clearsSync says whether the handler must end synchronisation.
    struct Row {
        const char* control;
        const char* type;
        std::function<void()> prepare;
        std::function<void(const LightInfo&)> check;
        bool clearsSync;
    };
    const Row rows[] = {
        {"light_combo_modeSelect", "itemselect", [&] { FindAs<CComboUI>("light_combo_modeSelect", "Combo")->SelectItem(3, false, false); },
         [](const LightInfo& s) { EXPECT_EQ(s.selectItem, 3); }, true},
        {"deng_light_slider", "valuechanged", [&] { FindAs<CSliderUI>("deng_light_slider", "Slider")->SetValue(2); },
         [](const LightInfo& s) { EXPECT_EQ(s.brightness, 2); }, true},
        {"deng_speed_slider", "valuechanged", [&] { FindAs<CSliderUI>("deng_speed_slider", "Slider")->SetValue(1); },
         [](const LightInfo& s) { EXPECT_EQ(s.speed, 1); }, true},
        {"deng_7color_check", "selectchanged", [&] { FindAs<COptionUI>("deng_7color_check", "Option")->Selected(true, false); },
         [](const LightInfo& s) { EXPECT_EQ(s.multiColor, 1); }, true},
        {"deng_FXL_check", "selectchanged", [] {}, [](const LightInfo& s) { EXPECT_EQ(s.direction, 1); }, true},
        {"deng_FXR_check", "selectchanged", [] {}, [](const LightInfo& s) { EXPECT_EQ(s.direction, 0); }, true},
        {"deng_Color_Pallet", "colorchanged",
         [&] { FindAs<CColorPaletteUI>("deng_Color_Pallet", "ColorPalette")->SetSelectColor(0xFF123456); },
         [&](const LightInfo& s) {
             // 0xFF123456 splits into 0x12, 0x34 and 0x56, which the edits show in decimal as 18,
             // 52 and 86; picking a palette colour turns multicolour off.
             EXPECT_EQ(s.red, 0x12);
             EXPECT_EQ(s.green, 0x34);
             EXPECT_EQ(s.blue, 0x56);
             EXPECT_EQ(s.multiColor, 0);
             EXPECT_EQ(panel->GetRedText() + "," + panel->GetGreenText() + "," + panel->GetBlueText(), "18,52,86");
         },
         true},
        {"deng_edit_G", "killfocus", [&] { panel->SetGreenText("300"); },
         [&](const LightInfo& s) {
             // 300 lies outside 0..255, so both the stored value and the edit are clamped to 255.
             EXPECT_EQ(s.green, 255);
             EXPECT_EQ(panel->GetGreenText(), "255");
         },
         true},
        {"deng_edit_B", "killfocus", [&] { panel->SetBlueText(""); },
         [&](const LightInfo& s) {
             // An empty B edit counts as 0; the green check relies on the row before having stored
             // 255.
             EXPECT_EQ(s.blue, 0);
             EXPECT_EQ(s.green, 255); // the other components stay as stored
             EXPECT_EQ(panel->GetBlueText(), "0");
         },
         true},
        {"color_option_12", "click", [&] { panel->SetMultiColour(1); },
         [&](const LightInfo& s) {
             // Only RGB is compared, with alpha forced to FF on both sides; the click ends the
             // multicolour the row set first, and this row alone leaves synchronisation on.
             EXPECT_EQ(0xFF000000u | s.red << 16 | s.green << 8 | s.blue, 0xFF000000u | preset12);
             EXPECT_EQ(s.multiColor, 0);
             EXPECT_EQ(panel->GetMultiColour(), 0);
         },
         false},
        {"deng_colordp_btn", "click", [] {},
         [&](const LightInfo& s) {
             // The stubbed dialog's 0xFF00FF80 is stored as RGB 00 FF 80 and kept, alpha included,
             // as the palette colour.
             EXPECT_EQ(s.red << 16 | s.green << 8 | s.blue, 0x00FF80);
             EXPECT_EQ(panel->GetPaletteColour(), 0xFF00FF80u);
         },
         true},
    };
    // Each row starts with an empty call log and synchronisation on, so the checks see only this
    // handler's effects.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        row.prepare();
        device->calls.clear();
        device->SetSynchronised(true);
        ASSERT_TRUE(Notify(row.control, row.type));
        // Every handler must store, save, preview and write record 0 with value 0, in exactly that
        // order.
        EXPECT_EQ(device->calls, (std::vector<std::string>{"set", "save", "preview", "write 0,0"}));
        EXPECT_EQ(device->IsSynchronised(), !row.clearsSync);
        row.check(device->GetLightSettings());
    }
}

TEST_F(LightControlTest, GroupsFollowTheModeTableOfTheDeviceKind)
{
    Open(kDeviceMouse, 1);
    // "Custom playback" (9) is hidden and the modes after it keep their numbers.
    auto* combo = FindAs<CComboUI>("light_combo_modeSelect", "Combo");
    ASSERT_EQ(combo->GetCount(), 12);
    EXPECT_FALSE(combo->GetItemAt(9)->IsVisible());
    EXPECT_EQ(std::string(combo->GetItemAt(10)->GetUserData()), "light_mode_off");

    // Mode 2 enables the direction group and mode 1 does not; mode 0 offers colour but neither
    // multicolour nor speed.
    panel->SelectLightMode(2);
    EXPECT_TRUE(Enabled("deng_fx_layout"));
    panel->SelectLightMode(1);
    EXPECT_FALSE(Enabled("deng_fx_layout"));
    panel->SelectLightMode(0);
    EXPECT_FALSE(Enabled("deng_7color_check"));
    EXPECT_TRUE(Enabled("deng_color_layout"));
    EXPECT_FALSE(Enabled("deng_speed_layout"));
    EXPECT_FALSE(Find("deng_same_mode")->IsVisible()); // one device: never
    // Same-mode appears only once it is made available and only for modes that allow it: mode 0
    // shows it, and mode 2 hides it again.
    panel->SetSameModeAvailable(true);
    EXPECT_TRUE(Find("deng_same_mode")->IsVisible());
    panel->SelectLightMode(2);
    EXPECT_FALSE(Find("deng_same_mode")->IsVisible());

    // Changing the kind changes which mode table later SelectLightMode calls use, without
    // reopening the panel.
    panel->SetDeviceKind(kDeviceMousePad);
    panel->SelectLightMode(3);
    EXPECT_FALSE(Enabled("deng_7color_check"));
    EXPECT_TRUE(Enabled("colorpallet_layout"));
    EXPECT_FALSE(Enabled("deng_speed_layout"));

    // The keyboard's own groups: audio styles hide the speed and show the audio colours.
    auto* tabs = FindAs<CTabLayoutUI>("light_color_tablayout", "TabLayout");
    ASSERT_EQ(tabs->GetCount(), 2); // the colour page and the audio page
    panel->SetDeviceKind(kDeviceKeyboard);
    panel->SelectLightMode(29);
    EXPECT_FALSE(Find("deng_speed_layout")->IsVisible());
    EXPECT_EQ(tabs->GetCurSel(), 1);
    panel->SelectLightMode(1);
    EXPECT_TRUE(Find("deng_speed_layout")->IsVisible());
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // Keyboard modes 0, 19 and 31 disable every colour, brightness, speed and direction group and
    // leave only the effect layout enabled.
    for (int mode : {0, 19, 31}) {
        panel->SelectLightMode(mode);
        for (const char* group : {"deng_7color_check", "deng_color_layout", "colorpallet_layout", "deng_light_layout",
                                  "deng_speed_layout", "deng_fx_layout"})
            EXPECT_FALSE(Enabled(group)) << mode << " " << group;
        EXPECT_TRUE(Enabled("lighteffect_layout")) << mode;
    }
}

TEST_F(LightControlTest, SavedEffectsJoinTheListAfterTheModesAndCanBeDeleted)
{
    // Family light index 2 is the key under which the effect is stored and under which Effects(2)
    // reads it back.
    Open(kDeviceMousePad, 2);
    panel->SelectLightMode(3);
    panel->SetPaletteColour(0xFF102030);
    // Settings are stored directly through the device; its "set" entry is cleared from the log
    // before the save.
    LightInfo settings = device->GetLightSettings();
    settings.selectItem = 3; // static
    settings.brightness = 4;
    settings.red = 0x10;
    device->SetLightSettings(settings);
    // The name has spaces around it, and the saved name is trimmed to "Sunset".
    Find("light_effect_name_edit")->SetText("  Sunset ");
    device->calls.clear();

    ASSERT_TRUE(Notify("light_effect_save_btn", "click"));
    // Read back from the device folder the panel wrote to.
    const LightConfigFile config(folder.Path());
    ASSERT_EQ(config.Effects(2).size(), 1u);
    EXPECT_EQ(config.Effects(2)[0].name, "Sunset");
    const std::vector<LightEffectStep> steps = config.ReadSteps(config.Effects(2)[0].id);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].mode, 1); // the static step
    EXPECT_EQ(steps[0].red, 0x10);
    EXPECT_EQ(steps[0].brightness, 4);
    auto* combo = FindAs<CComboUI>("light_combo_modeSelect", "Combo");
    // The pad's 9 modes plus the new effect make 10 items; the effect takes index 9 and becomes
    // the selected mode.
    ASSERT_EQ(combo->GetCount(), 10);
    EXPECT_EQ(std::string(combo->GetItemAt(9)->GetText()), "Sunset");
    EXPECT_EQ(device->GetLightSettings().selectItem, 9);
    EXPECT_EQ(panel->GetLightMode(), 9);
    EXPECT_TRUE(Enabled("light_effect_delete_btn"));
    // Saving runs the same store, save, preview and write sequence as any other handler.
    EXPECT_EQ(device->calls, (std::vector<std::string>{"set", "save", "preview", "write 0,0"}));

    // Deleting removes the effect from the file and the list, falls back to mode 0 and disables
    // delete, since nothing is left to remove.
    ASSERT_TRUE(Notify("light_effect_delete_btn", "click"));
    EXPECT_TRUE(config.Effects(2).empty());
    EXPECT_EQ(combo->GetCount(), 9);
    EXPECT_EQ(device->GetLightSettings().selectItem, 0);
    EXPECT_FALSE(Enabled("light_effect_delete_btn"));
}

} // namespace
