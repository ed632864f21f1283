// The route table against the shipped skins: every control of the main window that raises a
// notification reaches an owner through a row, unless it is one the owners only read; and every
// row names a control some skin (or the code that builds rows of controls) has.

#include "app/ControlRouter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSkinDir = fs::path(QV742_TEST_SOURCE_DIR) / "data/skin";

// Skins of the other windows, whose controls never reach the main window.
const std::set<std::string> kOtherWindows = {"msg.xml",     "PalletDialog.xml", "setwnd.xml",
                                             "AboutWnd.xml", "skin.xml",        "music.xml",
                                             "device_Update_list_item.xml"};

// What a tag raises, by the notification types the toolkit sends for it.
const std::map<std::string, std::vector<std::string>> kRaises = {
    {"Button", {"click"}},
    {"HandImgButton", {"click"}},
    {"Option", {"click", "selectchanged"}},
    {"CheckBox", {"click", "selectchanged"}},
    {"HandImgSelectButton", {"click", "selectchanged"}},
    {"DeviceKeyButton", {"click", "dbclick"}},
    {"Slider", {"valuechanged", "movevaluechanged"}},
    {"Combo", {"itemselect"}},
    {"List", {"itemselect", "itemactivate"}},
    {"Edit", {"setfocus", "killfocus", "textchanged"}},
    {"RichEdit", {"setfocus", "killfocus", "textchanged"}},
    {"ColorPalette", {"colorchanged"}},
    {"SelectPanel", {"click_select_end"}},
    {"MenuElement", {ControlRouter::kMenuClick}},
};

// Controls whose notifications nobody acts on: their owners read them when another control
// acts (names, delays, the step list), or they stay hidden. "light_" is the row of preview keys.
const std::set<std::string> kOnlyRead = {
    "cloudbtn",           "gamemodebtn",          "smarteyesbtn",           "custom_eq_name_edit",
    "device_app_combo",   "device_app_edit",      "device_profile_name_edit", "device_setkeyinfo_list",
    "light_effect_name_edit", "macro_action_list", "macro_check_time",      "macro_edit_macroname",
    "macro_fixed_time_edit", "mouse_x_left_edit",  "mouse_x_right_edit",    "mouse_y_down_edit",
    "mouse_y_up_edit",    "repeat_input_richedit", "hs6533_device_key_light",
    "mousepad_device_key_light", "light_"};

// Rows of controls the panels build in code, one per macro step.
const std::set<std::string> kBuiltInCode = {"macro_action", "macro_delay"};

struct SkinControl {
    std::string tag;
    std::string name;
    std::string file;
};

std::vector<SkinControl> MainWindowControls()
{
    std::vector<SkinControl> controls;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSkinDir)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".xml" || kOtherWindows.count(file) || file == "res.xml")
            continue;
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(entry.path().c_str())) << file;
        for (const pugi::xpath_node& node : doc.select_nodes("//*[@name]"))
            controls.push_back({node.node().name(), node.node().attribute("name").value(), file});
    }
    return controls;
}

bool OnlyRead(const std::string& name)
{
    const size_t underscore = name.find_last_of('_');
    return kOnlyRead.count(name) || (underscore != std::string::npos && kOnlyRead.count(name.substr(0, underscore + 1)));
}

TEST(RouteTable, EverySkinControlThatRaisesReachesAnOwnerAndEveryRowHasItsControl)
{
    const std::vector<SkinControl> controls = MainWindowControls();
    ASSERT_GT(controls.size(), 300u);
    for (const SkinControl& control : controls) {
        auto raises = kRaises.find(control.tag);
        if (raises == kRaises.end() || OnlyRead(control.name))
            continue;
        bool routed = false;
        for (const std::string& type : raises->second)
            routed = routed || ControlRouter::Find(type, control.name) != nullptr;
        EXPECT_TRUE(routed) << control.tag << " \"" << control.name << "\" in " << control.file
                            << " raises notifications no route hands to an owner";
    }
    for (const ControlRoute& route : ControlRouter::Routes()) {
        if (!route.name || kBuiltInCode.count(route.name))
            continue;
        bool named = false;
        for (const SkinControl& control : controls)
            named = named || ControlRouter::Names(route, control.name);
        EXPECT_TRUE(named) << "the row " << route.type << " \"" << route.name << "\" names a control no skin has";
    }
}

} // namespace
