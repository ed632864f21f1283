// The headset page on the headless host with the simulated headset and an in-memory audio
// library: the sound flows from control to library, headset state and profile file, and the
// light output reports reaching the headset.
#include "AppFixture.h"
#include "audio/CVoice6533ControlUI.h"
#include "device/headset/COrlithHS6533Device.h"
#include "device/headset/HeadsetLightReports.h"
#include "device/lighting/LightTables.h"
#include "profile/JsonFile.h"
#include "support/FakeOsConfLib.h"
#include "toolkit/ComboUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/SliderUI.h"

using testsupport::FakeOsConfLib;

namespace {

// The fake audio library is installed for the whole life of each test and removed in the
// destructor.
class HeadsetPage : public AppTest {
protected:
    HeadsetPage() { FakeOsConfLib::Install(); }
    ~HeadsetPage() override { FakeOsConfLib::Uninstall(); }

    void Connect()
    {
        Open();
        sim->Plug("headset");
        ScanOnce();
        // 600 ms of host time lets the reading of the headset finish before it is checked.
        host.Advance(600);
        ASSERT_NE(Headset(), nullptr);
        ASSERT_TRUE(Headset()->IsConnected());
    }

    // The program ends and starts again with the same folders and headset.
    void Restart()
    {
        // The old window is destroyed and released before Connect opens a new one, so the new
        // window reads only what the first one stored.
        window->DestroyWindow();
        window.reset();
        Connect();
    }

    COrlithHS6533Device* Headset()
    {
        // Returns the first device that exposes the headset interface; GetInterface yields null
        // for the other devices, which are skipped.
        for (COrlithUSBDevice* device : window->Devices().AllDevices()) {
            if (auto* headset = static_cast<COrlithHS6533Device*>(device->GetInterface("OrlithHS6533Device")))
                return headset;
        }
        return nullptr;
    }
    CControlUI* Find(const std::string& name) { return AppTest::Find(name.c_str()); }
    COptionUI* Option(const std::string& name) { return static_cast<COptionUI*>(Find(name)->GetInterface("Option")); }
    CSliderUI* Slider(const std::string& name) { return static_cast<CSliderUI*>(Find(name)->GetInterface("Slider")); }
    // A user's click on an option: it changes its selection and tells the window.
    void Click(const std::string& name)
    {
        COptionUI* option = Option(name);
        // An option outside any group toggles, while a grouped option is always set to selected,
        // as a radio button is: an ungrouped selected option becomes false, and a grouped one
        // becomes true.
        option->Selected(!option->IsSelected() || !option->GetGroup().empty());
        host.RunPending();
    }
    void Drag(const std::string& name, int value)
    {
        // The value is set directly, then the "valuechanged" notification the toolkit would send
        // is raised so the window reacts as if the user had dragged.
        Slider(name)->SetValue(value);
        window->GetPaintManager().SendNotify(Find(name), "valuechanged");
        host.RunPending();
    }
    void Press(const std::string& name)
    {
        window->GetPaintManager().SendNotify(Find(name), "click");
        host.RunPending();
    }
    // Reads the profile file from disk and takes the first entry of its Device array, so the
    // checks see what was saved, not what is held in memory.
    Json::Value StoredNode() { return JsonFile().ReadJsonDocument(Headset()->Profile().GetProfilePath())["Device"][0]; }
    // Returns the last value written to EQ_Slider<band + 1>, so band 0 maps to EQ_Slider1, or -99
    // when nothing was written since calls was last cleared.
    int WrittenBand(int band)
    {
        const auto writes = fake.Writes("EQ_Slider" + std::to_string(band + 1));
        return writes.empty() ? -99 : fake.IntOf(writes.back());
    }

    // A reference to the one fake instance; the tests clear its calls, seed its store and name the
    // writes it refuses.
    FakeOsConfLib& fake = FakeOsConfLib::Instance();
};

} // namespace

