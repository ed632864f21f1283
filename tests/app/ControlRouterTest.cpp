/*
 * Checks how ControlRouter maps a toolkit notification, by its type and its sender's name, to a
 * route that names the owner handling it, and which device kinds each owner serves. Each case
 * builds a bare named control and a notification for it, then compares whether a route is found
 * and, when one is, its owner. The cases show that names match either by a prefix followed by an
 * index or in full, that some rows ignore case while others do not, and that the notification type
 * decides the route as well as the name.
 */
#include "app/ControlRouter.h"

#include "device/DeviceKind.h"
#include "toolkit/ControlUI.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* type;
    const char* name;
    bool routed;
    // Compared only for rows where routed is true.
    RouteOwner owner;
};

TEST(ControlRouter, FindsRowsOfIndexedControlsAndExactNames)
{
    // The DPI slider routes under either value type and with any trailing index. The tavix slider
    // routes only on a move. Key and system rows ignore case. Windowinit routes whatever the
    // sender's name, and a name without an underscore finds no row.
    const Case cases[] = {
        {"valuechanged", "DPI_slider_3", true, RouteOwner::MousePage},
        {"movevaluechanged", "DPI_slider_0", true, RouteOwner::MousePage},
        {"valuechanged", "tavix_DPI_slider_2", false, RouteOwner::MousePage}, // moves only
        {"click", "key_7", true, RouteOwner::KeyPanel},
        {"click", "key_butt_keysave", true, RouteOwner::KeyPanel},
        {"click", "KEY_BUTT_KEYSAVE", true, RouteOwner::KeyPanel},
        {"click", "Macro_Inset_MoveLeftKey_Btn", false, RouteOwner::MacroPanel}, // case-sensitive row
        {"click", "macro_inset_moveleftkey_btn", true, RouteOwner::MacroPanel},
        {"killfocus", "bullet_x_eidt", true, RouteOwner::ShootPanel},
        {"itemselect", "logo_led_mode_combo", true, RouteOwner::MousePage},
        {"click", "nounderscore", false, RouteOwner::MousePage},
        {"click", "color_option_12", true, RouteOwner::LightPanel},
        {"click", "deng_colordp_btn", true, RouteOwner::LightPanel},
        {"click", "light_effect_save_btn", true, RouteOwner::LightPanel},
        {"killfocus", "deng_edit_G", true, RouteOwner::LightPanel},
        {"click", "MinBtn", true, RouteOwner::SystemCommand},
        {"click", "windowdeviceset_1", true, RouteOwner::DesktopSettings},
        {"click", "WindowDeviceSet_1", false, RouteOwner::DesktopSettings}, // case-sensitive row
        {"selectchanged", "Device_Select", false, RouteOwner::DeviceTile},  // case-sensitive row
        {"selectchanged", "magic_Op_tab", true, RouteOwner::FunctionTab},
        {"windowinit", "anything", true, RouteOwner::WindowInit},
        {"windowsize", "root_", false, RouteOwner::DisplayResized},
        {ControlRouter::kMenuClick, "exit", true, RouteOwner::Quit},
        {ControlRouter::kMenuClick, "left_click", true, RouteOwner::MacroMenu},
    };
    for (const Case& c : cases) {
        // The control lives on the stack for one pass only, and the notification keeps nothing but
        // a pointer to it.
        CControlUI control;
        control.SetName(c.name);
        TNotifyUI msg;
        msg.sType = c.type;
        msg.pSender = &control;
        const ControlRoute* route = ControlRouter::Find(msg);
        EXPECT_EQ(route != nullptr, c.routed) << c.type << " " << c.name;
        if (route && c.routed) {
            EXPECT_EQ(route->owner, c.owner) << c.name;
        }
    }
}

TEST(ControlRouter, ControlsReachOnlyTheKindsTheyServe)
{
    // Receivers and the mouse pad are served by the same owners as the products named in these
    // checks.
    EXPECT_TRUE(ControlRouter::Serves(RouteOwner::MousePage, kDeviceMouseReceiver));
    EXPECT_FALSE(ControlRouter::Serves(RouteOwner::MousePage, kDeviceKeyboard));
    EXPECT_TRUE(ControlRouter::Serves(RouteOwner::KeyPanel, kDeviceKeyboardReceiver));
    EXPECT_FALSE(ControlRouter::Serves(RouteOwner::VoicePanel, kDeviceMouse));
    EXPECT_TRUE(ControlRouter::Serves(RouteOwner::LightPanel, kDeviceMousePad));
}

} // namespace
