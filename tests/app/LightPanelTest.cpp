// The lighting panel through the main window: a control's notification travels the routing to
// the selected device's panel, reaches the profile file and then the simulated device; saved
// effects play from the mouse's profile; the pad's page gets its own effect list.

#include "AppFixture.h"

#include "device/DeviceKind.h"
#include "device/keyboard/COrlithKeyboardDevice.h"
#include "device/keyboard/KeyboardKeyMap.h"
#include "device/lighting/LightTables.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "panels/CLightControlUI.h"
#include "panels/LightPanelView.h"
#include "profile/JsonFile.h"
#include "profile/LightConfigFile.h"
#include "sim/SimFirmware.h"
#include "support/SimRequests.h"
#include "toolkit/ComboUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/SliderUI.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Request;

// Unlike the key panel fixture, tests call Connect themselves, because the pad and keyboard tests
// plug other products first.
class LightPanel : public AppTest {
protected:
    void Connect()
    {
        Open();
        sim->Plug("mouse");
        ScanOnce();
        Mouse()->Channel().SetSleepFunction([](int) {});
        host.Advance(600);
        // Forgets the requests of the connect reads, so expectations see only what the test's own
        // actions send.
        sim->Mouse().Firmware().ClearRequests();
    }

    COrlithMouseDevice& Device() { return *static_cast<COrlithMouseDevice*>(Mouse()->GetInterface("OrlithMouseDevice")); }
    // A control of the panel on the device's own page (every page has one of each name).
    CControlUI* Part(COrlithUSBDevice* device, const std::string& name)
    {
        return window->GetPaintManager().FindSubControlByName(device, name.c_str());
    }
    CControlUI* Part(const std::string& name) { return Part(Mouse(), name); }
    template <typename T>
    T* PartAs(const std::string& name, const char* iface) { return static_cast<T*>(Part(name)->GetInterface(iface)); }
    // Sends the notification without running pending work; each expectation below holds right
    // after the call.
    void Send(const std::string& name, const char* type) { window->GetPaintManager().SendNotify(Part(name), type); }

    // Rereads the profile file on each call, so a value seen here was written to disk.
    Json::Value StoredLight()
    {
        return JsonFile().ReadJsonDocument(Device().Profile().GetProfilePath())["Device"][0]["LightInfo"];
    }
    // A byte of the settings record as the simulated firmware last stored it.
    int RecordByte(int at) { return sim->Mouse().Firmware().ProfileRegion()[static_cast<size_t>(at)]; }
};