TEST_F(HeadsetPage, PresetPickSendsTheCurveAndStoresItAndABandMakesItCustom)
{
    Connect();
    // The profile path must differ from the default so that saves go to the headset's own file.
    ASSERT_NE(Headset()->Profile().GetProfilePath(), Headset()->Profile().GetDefaultProfilePath());
    fake.calls.clear();
    // Option 3 turns the equaliser on and uses preset row 2, one below the option number, while
    // the profile stores EqType 3.
    Click("6533_eq_option_3");
    EXPECT_EQ(fake.IntOf(fake.Writes("Enable_EQ_GFX").at(0)), 1);
    for (int band = 0; band < 10; ++band) {
        EXPECT_EQ(WrittenBand(band), COrlithHS6533Device::kEqPresets[2][static_cast<size_t>(band)]);
        EXPECT_EQ(Slider("6533_eq_hz_slider_" + std::to_string(band))->GetValue(), COrlithHS6533Device::kEqPresets[2][static_cast<size_t>(band)]);
    }
    EXPECT_EQ(StoredNode()["SystemSetStages"]["EqType"].asInt(), 3);
    // The stored level of band 0 for EQ type 3 must be 10.
    EXPECT_EQ(StoredNode()["EQHzValueInfo"][3][0]["value"].asInt(), 10);

    fake.calls.clear();
    // Moving band 4 switches the selection to option 13, enables the custom layout and writes only
    // EQ_Slider5.
    Drag("6533_eq_hz_slider_4", 6);
    EXPECT_TRUE(Option("6533_eq_option_13")->IsSelected());
    EXPECT_FALSE(Option("6533_eq_option_3")->IsSelected());
    EXPECT_TRUE(Find("custom_eq_option_layout")->IsEnabled());
    ASSERT_EQ(fake.calls.size(), 1u) << "only the moved band is sent";
    EXPECT_EQ(WrittenBand(4), 6);
}

TEST_F(HeadsetPage, CustomCurvesAreSavedRenamedDeletedAndSurviveARestart)
{
    Connect();
    // Two custom curves are saved: "Night" with band 0 at 12, then "Day" with band 0 at -7.
    Drag("6533_eq_hz_slider_0", 12);
    Find("custom_eq_name_edit")->SetText("Night");
    Press("hs_EQ_btn_save");
    Drag("6533_eq_hz_slider_0", -7);
    Find("custom_eq_name_edit")->SetText("Day");
    Press("hs_EQ_btn_save");
    std::vector<std::string> messages;
    // The sink's second argument is ignored here; only the message keys are kept.
    Headset()->SetMessageSink([&](const std::string& text, bool) { messages.push_back(text); });
    Find("custom_eq_name_edit")->SetText("NIGHT");
    Press("hs_EQ_btn_save");
    EXPECT_EQ(messages, std::vector<std::string> {"message_text_5"}) << "names differ in more than letter case";
    EXPECT_EQ(Headset()->CustomNames(), (std::vector<std::string> {"Night", "Day"}));

    // After the restart the two names, eqType 13, the selected index 1 ("Day", saved last) and
    // band 0 at -7 must all be read back.
    Restart();
    auto* voice = static_cast<CVoice6533ControlUI*>(Find(CVoice6533ControlUI::kItemName)->GetInterface("Voice6533Control"));
    ASSERT_EQ(voice->NameCount(), 2);
    EXPECT_EQ(voice->NameAt(0), "Night");
    EXPECT_EQ(Headset()->State().eqType, 13);
    EXPECT_EQ(voice->SelectedNameIndex(), 1);
    EXPECT_EQ(Slider("6533_eq_hz_slider_0")->GetValue(), -7);

    // Picking the first curve sends it; renaming keeps its levels; deleting the middle keeps the others'.
    static_cast<CComboUI*>(Find("custom_eq_name_combo")->GetInterface("Combo"))->SelectItem(0);
    host.RunPending();
    // Picking index 0 writes Night's band 0 level of 12 to the library.
    EXPECT_EQ(WrittenBand(0), 12);
    Find("custom_eq_name_edit")->SetText("Late night");
    Press("hs_EQ_btn_rename");
    EXPECT_EQ(StoredNode()["CustomEQNameInfo"][0]["Name"].asString(), "Late night");
    // Index 0 is selected explicitly before deleting; afterwards Day's -7 sits at index 0 of the
    // stored custom values and the slider keeps it.
    voice->SelectName(0);
    Press("hs_EQ_btn_delete");
    EXPECT_EQ(Headset()->CustomNames(), std::vector<std::string> {"Day"});
    EXPECT_EQ(StoredNode()["CustomEQHzValueInfo"][0][0]["value"].asInt(), -7);
    EXPECT_EQ(Slider("6533_eq_hz_slider_0")->GetValue(), -7);
}

