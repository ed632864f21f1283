/*
 * Sends each toolkit notification to the part of the program that owns it. A notification is
 * matched by its type and its sender's name against the ordered table kRoutes, and the first
 * matching row gives a RouteOwner and, for some rows, an extra value such as a system command or a
 * tab number. Serves then decides whether that owner applies to the current device's kind, and
 * ToPage delivers the notification to the device's light panel or its page. Find and Routes only
 * read the table, so its order is the only precedence the routing has.
 */
#include "app/ControlRouter.h"

#include "app/LightingHandover.h"
#include "device/COrlithUSBDevice.h"
#include "device/DeviceKind.h"
#include "device/DeviceLightOwner.h"
#include "panels/CLightControlUI.h"
#include "panels/LightPanelView.h"
#include "toolkit/ControlUI.h"
#include "toolkit/UIDefs.h"
#include "toolkit/UIParse.h"

#include <cstring>

namespace {

using O = RouteOwner;

// First match wins; a name of one row never matches another row of the same type.
const ControlRoute kRoutes[] = {
    {"windowinit", nullptr, false, false, O::WindowInit},
    {"windowsize", "root", false, true, O::DisplayResized},
    {"click", "closebtn", false, false, O::CloseButton},
    {"click", "minbtn", false, false, O::SystemCommand, SC_MINIMIZE},
    {"click", "maxbtn", false, false, O::SystemCommand, SC_MAXIMIZE},
    {"click", "restorebtn", false, false, O::SystemCommand, SC_RESTORE},
    {"click", "skinbtn", false, false, O::SkinPicker},
    {"click", "setbtn", false, false, O::Settings},
    {"click", LightingHandover::kStatusControl, false, false, O::LightingHandover},
    {"click", "nodevice_ok_btn", false, false, O::HideToTray},
    {"click", "errordevice_ok_btn", false, false, O::HideToTray},
    {"click", "errordevice_connect_btn", false, false, O::RepairMouse},
    {"click", "windowdeviceset_", true, true, O::DesktopSettings},
    {"click", "device_select_prev", false, false, O::PreviousDevice},
    {"click", "device_select_next", false, false, O::NextDevice},
    {"selectchanged", "device_select", false, true, O::DeviceTile},
    {"selectchanged", "synchro_device_select", false, true, O::SyncMark},
    {"selectchanged", "deng_Op_tab", false, true, O::FunctionTab, 1},
    {"selectchanged", "key_Op_tab", false, true, O::FunctionTab, 2},
    {"selectchanged", "macro_Op_tab", false, true, O::FunctionTab, 3},
    {"selectchanged", "system_Op_tab", false, true, O::FunctionTab, 4},
    {"selectchanged", "cursor_Op_tab", false, true, O::FunctionTab, 5},
    {"selectchanged", "6533_voice_Op_tab", false, true, O::FunctionTab, 6},
    {"selectchanged", "magic_Op_tab", false, true, O::FunctionTab, 7},
    {"selectchanged", "Virtual7.1_Op_tab", false, true, O::FunctionTab, 8},
    {"selectchanged", "otherset_Op_tab", false, true, O::FunctionTab, 9},
    {"itemselect", "device_profile_combo", false, true, O::ProfileChoice},
    {ControlRouter::kMenuClick, "show", false, true, O::ShowFromTray},
    {ControlRouter::kMenuClick, "exit", false, true, O::Quit},
    {ControlRouter::kMenuClick, nullptr, false, false, O::MacroMenu},

    {"click", "key_", true, false, O::KeyPanel},
    {"click", "color_option_", true, false, O::LightPanel},
    {"click", "audiocolor_option_", true, false, O::AudioLight},
    {"click", "DPI_color_option_", true, false, O::MousePage},
    {"click", "default_btn", false, false, O::ProfilePanel},
    {"click", "reset_repeat_btn", false, false, O::KeyboardPage},
    {"click", "device_add_btn", false, false, O::ProfilePanel},
    {"click", "device_sub_btn", false, false, O::ProfilePanel},
    {"click", "device_export_btn", false, false, O::ProfilePanel},
    {"click", "device_import_btn", false, false, O::ProfilePanel},
    {"click", "device_copy_btn", false, false, O::ProfilePanel},
    {"click", "device_reset_btn", false, false, O::ProfilePanel},
    {"click", "device_profile_edit_save_btn", false, false, O::ProfilePanel},
    {"click", "profile_fun_spread_btn", false, true, O::ProfilePanel},
    {"click", "device_app_link_btn", false, false, O::ProfilePanel},
    {"click", "device_app_unlink_btn", false, false, O::ProfilePanel},
    {"click", "device_app_default_btn", false, false, O::ProfilePanel},
    {"click", "key_butt_keysave", false, false, O::KeyPanel},
    {"click", "key_butt_keydefalut", false, false, O::KeyPanel},
    {"click", "key_butt_keycancel", false, false, O::KeyPanel},
    {"click", "key_butt_prosave", false, false, O::KeyPanel},
    {"click", "macro_btn_starredio", false, false, O::MacroPanel},
    {"click", "macro_btn_stopredio", false, false, O::MacroPanel},
    {"click", "macro_btn_name_add", false, false, O::MacroPanel},
    {"click", "macro_btn_name_sub", false, false, O::MacroPanel},
    {"click", "macro_btn_name_edit", false, false, O::MacroPanel},
    {"click", "macro_btn_save", false, false, O::MacroPanel},
    {"click", "macro_btn_cancel", false, false, O::MacroPanel},
    {"click", "macro_btn_export", false, false, O::MacroPanel},
    {"click", "macro_btn_import", false, false, O::MacroPanel},
    {"click", "macro_btn_up", false, false, O::MacroPanel},
    {"click", "macro_btn_down", false, false, O::MacroPanel},
    {"click", "macro_btn_uptop", false, false, O::MacroPanel},
    {"click", "macro_btn_downbottom", false, false, O::MacroPanel},
    {"click", "macro_btn_delete", false, false, O::MacroPanel},
    {"click", "macro_btn_deleteall", false, false, O::MacroPanel},
    {"click", "macro_inset_moveleftkey_btn", false, true, O::MacroPanel},
    {"click", "macro_inset_moverightkey_btn", false, true, O::MacroPanel},
    {"click", "macro_inset_moveupkey_btn", false, true, O::MacroPanel},
    {"click", "macro_inset_movedownkey_btn", false, true, O::MacroPanel},
    {"click", "shootdate_save_btn", false, false, O::ShootPanel},
    {"click", "shootdate_reset_btn", false, false, O::ShootPanel},
    {"click", "shootdate_import_btn", false, false, O::ShootPanel},
    {"click", "shootdate_export_btn", false, false, O::ShootPanel},
    {"click", "bullet_selected_prev", false, false, O::ShootPanel},
    {"click", "bullet_selected_next", false, false, O::ShootPanel},
    {"click", "custom_bright_color_btn", false, false, O::KeyboardPage},
    {"click", "custom_off_color_btn", false, false, O::KeyboardPage},
    {"click", "deng_same_mode", false, false, O::SyncLight},
    {"click", "deng_colordp_btn", false, false, O::LightPanel},
    {"click", "light_effect_save_btn", false, false, O::LightPanel},
    {"click", "light_effect_delete_btn", false, false, O::LightPanel},
    {"click", "hs_EQ_btn_save", false, false, O::VoicePanel},
    {"click", "hs_EQ_btn_delete", false, false, O::VoicePanel},
    {"click", "hs_EQ_btn_rename", false, false, O::VoicePanel},
    {"click", "Close_bkColor_btn", false, false, O::AudioLight},
    {"click", "music_setting_btn", false, false, O::AudioLight},

    {"selectchanged", "DPI_enable_check_", true, false, O::MousePage},
    {"selectchanged", "DPI_select_check_", true, false, O::MousePage},
    {"selectchanged", "polling_rate_option_", true, false, O::ReportRate},
    {"selectchanged", "Silent_Altitude_option_", true, false, O::MousePage},
    {"selectchanged", "Linear_Calibration_option_", true, false, O::MousePage},
    {"selectchanged", "Ripple_option_", true, false, O::MousePage},
    {"selectchanged", "mouse_device_seting_option_", true, false, O::MousePage},
    {"selectchanged", "pointer_precision_check", false, false, O::MousePage},
    {"selectchanged", "scrolls_page_check", false, false, O::MousePage},
    {"selectchanged", "repeat_delay_check_", true, false, O::KeyboardPage},
    {"selectchanged", "winlockflag_option", false, false, O::KeyboardPage},
    {"selectchanged", "wflag_option", false, false, O::KeyboardPage},
    {"selectchanged", "6flag_option", false, false, O::KeyboardPage},
    {"selectchanged", "shoot_gun_op_", true, false, O::ShootPanel},
    {"selectchanged", "bullet_op_", true, false, O::ShootPanel},
    {"selectchanged", "bullet_x_check", false, false, O::ShootPanel},
    {"selectchanged", "bullet_y_check", false, false, O::ShootPanel},
    {"selectchanged", "magic_option_", true, false, O::VoicePanel},
    {"selectchanged", "magic_enable_option", false, false, O::VoicePanel},
    {"selectchanged", "6533_eq_option_", true, false, O::VoicePanel},
    {"selectchanged", "6533_MicIn_option", false, false, O::VoicePanel},
    {"selectchanged", "6533_MicMoniter_option", false, false, O::VoicePanel},
    {"selectchanged", "6533_surround_option", false, false, O::VoicePanel},
    {"selectchanged", "6533_reverb_option", false, false, O::VoicePanel},
    {"selectchanged", "6533_reverb_env_", true, false, O::VoicePanel},
    {"selectchanged", "key_ComBox_check_", true, false, O::KeyPanel},
    {"selectchanged", "deng_FXL_check", false, false, O::LightPanel},
    {"selectchanged", "deng_FXR_check", false, false, O::LightPanel},
    {"selectchanged", "deng_7color_check", false, false, O::LightPanel},
    {"selectchanged", "deng_7audiocolor_check", false, false, O::AudioLight},
    {"selectchanged", "audio_BkColor_check", false, false, O::AudioLight},
    {"selectchanged", "audio_FgColor_check", false, false, O::AudioLight},

    {"value", "DPI_slider_", true, false, O::MousePage},
    {"movevaluechanged", "tavix_DPI_slider_", true, false, O::MousePage},
    {"value", "pointer_speed_slider", false, false, O::MousePage},
    {"value", "scroll_speed_slider", false, false, O::MousePage},
    {"value", "double_click_slider", false, false, O::MousePage},
    {"value", "repeat_rate_slider", false, false, O::KeyboardPage},
    {"value", "deng_light_slider", false, false, O::LightPanel},
    {"value", "deng_speed_slider", false, false, O::LightPanel},
    {"colorchanged", "deng_Color_Pallet", false, false, O::LightPanel},
    {"value", "6533_eq_hz_slider_", true, false, O::VoicePanel},
    {"value", "6533_MicIn_slider", false, false, O::VoicePanel},
    {"value", "6533_MicMoniter_slider", false, false, O::VoicePanel},
    {"value", "R_light_slider", false, false, O::AudioLight},
    {"value", "G_light_slider", false, false, O::AudioLight},
    {"value", "B_light_slider", false, false, O::AudioLight},
    {"colorchanged", "deng_audioColor_Pallet", false, false, O::AudioLight},
    {"click", "deng_audiocolordp_btn", false, false, O::AudioLight},
    {"click_select_end", "mouse_device_key_light", false, false, O::LightPanel},
    {"click_select_end", "keyboard_device_key_light", false, false, O::KeyboardPage},

    {"itemselect", "light_combo_modeSelect", false, false, O::LightMode},
    {"itemselect", "light_combo_custommodeSelect", false, false, O::LightPanel},
    {"itemselect", "light_combo_ZZCCmodeSelect", false, false, O::LightPanel},
    {"itemselect", "light_combo_audiomodeSelect", false, false, O::AudioLightMode},
    {"itemselect", "keyset_function_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_macro_over_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_mousekey_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_mouseswing_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_mousewheel_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_mousedpi_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_media_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_system_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_macro_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_gunkey_combo", false, false, O::KeyPanel},
    {"itemselect", "keyset_combokey_combo", false, false, O::KeyPanel},
    {"itemselect", "Anti_Shake_combo_timeSelect", false, false, O::MousePage},
    {"itemselect", "ble_sleep1_combo", false, false, O::MousePage},
    {"itemselect", "ble_sleep2_combo", false, false, O::MousePage},
    {"itemselect", "device_sleep1_combo", false, false, O::MousePage},
    {"itemselect", "device_sleep2_combo", false, false, O::MousePage},
    {"itemselect", "logo_led_mode_combo", false, false, O::MousePage},
    {"itemselect", "macro_name_list", false, false, O::MacroPanel},
    {"itemactivate", "macro_action", false, true, O::MacroPanel},
    {"textchanged", "macro_delay", false, true, O::MacroPanel},
    {"itemselect", "custom_eq_name_combo", false, false, O::VoicePanel},

    {"killfocus", "DPI_edit_", true, false, O::MousePage},
    {"killfocus", "tavix_DPI_edit_", true, false, O::MousePage},
    {"killfocus", "deng_edit_R", false, false, O::LightPanel},
    {"killfocus", "deng_edit_G", false, false, O::LightPanel},
    {"killfocus", "deng_edit_B", false, false, O::LightPanel},
    {"killfocus", "deng_audioedit_R", false, false, O::AudioLight},
    {"killfocus", "deng_audioedit_G", false, false, O::AudioLight},
    {"killfocus", "deng_audioedit_B", false, false, O::AudioLight},
    {"killfocus", "bullet_x_eidt", false, false, O::ShootPanel},
    {"killfocus", "bullet_y_eidt", false, false, O::ShootPanel},
    {"killfocus", "bullet_delay_eidt", false, false, O::ShootPanel},
    {"killfocus", "macro_delay", false, false, O::MacroPanel},
    {"setfocus", "keyset_keyboard_text_edit", false, true, O::KeyPanel},
    {"killfocus", "keyset_keyboard_text_edit", false, true, O::KeyPanel},
    {"killfocus", "keyset_mouseswing_num_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_mouseswing_delay_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_mouseswing_speed_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_mousewheel_num_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_mousewheel_delay_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_mousewheel_speed_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_mousefire_interval_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_mousefire_num_edit", false, false, O::KeyPanel},
    {"killfocus", "keyset_macro_cycle_edit", false, false, O::KeyPanel},
};

// Case-sensitive rows compare exactly; all others compare through EqualsNoCase, so "DEVICE_SELECT"
// meets a case-insensitive "device_select" row.
bool SameText(const std::string& a, const char* b, bool caseSensitive)
{
    return caseSensitive ? a == b : EqualsNoCase(a, b);
}

// The row's type is read as text, so the table's type strings and the toolkit's notification types
// must be spelled the same.
bool TypeMatches(const std::string& type, const ControlRoute& route)
{
    // A "value" row stands for both slider notifications: a release ("valuechanged") and a drag
    // ("movevaluechanged") from "pointer_speed_slider" both reach its MousePage row.
    if (std::strcmp(route.type, "value") == 0)
        return type == "valuechanged" || type == "movevaluechanged";
    // Every other row needs its exact type, so "movevaluechanged" from "tavix_DPI_slider_2" meets
    // only its own row and not a "value" row with another prefix.
    return type == route.type;
}

} // namespace

