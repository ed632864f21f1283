// The shipped skins under data/skin build without error and hold every control the program
// looks up by name, and every picture they name is shipped. The program's own controls are
// stood in for by plain toolkit controls that answer the same class names.

#include "toolkit/ButtonUI.h"
#include "toolkit/DialogBuilder.h"
#include "toolkit/DrawInfo.h"
#include "toolkit/HorizontalLayoutUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/UIParse.h"
#include "toolkit/VerticalLayoutUI.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/headless/HeadlessHost.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The resource path is set to this folder, so every skin and picture name below is relative to it.
const std::string kSkinDir = std::string(QV742_TEST_SOURCE_DIR) + "/data/skin";

// Takes its layout, children and interfaces from Base and changes only the class name it reports,
// so lookups by class name (GetClass, FindSubControlByClass) find it as the program's own control.
template <typename Base>
class StandIn : public Base {
public:
    explicit StandIn(std::string className) : m_class(std::move(className)) {}
    const char* GetClass() const override { return m_class.c_str(); }

private:
    // The control owns its class name, so the pointer GetClass returns stays valid for the
    // control's lifetime.
    std::string m_class;
};

// The main window as the program builds it: unknown tags become stand-ins of their class.
class SkinWindow : public WindowImplBase {
public:
    CDuiString GetSkinFile() override { return "XML_MAIN"; }
    // The builder asks this for tags it does not know. The tag is lower-cased before comparing, so
    // the case used in a skin does not matter. Returning null leaves the tag unknown, and a file
    // whose root tag is unknown builds nothing.
    CControlUI* CreateControl(const char* tag) override
    {
        std::string name = ToLowerAscii(tag);
        if (name == "selectpanel")
            return new StandIn<CVerticalLayoutUI>("SelectPanel");
        if (name == "devicekeybutton")
            return new StandIn<CButtonUI>("DeviceKeyButton");
        if (name == "deviceoption")
            return new StandIn<CHorizontalLayoutUI>("DeviceOption");
        if (name == "mpdevicepower")
            return new StandIn<CHorizontalLayoutUI>("MpDevicePower");
        // Any tag starting with "orlith" keeps the tag as written, not lower-cased, as its class
        // name.
        if (name.rfind("orlith", 0) == 0) // the device page roots: the device objects
            return new StandIn<CHorizontalLayoutUI>(tag);
        if (name == "deviceprofile")
            return new StandIn<CHorizontalLayoutUI>("DeviceProfile");
        if (name == "shootcontrol")
            return new StandIn<CHorizontalLayoutUI>("ShootControl");
        if (name == "chartview")
            return new StandIn<CControlUI>("ChartView");
        if (name == "lightcontrol")
            return new StandIn<CHorizontalLayoutUI>("LightControl");
        if (name == "keysetcontrol")
            return new StandIn<CHorizontalLayoutUI>("KeySetControl");
        if (name == "macrocontrol")
            return new StandIn<CHorizontalLayoutUI>("MacroControl");
        return nullptr;
    }
    CControlUI* Find(const std::string& name) { return m_pm.FindControl(name); }
    // ExpectControl passes nullptr as the parent for the main window's own controls and a subtree
    // root for controls built into it.
    CControlUI* FindIn(CControlUI* parent, const std::string& name) { return m_pm.FindSubControlByName(parent, name); }
    // Builds a subtree file as the program does (its paint manager and this callback) and
    // adds it to the named container; null when it does not build.
    CControlUI* BuildInto(const std::string& file, const std::string& container)
    {
        CDialogBuilder builder;
        // Building with this window as the callback and its paint manager means the subtree's
        // unknown tags come back as StandIn controls, and the subtree uses the main window's
        // resources.
        CControlUI* root = builder.Create(file, nullptr, this, &m_pm);
        EXPECT_NE(root, nullptr) << file << ": " << builder.GetLastErrorMessage();
        // A container that is missing, or a control that is not a container, leaves parent null.
        // The root is then returned without being added to the tree.
        auto* parent = static_cast<CContainerUI*>(Find(container) ? Find(container)->GetInterface("Container") : nullptr);
        if (root && parent)
            parent->Add(root);
        return root;
    }

protected:
    const char* GetWindowClassName() const override { return "MainWnd"; }
};