TEST_F(HeadsetPage, MicrophoneAndMonitorGoToTheLibraryFirst)
{
    Connect();
    fake.calls.clear();
    // A slider value of 37 gives one VolumeScalarControl write of 0.37, the value divided by 100,
    // with index[0] -1 and deviceType 2, and the profile stores 37.
    Drag("6533_MicIn_slider", 37);
    const auto volume = fake.Writes("VolumeScalarControl");
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_FLOAT_EQ(fake.FloatOf(volume[0]), 0.37f);
    EXPECT_EQ(volume[0].index[0], -1);
    EXPECT_EQ(volume[0].deviceType, 2u);
    EXPECT_EQ(StoredNode()["SystemSetStages"]["MicInValue"].asInt(), 37);

    const bool wasOn = Option("6533_MicIn_option")->IsSelected();
    Click("6533_MicIn_option");
    // The mute write is the inverse of the option: turning an option that was on off writes mute 1
    // and stores MicInSelect 0.
    EXPECT_EQ(fake.IntOf(fake.Writes("MuteControl").back()), wasOn ? 1 : 0);
    EXPECT_EQ(StoredNode()["SystemSetStages"]["MicInSelect"].asInt(), wasOn ? 0 : 1);

    // A refused write changes nothing: the control goes back, the profile stays.
    fake.failing = {"AAVolumeScalarControl", "AAMuteControl"};
    // With those two writes refused, moving the monitor slider to 90 leaves it at its stored
    // value, and the option's click is undone.
    const int monitor = StoredNode()["SystemSetStages"]["MicMoniterValue"].asInt();
    Drag("6533_MicMoniter_slider", 90);
    EXPECT_EQ(Slider("6533_MicMoniter_slider")->GetValue(), monitor);
    const bool monitorOn = Option("6533_MicMoniter_option")->IsSelected();
    Click("6533_MicMoniter_option");
    EXPECT_EQ(Option("6533_MicMoniter_option")->IsSelected(), monitorOn);
    EXPECT_EQ(StoredNode()["SystemSetStages"]["MicMoniterValue"].asInt(), monitor);
}

TEST_F(HeadsetPage, TheLibrarysMuteWinsOverTheProfile)
{
    fake.store["MuteControl"] = u"1";
    fake.store["VolumeScalarControl"] = u"0.55";
    // A stored mute of 1 and a volume of "0.55" must show as the option off and the slider at 55,
    // whatever the profile holds.
    Connect();
    EXPECT_FALSE(Option("6533_MicIn_option")->IsSelected());
    EXPECT_EQ(Slider("6533_MicIn_slider")->GetValue(), 55);
}