// "DPI_slider_3" matches the row "DPI_slider_": the name splits at its last '_' into that prefix.
bool ControlRouter::Names(const ControlRoute& route, const std::string& name)
{
    // A row without a name takes any sender, including one with an empty name.
    if (!route.name)
        return true;
    // A row that is not indexed needs the whole name, so "macro_btn_up" does not match
    // "macro_btn_uptop".
    if (!route.indexed)
        return SameText(name, route.name, route.caseSensitive);
    // A name without any '_' can never match an indexed row.
    auto underscore = name.find_last_of('_');
    // The prefix is compared whole, not as a start of the name: "DPI_color_option_2" yields
    // "DPI_color_option_", which differs from "color_option_", so each of those two rows takes
    // only its own controls. A longer name such as "6533_eq_hz_slider_4" still splits at its last
    // '_', into "6533_eq_hz_slider_".
    return underscore != std::string::npos && SameText(name.substr(0, underscore + 1), route.name, route.caseSensitive);
}

const ControlRoute* ControlRouter::Find(const TNotifyUI& msg)
{
    // A notification without a sender is matched under an empty name, which only rows without a
    // name accept.
    return Find(msg.sType, msg.pSender ? std::string(msg.pSender->GetName()) : std::string());
}

// Returns a pointer into the static table, valid for the whole run, or null when no row matches.
const ControlRoute* ControlRouter::Find(const std::string& type, const std::string& name)
{
    // Rows are tried top to bottom and the first match wins. This is why the menu rows named
    // "show" and "exit" stand before the nameless MacroMenu row: that row takes every other menu
    // click and would hide them if placed first.
    for (const ControlRoute& route : kRoutes) {
        if (TypeMatches(type, route) && Names(route, name))
            return &route;
    }
    return nullptr;
}