class ShippedSkinTest : public ::testing::Test {
protected:
    ShippedSkinTest()
    {
        CPaintManagerUI::SetResourcePath(kSkinDir);
        // Clears the shared picture cache and releases the resource manager, so pictures and
        // resources from an earlier test are not reused.
        CPaintManagerUI::ClearSharedImages();
        CResourceManager::GetInstance().Release();
        // res.xml is loaded as the resource list before the window is created, because creating
        // the window builds the main skin.
        EXPECT_TRUE(CResourceManager::GetInstance().LoadResource("res.xml"));
        window.Create(nullptr, "QV742-CORE", WS_POPUP, 0, 0, 0, 800, 572);
        // Runs the host's pending work, so the window is fully built before any test inspects it.
        host.RunPending();
    }
    ~ShippedSkinTest() override
    {
        window.DestroyWindow();
        // Releases the resource manager again, so the next fixture starts from an empty one.
        CResourceManager::GetInstance().Release();
    }

    // The control is there and answers the toolkit interface the program uses it through.
    void ExpectControl(CControlUI* parent, const std::string& name, const char* iface = "Control")
    {
        // An ASSERT in a void helper returns from the helper only. A missing control is reported,
        // and the calling test goes on to the next name.
        CControlUI* control = window.FindIn(parent, name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_NE(control->GetInterface(iface), nullptr) << name << " is no " << iface;
    }

    CHeadlessHost host;
    SkinWindow window;
};

// A file that does not parse, or whose root tag nobody knows, builds nothing.
TEST_F(ShippedSkinTest, EveryShippedSkinFileBuilds)
{
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSkinDir)) {
        // res.xml is the resource list loaded at 653, not a control tree, so it is not built.
        if (entry.path().extension() != ".xml" || entry.path().filename() == "res.xml")
            continue;
        std::string file = std::filesystem::relative(entry.path(), kSkinDir).string();
        CDialogBuilder builder;
        // The path is relative to the skin folder, the form the builder resolves. No paint manager
        // is passed, so the test deletes the root itself afterwards.
        CControlUI* root = builder.Create(file, nullptr, &window, nullptr);
        EXPECT_NE(root, nullptr) << file << ": " << builder.GetLastErrorMessage();
        delete root;
        ++files;
    }
    // A floor on the file count, so a wrong folder or an empty scan does not pass by building
    // nothing.
    EXPECT_GE(files, 8);
}

TEST_F(ShippedSkinTest, MainWindowHoldsTheShellsControls)
{
    ASSERT_NE(window.GetPaintManager().GetRoot(), nullptr);
    SIZE size = window.GetPaintManager().GetInitSize();
    // The initial size comes from the skin and differs from the 800×572 the window was created
    // with.
    EXPECT_EQ(size.cx, 1000);
    EXPECT_EQ(size.cy, 640);
    const std::pair<const char*, const char*> controls[] = {
        {"closebtn", "Button"}, {"maxbtn", "Button"}, {"restorebtn", "Button"}, {"minbtn", "Button"},
        {"skinbtn", "Button"}, {"gamemodebtn", "Button"}, {"cloudbtn", "Button"}, {"smarteyesbtn", "Button"},
        {"setbtn", "Button"}, {"device_select_layout", "HorizontalLayout"}, {"device_switch", "TabLayout"},
        {"device_power_switch", "TabLayout"}, {"No_device_Link", "Container"}, {"Error_device_Link", "Container"},
        {"errordevice_connect_btn", "Button"}, {"errordevice_ok_btn", "Button"}, {"nodevice_ok_btn", "Button"},
        {"device_select_prev", "Button"}, {"device_select_next", "Button"}, {"str_test", "Label"},
        {"root", "VerticalLayout"},
    };
    for (const auto& [name, iface] : controls)
        ExpectControl(nullptr, name, iface);
    EXPECT_FALSE(window.Find("Error_device_Link")->IsVisible());
    EXPECT_FALSE(window.Find("str_test")->IsVisible());
}