// Each change goes out as one bracketed record write after the profile file holds it.
TEST_F(LightPanel, EachChangeReachesTheProfileFileAndTheMouse)
{
    Connect();
    // The device must be on its own profile file, not the default one, for the changes to be
    // written.
    ASSERT_NE(Device().Profile().GetProfilePath(), Device().Profile().GetDefaultProfilePath());
    // The low byte of the preset is what both the profile's "Blue" key and record byte 8 must
    // carry.
    const DWORD preset = static_cast<CLightControlUI*>(Part(LightPanelView::kItemName)->GetInterface("LightControl"))->GetColourOption(12);
    // Each row gives the user action, the profile key, the value stored there, and the record byte
    // with the value the mouse receives.
    struct Row {
        std::function<void()> act;
        const char* key;
        int stored;
        int recordByte;
        int sent;
    };
    const Row rows[] = {
        {[&] { PartAs<CComboUI>("light_combo_modeSelect", "Combo")->SelectItem(6); }, "SelectItem", 6, 1, 6},
        {[&] { PartAs<CSliderUI>("deng_light_slider", "Slider")->SetValue(2); Send("deng_light_slider", "valuechanged"); },
         "Light", 2, 2, 2},
        {[&] { PartAs<CSliderUI>("deng_speed_slider", "Slider")->SetValue(1); Send("deng_speed_slider", "valuechanged"); },
         "Speed", 1, 3, 3}, // the record holds 4 - speed
        {[&] {
             // Clearing the option quietly first makes the next selection a change that notifies,
             // even when it was already selected.
             auto* forward = PartAs<COptionUI>("deng_FXL_check", "Option");
             forward->Selected(false, false);
             forward->Selected(true);
         },
         "Fx", 1, 4, 1},
        {[&] {
             auto* seven = PartAs<COptionUI>("deng_7color_check", "Option");
             seven->Selected(false, false);
             seven->Selected(true);
         },
         "MultiColor", 1, 5, 1},
        {[&] { Send("color_option_12", "click"); }, "Blue", static_cast<int>(preset & 0xFF), 8, static_cast<int>(preset & 0xFF)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // Cleared per row, so each row's change is checked as its own request sequence.
        sim->Mouse().Firmware().ClearRequests();
        row.act();
        EXPECT_EQ(StoredLight()[row.key].asInt(), row.stored);
        EXPECT_EQ(RecordByte(row.recordByte), row.sent);
        // Every change produces this same four-request bracket. Link tests are filtered out, since
        // they can fall between the requests.
        const std::vector<Request> expected{{0x01, 0, 0}, {0x06, 56, 0}, {0x06, 30, 56}, {0x02, 0, 0}};
        EXPECT_EQ(testsupport::RequestsWithoutLinkTests(sim->Mouse().Firmware()), expected);
    }
    EXPECT_EQ(StoredLight()["MultiColor"].asInt(), 0) << "a preset colour ends the seven colours";
    EXPECT_EQ(StoredLight()["SelectItem"].asInt(), 6);
}

TEST_F(LightPanel, AnEffectSavedOnThePanelPlaysFromTheMousesProfile)
{
    Connect();
    PartAs<CComboUI>("light_combo_modeSelect", "Combo")->SelectItem(1); // breathing
    Part("light_effect_name_edit")->SetText("Calm");
    Send("light_effect_save_btn", "click");

    // The light configuration keeps saved effects per mode; breathing is mode 1, so "Calm" lands
    // in list 1.
    const LightConfigFile config(Device().DeviceFolder());
    ASSERT_EQ(config.Effects(1).size(), 1u);
    EXPECT_EQ(config.Effects(1)[0].name, "Calm");
    const int modes = Device().NameLists().ModeCount();
    // Saved effects are numbered after the built-in modes, so the first saved effect is selected
    // at index ModeCount.
    EXPECT_EQ(StoredLight()["SelectItem"].asInt(), modes);
    // The profile holds the frames the saved effect plays, one per saved step.
    const std::vector<LightEffectStep> steps = Device().Profile().GetLightEffectSteps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].mode, 0) << "a breathing frame";
    EXPECT_EQ(std::string(PartAs<CComboUI>("light_combo_modeSelect", "Combo")->GetText()), "Calm");

    // The effect list survives a restart of the page's reading.
    Device().LoadProfile();
    Device().RefreshPage();
    EXPECT_EQ(PartAs<CComboUI>("light_combo_modeSelect", "Combo")->GetCurSel(), modes);
}

// "deng_same_mode" is offered only while a second product is there to follow the effect.
TEST_F(LightPanel, SynchronisedLightingIsOfferedWhileTwoProductsArePresent)
{
    Connect();
    PartAs<CComboUI>("light_combo_modeSelect", "Combo")->SelectItem(0); // static offers it
    EXPECT_FALSE(Part("deng_same_mode")->IsVisible());
    sim->Plug("pad");
    ScanOnce();
    EXPECT_TRUE(Part("deng_same_mode")->IsVisible());
    // Marked as synchronised so the unplug below can be seen to clear the mark.
    Mouse()->SetSynchronised(true);
    sim->Unplug("pad");
    ScanOnce();
    EXPECT_FALSE(Part("deng_same_mode")->IsVisible());
    EXPECT_FALSE(Mouse()->IsSynchronised());
}

TEST_F(LightPanel, ThePadPageListsThePadsEffectsAndTakesChanges)
{
    Open();
    sim->Plug("pad");
    ScanOnce();
    COrlithUSBDevice* pad = window->SelectedDevice();
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(pad->Kind(), kDeviceMousePad);
    auto* combo = static_cast<CComboUI*>(Part(pad, "light_combo_modeSelect")->GetInterface("Combo"));
    // The pad's page lists nine effects, and some items are hidden rather than removed.
    ASSERT_EQ(combo->GetCount(), 9);
    EXPECT_FALSE(combo->GetItemAt(5)->IsVisible()) << "custom playback is not offered";
    combo->SelectItem(3);
    // Selecting an item sets the pad's settings at once.
    EXPECT_EQ(pad->GetLightSettings().selectItem, 3);
    EXPECT_FALSE(Part(pad, "deng_7color_check")->IsEnabled()) << "static has one colour";
    EXPECT_TRUE(Part(pad, "colorpallet_layout")->IsEnabled());
}