// A view of the static table in its matching order, for callers that walk all rows.
std::span<const ControlRoute> ControlRouter::Routes()
{
    return kRoutes;
}

// Mouse- and keyboard-only owners compare the kind returned by WiredKindOf, while VoicePanel
// compares the raw kind with kDeviceHs6533.
bool ControlRouter::Serves(RouteOwner owner, int deviceKind)
{
    int wired = WiredKindOf(deviceKind);
    // Owners not listed in this switch apply to any kind other than kDeviceNone.
    switch (owner) {
    case RouteOwner::MousePage:
    case RouteOwner::ShootPanel:
        // The shooting panel is treated like the mouse page and applies only to mice.
        return wired == kDeviceMouse;
    case RouteOwner::KeyboardPage:
        return wired == kDeviceKeyboard;
    case RouteOwner::MacroPanel:
    case RouteOwner::KeyPanel:
    case RouteOwner::ReportRate:
        // Macro, key and report-rate routes apply to both mice and keyboards.
        return wired == kDeviceMouse || wired == kDeviceKeyboard;
    case RouteOwner::VoicePanel:
        return deviceKind == kDeviceHs6533;
    default:
        return deviceKind != kDeviceNone;
    }
}

void ControlRouter::ToPage(const ControlRoute& route, TNotifyUI& msg, COrlithUSBDevice* device)
{
    // Without a device, or when the owner does not apply to the device's kind, the notification is
    // silently dropped.
    if (!device || !Serves(route.owner, device->Kind()))
        return;
    // Only LightPanel and LightMode routes are offered to the light panel before the device's
    // page.
    if (route.owner == RouteOwner::LightPanel || route.owner == RouteOwner::LightMode) {
        DeviceLightOwner owner(*device);
        // The panel handles the notification only if the device's light panel is a
        // CLightControlUI; the DeviceLightOwner built over the device is passed in for that one
        // call.
        if (auto* panel = dynamic_cast<CLightControlUI*>(device->LightPanel()); panel && panel->HandleNotify(msg, owner))
            return;
    }
    // Reached when the route is not a light route, the device has no such panel, or the panel
    // returned false, so the page gets every notification the panel did not claim.
    device->OnPageNotify(msg);
}