TEST_F(ShippedSkinTest, KeyAndMacroPanelsHoldTheControlsTheProgramLooksUp)
{
    // Backslash paths, as the program writes them, must resolve too.
    CControlUI* keys = window.BuildInto("XML\\CustomControlXML\\KeySetControl.xml", "root");
    CControlUI* macros = window.BuildInto("XML\\CustomControlXML\\MacroControl.xml", "root");
    ASSERT_TRUE(keys && macros);
    EXPECT_EQ(keys->GetName(), "KeySetControlItem");
    EXPECT_EQ(macros->GetName(), "MacroControlItem");
    for (const char* name : {"keyset_function_combo", "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
                             "keyset_mousedpi_combo", "keyset_media_combo", "keyset_system_combo", "keyset_macro_combo",
                             "keyset_macro_over_combo", "keyset_gunkey_combo", "keyset_combokey_combo"})
        ExpectControl(keys, name, "Combo");
    for (const char* name : {"keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit", "keyset_mouseswing_speed_edit",
                             "keyset_mousewheel_num_edit", "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit",
                             "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit", "keyset_keyboard_text_edit",
                             "keyset_macro_cycle_edit"})
        ExpectControl(keys, name, "Edit");
    for (int i = 0; i < 5; ++i)
        ExpectControl(keys, "key_ComBox_check_" + std::to_string(i), "Option");
    for (const char* name : {"key_butt_keydefalut", "key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"})
        ExpectControl(keys, name, "Button");
    ExpectControl(keys, "function_switch_tablayout", "TabLayout");
    ExpectControl(keys, "keyset_layout", "Container");
    ExpectControl(keys, "keyset_macro_cycle_layout", "Container");
    // The category items carry their numbers, and each number has its page.
    auto* categories = static_cast<CContainerUI*>(window.FindIn(keys, "keyset_function_combo")->GetInterface("Container"));
    auto* pages = static_cast<CTabLayoutUI*>(window.FindIn(keys, "function_switch_tablayout")->GetInterface("TabLayout"));
    ASSERT_EQ(categories->GetCount(), 12);
    EXPECT_EQ(pages->GetCount(), 12);
    for (int i = 0; i < categories->GetCount(); ++i)
        EXPECT_EQ(categories->GetItemAt(i)->GetUserData(), std::to_string(i));

    for (const char* name : {"macro_name_list", "macro_action_list"})
        ExpectControl(macros, name, "List");
    for (const char* name : {"macro_btn_name_add", "macro_btn_name_sub", "macro_btn_name_edit", "macro_btn_import",
                             "macro_btn_export", "macro_btn_save", "macro_btn_cancel", "macro_btn_starredio",
                             "macro_btn_stopredio", "macro_btn_up", "macro_btn_down", "macro_btn_uptop", "macro_btn_downbottom",
                             "macro_btn_delete", "macro_btn_deleteall", "macro_inset_moveleftkey_btn",
                             "macro_inset_moverightkey_btn", "macro_inset_moveupkey_btn", "macro_inset_movedownkey_btn"})
        ExpectControl(macros, name, "Button");
    for (const char* name : {"macro_edit_macroname", "macro_fixed_time_edit", "mouse_x_left_edit", "mouse_x_right_edit",
                             "mouse_y_up_edit", "mouse_y_down_edit"})
        ExpectControl(macros, name, "Edit");
    ExpectControl(macros, "macro_check_time", "Option");
    for (const char* name : {"macro_action_layout", "mouse_move_layout", "macro_name_tab", "macro_tab_macroaction_edit",
                             "macro_tab_macrodelay_edit"})
        ExpectControl(macros, name, "Container");

    CDialogBuilder builder;
    // Built with no callback and no paint manager. Only the menu's direct items are collected
    // below.
    CControlUI* menu = builder.Create("XML\\Menus\\macro_action_menu.xml", nullptr, nullptr, nullptr);
    ASSERT_NE(menu, nullptr) << builder.GetLastErrorMessage();
    std::set<std::string> items;
    auto* rows = static_cast<CContainerUI*>(menu->GetInterface("Container"));
    for (int i = 0; i < rows->GetCount(); ++i)
        items.insert(rows->GetItemAt(i)->GetName());
    for (const char* name : {"redio_previous_record_time", "redio_later_ignore_time", "macro_action_edit", "left_click",
                             "back_up", "forward_down"})
        EXPECT_EQ(items.count(name), 1u) << name;
    delete menu;
}