// The keyboard's colour page and preset colour have their cards: each shows in its own effect,
// and a choice reaches the profile, the settings record and, for a colour page, the keyboard's
// page memory.
TEST_F(LightPanel, TheKeyboardsColourPageAndPresetColourReachTheKeyboard)
{
    Open();
    // Lets the window reach the simulated products while handling the keyboard.
    window->SetSimulatedDevices(sim);
    sim->Plug("keyboard");
    ScanOnce();
    COrlithUSBDevice* selected = nullptr;
    // The last connected keyboard in the list is kept.
    for (COrlithUSBDevice* device : window->Devices().Keyboards())
        selected = device->IsConnected() ? device : selected;
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(window->SelectedDevice(), selected);
    auto& keyboard = *static_cast<COrlithKeyboardDevice*>(selected->GetInterface("OrlithKeyboardDevice"));
    keyboard.Channel().SetSleepFunction([](int) {});
    host.Advance(600);
    auto combo = [&](const char* name) { return static_cast<CComboUI*>(Part(selected, name)->GetInterface("Combo")); };
    auto shown = [&](const char* name) { return Part(selected, name)->IsVisible(); };
    SimFirmware& firmware = sim->Keyboard().Firmware();
    auto record = [&](size_t at) { return firmware.ProfileRegion()[at]; };
    auto stored = [&](const char* key) {
        return JsonFile().ReadJsonDocument(keyboard.Profile().GetProfilePath())["Device"][0]["LightInfo"][key].asInt();
    };
    ASSERT_NE(keyboard.Profile().GetProfilePath(), keyboard.Profile().GetDefaultProfilePath());

    // The keys of page 2 differ from the other pages' before the page is chosen.
    constexpr LightColor kPageTwo{10, 20, 30, 255};
    // Page 2 is given one colour on every key, so its bytes can be told apart in the keyboard's
    // page memory.
    keyboard.Profile().SetCustomLightColors(std::vector<LightColor>(KeyboardKeyMap::kKeyCount, kPageTwo), 2);
    // Effect 20 is the colour-page effect: its card shows and the preset colour card hides.
    combo("light_combo_modeSelect")->SelectItem(20);
    EXPECT_TRUE(shown("lightcustom_layout"));
    EXPECT_FALSE(shown("light_combo_ZZCCmodeSelectLayout"));
    EXPECT_TRUE(Part(selected, "light_color_layout")->IsEnabled());
    firmware.ClearRequests();
    combo("light_combo_custommodeSelect")->SelectItem(2);
    EXPECT_EQ(keyboard.Profile().GetCustomLightGroup(), 2);
    EXPECT_EQ(JsonFile().ReadJsonDocument(keyboard.Profile().GetProfilePath())["Device"][0]["CustomLightMode"]["CustomLightModeGroupIndex"].asInt(), 2);
    EXPECT_EQ(stored("CustomGroup"), 2);
    EXPECT_EQ(record(25), 2) << "the settings record names the page";
    const int light = keyboard.Commands().KeyMap().LightOf(0);
    ASSERT_NE(light, KeyboardKeyMap::kNone);
    const std::vector<uint8_t> pages = firmware.IndexedRegion();
    // Pages lie at a fixed stride with three bytes per light, so page 2 of light L starts at 2 *
    // stride + 3 * L.
    const size_t at = 2 * KeyboardCommandSet::kCustomPageStride + 3 * static_cast<size_t>(light);
    EXPECT_EQ((std::vector<uint8_t>(pages.begin() + static_cast<long>(at), pages.begin() + static_cast<long>(at) + 3)),
              (std::vector<uint8_t>{10, 20, 30}))
        << "page 2 went to its place in the keyboard's page memory";
    // The lighting preview holds the same page colour; only the low 24 bits are compared, leaving
    // the top byte out.
    EXPECT_EQ(keyboard.CustomColourLights()[static_cast<size_t>(light)] & 0xFFFFFF, (lighting::PackLight({10, 20, 30}, 255) & 0xFFFFFF));

    // A restart of the page's reading keeps the chosen page in its combo.
    combo("light_combo_custommodeSelect")->SelectItem(0, false, false);
    keyboard.RefreshPage();
    EXPECT_EQ(combo("light_combo_custommodeSelect")->GetCurSel(), 2);

    // Effect 17 takes a preset colour: its combo shows and the page card hides.
    combo("light_combo_modeSelect")->SelectItem(17);
    EXPECT_FALSE(shown("lightcustom_layout"));
    EXPECT_TRUE(shown("light_combo_ZZCCmodeSelectLayout"));
    EXPECT_FALSE(Part(selected, "light_color_layout")->IsEnabled()) << "the preset colour needs no colour of the user's";
    combo("light_combo_ZZCCmodeSelect")->SelectItem(2);
    EXPECT_EQ(stored("ZZCCLedMode"), 2);
    EXPECT_EQ(record(18), 2);

    combo("light_combo_modeSelect")->SelectItem(1);
    EXPECT_FALSE(shown("lightcustom_layout"));
    EXPECT_FALSE(shown("light_combo_ZZCCmodeSelectLayout"));
    EXPECT_TRUE(Part(selected, "light_color_layout")->IsEnabled());
}

} // namespace