TEST_F(HeadsetPage, VoiceChangerAndSurroundAreWrittenAndKept)
{
    Connect();
    // Turning the voice changer on enables its option layout, writes Enable_MAGICVOICE 1 and
    // writes Enable_MICECHO 0.
    Click("magic_enable_option");
    EXPECT_TRUE(Find("magic_option_layout")->IsEnabled());
    EXPECT_EQ(fake.IntOf(fake.Writes("Enable_MAGICVOICE").back()), 1);
    EXPECT_EQ(fake.IntOf(fake.Writes("Enable_MICECHO").back()), 0);
    Click("magic_option_4");
    // Option 4 is written as selection 3, one below the option number, while the profile keeps
    // MagicType 4.
    EXPECT_EQ(fake.IntOf(fake.Writes("MagicVoice_Selection").back()), 3);
    Click("6533_surround_option");
    EXPECT_EQ(fake.IntOf(fake.Writes("VirtualSurroundEffectControl").back()), 1);
    Click("6533_reverb_option");
    Click("6533_reverb_env_2");
    EXPECT_EQ(fake.IntOf(fake.Writes("RFX_ENVIRONMENT").back()), 2);
    const Json::Value node = StoredNode();
    EXPECT_EQ(node["SystemSetStages"]["MagicEnable"].asInt(), 1);
    EXPECT_EQ(node["SystemSetStages"]["MagicType"].asInt(), 4);
    EXPECT_EQ(node["SurroundSetStages"]["SurroundEnable"].asInt(), 1);
    EXPECT_EQ(node["SurroundSetStages"]["ReverbEnvironment"].asInt(), 2);
}

TEST_F(HeadsetPage, LightsReachTheHeadsetInOutputReportsWhileTheProgramControlsThem)
{
    Connect();
    COrlithHS6533Device& headset = *Headset();
    // The preview timer sent the first frame when the headset came.
    ASSERT_EQ(sim->Headset().LightReports().size(), 12u);
    // Stepping to 500 and painting sends a second frame of 12 reports. Those 12 must match, byte
    // by byte, BuildHeadsetLightReports applied to the headset's current colours.
    headset.StepLighting(500);
    EXPECT_TRUE(headset.PaintLightPreview());
    auto reports = sim->Headset().LightReports();
    ASSERT_EQ(reports.size(), 24u);
    reports.erase(reports.begin(), reports.begin() + 12);
    std::vector<uint32_t> lights;
    for (int i = 0; i < kHeadsetLights; ++i)
        lights.push_back(headset.GetLightColour(i));
    const auto expected = BuildHeadsetLightReports(lights);
    for (size_t i = 0; i < reports.size(); ++i) {
        ASSERT_EQ(reports[i].size(), sizeof(HeadsetLightReport));
        EXPECT_EQ(0, std::memcmp(reports[i].data(), &expected[i], sizeof(HeadsetLightReport)));
    }
    // The second byte of these reports follows the target order checked in the next test.
    EXPECT_EQ(reports[0][1], 0x22);
    EXPECT_EQ(reports[2][1], 0x44);

    // Painting again without a new step sends nothing. After FollowLightingHandover(false), even a
    // new step to 900 paints nothing.
    headset.PaintLightPreview();
    EXPECT_EQ(sim->Headset().LightReports().size(), 24u) << "an unchanged frame is not sent again";
    headset.FollowLightingHandover(false);
    headset.StepLighting(900);
    EXPECT_FALSE(headset.PaintLightPreview());
    EXPECT_EQ(sim->Headset().LightReports().size(), 24u);
}

TEST(HeadsetLightReports, ChannelsAreScaledCappedAndOrdered)
{
    // Every light is {255, 128, 0} at brightness 255, except light 6, which is white at brightness
    // 0.
    std::vector<uint32_t> lights(kHeadsetLights, lighting::PackLight({255, 128, 0}, 255));
    lights[6] = lighting::PackLight({255, 255, 255}, 0);
    const auto reports = BuildHeadsetLightReports(lights);
    // The twelve target and channel pairs are expected in this order, with report id 0xFF on each.
    const uint8_t order[][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD}, {0x22, 0xAB}, {0x22, 0xAE},
                                {0x44, 0xAB}, {0x44, 0xAE}, {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].reportId, 0xFF);
        EXPECT_EQ(reports[i].target, order[i][0]);
        EXPECT_EQ(reports[i].channel, order[i][1]);
    }
    EXPECT_EQ(reports[0].values[0], 247) << "255 at full brightness is capped";
    // Reports 0, 4 and 8 carry the three components of light 0: 255 becomes 247, 128 becomes 127
    // and 0 stays 0.
    EXPECT_EQ(reports[4].values[0], 127);
    EXPECT_EQ(reports[8].values[0], 0);
    EXPECT_EQ(reports[0].values[6], 0) << "brightness 0 sends 0";
    EXPECT_EQ(reports[1].values[6], 0) << "the second half repeats light 6 in its last byte";
    EXPECT_EQ(reports[1].values[5], 247);
}