TEST_F(ShippedSkinTest, TilePowerTileAndTrayMenuHoldTheirNamedControls)
{
    CControlUI* tile = window.BuildInto("XML\\CustomControlXML\\DeviceOption.xml", "device_select_layout");
    // Each subtree is added to the container the program puts it in, so FindIn finds its controls
    // under the main window's paint manager.
    CControlUI* power = window.BuildInto("XML\\CustomControlXML\\MpDevicePower.xml", "device_power_switch");
    ASSERT_TRUE(tile && power);
    EXPECT_STREQ(tile->GetClass(), "DeviceOption");
    EXPECT_STREQ(power->GetClass(), "MpDevicePower");
    ExpectControl(tile, "device_select", "Option");
    ExpectControl(tile, "synchro_device_select", "Option");
    ExpectControl(tile, "device_select_name", "Label");
    for (const char* name : {"device_power_Layout", "device_power_value", "device_wuxian_logo", "device_power_status",
                             "device_phone_type"})
        ExpectControl(power, name);
    ExpectControl(power, "device_Power_progress", "Progress");

    CDialogBuilder builder;
    CControlUI* menu = builder.Create("menu.xml", nullptr, nullptr, nullptr);
    ASSERT_NE(menu, nullptr) << builder.GetLastErrorMessage();
    EXPECT_NE(menu->GetInterface("Menu"), nullptr);
    bool hasExit = false;
    auto* items = static_cast<CContainerUI*>(menu->GetInterface("Container"));
    for (int i = 0; i < items->GetCount(); ++i)
        hasExit |= items->GetItemAt(i)->GetName() == "exit";
    EXPECT_TRUE(hasExit);
    delete menu;
}

// The recoil pattern editor's subtree has every control the editor looks up.
TEST_F(ShippedSkinTest, RecoilEditorHoldsItsNamedControls)
{
    CControlUI* editor = window.BuildInto("XML\\CustomControlXML\\ShootControl.xml", "device_switch");
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->GetClass(), "ShootControl");
    EXPECT_EQ(editor->GetName(), "ShootControlItem");
    // Four gun options and thirty bullet options are looked up by these numbered names.
    for (int gun = 0; gun < 4; ++gun)
        ExpectControl(editor, "shoot_gun_op_" + std::to_string(gun), "Option");
    for (int shot = 0; shot < 30; ++shot)
        ExpectControl(editor, "bullet_op_" + std::to_string(shot), "Option");
    ExpectControl(editor, "shoot_image_display_switch", "TabLayout");
    // One picture page per gun option.
    EXPECT_EQ(static_cast<CTabLayoutUI*>(window.FindIn(editor, "shoot_image_display_switch")->GetInterface("TabLayout"))->GetCount(), 4);
    ExpectControl(editor, "bullet_select_index", "Label");
    for (const char* name : {"bullet_x_check", "bullet_y_check"})
        ExpectControl(editor, name, "Option");
    for (const char* name : {"bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"})
        ExpectControl(editor, name, "Edit");
    for (const char* name : {"bullet_selected_prev", "bullet_selected_next", "shootdate_import_btn", "shootdate_export_btn",
                             "shootdate_save_btn", "shootdate_reset_btn"})
        ExpectControl(editor, name, "Button");
    ExpectControl(editor, "shoot_pattern_chart");
}

// The lighting panel holds every control and group its operations and layout rules name, with
// fourteen presets (a handler may be asked about "color_option_12").
TEST_F(ShippedSkinTest, LightingPanelHoldsItsNamedControls)
{
    CControlUI* panel = window.BuildInto("XML\\CustomControlXML\\LightControl.xml", "device_switch");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetClass(), "LightControl");
    EXPECT_EQ(std::string(panel->GetName()), "LightControlItem");
    const std::pair<const char*, const char*> controls[] = {
        {"light_combo_modeSelect", "Combo"},   {"deng_light_slider", "Slider"},     {"deng_speed_slider", "Slider"},
        {"deng_edit_R", "Edit"},               {"deng_edit_G", "Edit"},             {"deng_edit_B", "Edit"},
        {"deng_Color_Pallet", "ColorPalette"}, {"deng_colordp_btn", "Button"},      {"deng_7color_check", "Option"},
        {"deng_FXL_check", "Option"},          {"deng_FXR_check", "Option"},        {"deng_same_mode", "Button"},
        {"lighteffect_layout", "Container"},   {"deng_color_layout", "Container"},  {"colorpallet_layout", "Container"},
        {"deng_light_layout", "Container"},    {"deng_speed_layout", "Container"},  {"deng_fx_layout", "Container"},
        {"light_effect_name_edit", "Edit"},    {"light_effect_save_btn", "Button"}, {"light_effect_delete_btn", "Button"},
    };
    for (const auto& [name, iface] : controls)
        ExpectControl(panel, name, iface);
    // Fourteen presets, numbered color_option_0 to color_option_13.
    for (int n = 0; n < 14; ++n)
        ExpectControl(panel, "color_option_" + std::to_string(n), "Button");
}

// One case per device page. A field of 0 or an empty list means that kind of check is skipped for
// the page.
struct PageCase {
    const char* file;
    int keys;       // "key_0".."key_<keys-1>" on the picture
    int lights;     // "light_0".."light_<lights-1>" on the picture
    int functionPanels;  // pages of "device_function_switch" that ShowFunctionPanel may select
    int keyPanels;       // pages of "device_key_function_switch"
    std::vector<const char*> tabs;
    std::vector<int> numbers; // the spot numbers when they are not 0..count-1 (the keyboard's key numbers)
};

// The keys of the keyboard's full-size picture by their factory key numbers: function row, media
// keys, the main, navigation and number blocks without the ISO and Japanese keys, the macro column.
std::vector<int> KeyboardSpotNumbers()
{
    std::vector<int> numbers;
    // Adds first to last with both ends included. The five ranges add 18 + 41 + 16 + 16 + 20 = 111
    // numbers, skipping 18–20, 62, 79–83 and 100–104.
    auto add = [&](int first, int last) {
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
    };
    add(0, 17);
    add(21, 61);
    add(63, 78);
    add(84, 99);
    add(105, 124);
    return numbers;
}