// The library cannot make some effects heard (no sound server that runs them): each panel says
// so for its own effects in its note, and every control works as before.
TEST_F(HeadsetPage, EffectsTheLibraryCannotMakeHeardAreNamedInTheirPanelsNoteAndNothingElseChanges)
{
    // Each case gives the value the fake returns for GetUnavailableFeature and the note key each
    // panel must show, where an empty key means no note.
    const struct {
        const char* what;
        const char16_t* unavailable;
        const char* equaliserNote;
        const char* voiceNote;
        const char* surroundNote;
    } cases[] = {
        {"all heard", u"0", "", "", ""},
        {"no sound server", u"131087", "hs_eq_unavailable", "hs_voice_unavailable", "hs_surround_reverb_unavailable"},
        {"surround only", u"10", "", "", "hs_surround_unavailable"},
        {"room effect only", u"4", "", "", "hs_reverb_unavailable"},
    };
    // An empty key maps to an empty string without asking the resource manager.
    auto text = [](const char* key) { return std::string(*key ? CResourceManager::GetInstance().GetText(key) : ""); };
    // level rises with each case, to 4, 5, 6 and 7, so every drag writes a new value and shows
    // that band 5 is still written whatever the note says.
    int level = 3;
    for (const auto& c : cases) {
        fake.store["GetUnavailableFeature"] = c.unavailable;
        Connect();
        EXPECT_EQ(std::string(Find("6533_audio_note")->GetText()), text(c.equaliserNote)) << c.what;
        EXPECT_EQ(std::string(Find("magic_audio_note")->GetText()), text(c.voiceNote)) << c.what;
        EXPECT_EQ(std::string(Find("surround_audio_note")->GetText()), text(c.surroundNote)) << c.what;
        EXPECT_TRUE(Find("6533_eq_layout")->IsEnabled()) << c.what;
        EXPECT_TRUE(Find("magic_layout")->IsEnabled()) << c.what;
        EXPECT_TRUE(Find("surround_layout")->IsEnabled()) << c.what;
        Drag("6533_eq_hz_slider_5", ++level);
        EXPECT_EQ(WrittenBand(5), level) << c.what;
        // The window is destroyed and released before the next case reconnects with a new library
        // value.
        window->DestroyWindow();
        window.reset();
    }
}

TEST(HeadsetPageWithoutLibrary, SoundControlsAreDisabledWithANoteAndThePageWorks)
{
    // The fake library is not installed here. TestBody is overridden empty so the fixture can be
    // built outside TEST_F.
    class Page : public AppTest {
    public:
        void TestBody() override {}
        void Run()
        {
            Open();
            sim->Plug("headset");
            ScanOnce();
            host.Advance(600);
            EXPECT_FALSE(Find("6533_eq_layout")->IsEnabled());
            EXPECT_FALSE(Find("magic_layout")->IsEnabled());
            EXPECT_FALSE(Find("surround_layout")->IsEnabled());
            auto* tab = static_cast<COptionUI*>(Find("6533_voice_Op_tab")->GetInterface("Option"));
            // Selecting the voice tab shows a non-empty note; the equaliser options stay disabled
            // while the lighting item remains enabled.
            tab->Selected(true);
            host.RunPending();
            EXPECT_TRUE(Find("6533_audio_note")->IsVisible());
            EXPECT_FALSE(std::string(Find("6533_audio_note")->GetText()).empty());
            EXPECT_FALSE(Find("6533_eq_option_1")->IsEnabled());
            EXPECT_TRUE(Find("LightControlItem")->IsEnabled());
        }
    } page;
    page.Run();
}