// What the device base class binds on each page: the spots on the picture are direct children
// of the one selection panel (its rubber band looks at direct children only), and the two tab
// layouts have every page the function types of the page's tabs switch to.
TEST_F(ShippedSkinTest, EachDevicePageHoldsItsSpotsTabsAndFunctionPanels)
{
    const PageCase pages[] = {
        {"XML\\DeviceXml\\mousedevice.xml", 11, 15, 5, 2,
         {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab", "otherset_Op_tab"}},
        {"XML\\DeviceXml\\keyboarddevice.xml", 0, 0, 4, 2,
         {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"}, KeyboardSpotNumbers()},
        {"XML\\DeviceXml\\mousepaddevice.xml", 0, 15, 1, 3, {"deng_Op_tab", "system_Op_tab"}},
        {"XML\\DeviceXml\\hs6533device.xml", 0, 13, 2, 3,
         {"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
    };
    for (const PageCase& page : pages) {
        SCOPED_TRACE(page.file);
        CControlUI* root = window.BuildInto(page.file, "device_switch");
        ASSERT_NE(root, nullptr);
        CPaintManagerUI& pm = window.GetPaintManager();
        CControlUI* panel = pm.FindSubControlByClass(root, "SelectPanel");
        ASSERT_NE(panel, nullptr);
        // Index 1 asks for a second SelectPanel under the root. Null means the page has exactly
        // one.
        EXPECT_EQ(pm.FindSubControlByClass(root, "SelectPanel", 1), nullptr) << "one selection panel per page";
        std::set<std::string> spots;
        auto* spotList = static_cast<CContainerUI*>(panel->GetInterface("Container"));
        // Only direct children of the panel with class DeviceKeyButton are spots. Other children
        // are ignored, and a repeated name fails.
        for (int i = 0; i < spotList->GetCount(); ++i) {
            CControlUI* spot = spotList->GetItemAt(i);
            if (std::string(spot->GetClass()) == "DeviceKeyButton") {
                EXPECT_TRUE(spots.insert(spot->GetName()).second) << "two spots named " << spot->GetName();
            }
        }
        for (int i = 0; i < page.keys; ++i)
            EXPECT_TRUE(spots.count("key_" + std::to_string(i))) << "key_" << i;
        for (int i = 0; i < page.lights; ++i)
            EXPECT_TRUE(spots.count("light_" + std::to_string(i))) << "light_" << i;
        for (int n : page.numbers) {
            EXPECT_TRUE(spots.count("key_" + std::to_string(n))) << "key_" << n;
            EXPECT_TRUE(spots.count("light_" + std::to_string(n))) << "light_" << n;
        }
        if (!page.numbers.empty())
            EXPECT_EQ(spots.size(), 2 * page.numbers.size()) << "a key and a light for each key, nothing else";
        auto* functions = static_cast<CTabLayoutUI*>(window.FindIn(root, "device_function_switch")->GetInterface("TabLayout"));
        auto* keyFunctions = static_cast<CTabLayoutUI*>(window.FindIn(root, "device_key_function_switch")->GetInterface("TabLayout"));
        // Both tab layouts must exist before their page counts are read.
        ASSERT_TRUE(functions && keyFunctions);
        // A page may have more tab pages than it needs, but not fewer.
        EXPECT_GE(functions->GetCount(), page.functionPanels);
        EXPECT_GE(keyFunctions->GetCount(), page.keyPanels);
        // Both layouts must start on page 0.
        EXPECT_EQ(functions->GetCurSel(), 0);
        EXPECT_EQ(keyFunctions->GetCurSel(), 0);
        for (const char* tab : page.tabs)
            ExpectControl(root, tab, "Option");
    }
}

// Every draw string of every shipped skin names a picture that loads, and so do the tile and
// power pictures the program sets by name (shipped as SVG beside the names the code uses).
TEST_F(ShippedSkinTest, EveryPictureTheSkinsAndTheProgramNameIsShipped)
{
    // Attribute names are lower-cased before lookup, so "BkImage" and "bkimage" both count.
    static const std::set<std::string> imageAttributes = {
        "bkimage", "foreimage", "normalimage", "hotimage", "pushedimage", "focusedimage", "disabledimage",
        "selectedimage", "selectedhotimage", "lightimage", "keysetimage", "thumbimage", "handimage"};
    std::set<std::string> pictures;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSkinDir)) {
        if (entry.path().extension() != ".xml")
            continue;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str())) << entry.path();
        for (pugi::xpath_node found : doc.select_nodes("//*"))
            for (pugi::xml_attribute attr : found.node().attributes())
                if (imageAttributes.count(ToLowerAscii(attr.name()))) {
                    TDrawInfo info;
                    // Parse splits the draw string and keeps the picture's name in sImageName. The
                    // set drops repeats, so each picture is loaded once below.
                    info.Parse(attr.value());
                    pictures.insert(info.sImageName);
                }
    }
    // Seven device kinds × four states give 28 names, for example
    // "common/device_ico/kb_device_normal.svg".
    for (const char* kind : {"kb", "ms", "hard_mp", "soft_mp", "hd", "hub", "unknow"})
        for (const char* state : {"normal", "selected", "synchro_normal", "synchro_selected"})
            pictures.insert(std::string("common/device_ico/") + kind + "_device_" + state + ".svg");
    // Seven power and phone pictures that the code sets by name.
    for (const char* power : {"powered", "powering", "power", "Phone_type_iphone", "Phone_type_samsung",
                              "Phone_type_other", "Phone_type_no_device"})
        pictures.insert(std::string("power/") + power + ".svg");
    for (const std::string& picture : pictures)
        EXPECT_NE(CPaintManagerUI::GetImageShared(picture), nullptr) << picture;
}

} // namespace
