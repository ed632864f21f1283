/*
 * Shows a product's power status in named child controls of this tile. SetFamily records the
 * product kind first; ShowStatus then reads a raw status report and, depending on that kind and
 * the report's length, updates the level bar and text, the charge image, the wireless mark and the
 * pad's phone type. Every child is looked up by name through the paint manager, so a missing child
 * is skipped.
 */
#include "app/CMpDevicePowerUI.h"

#include "device/DeviceKind.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ProgressUI.h"

#include <cstdio>

void* CMpDevicePowerUI::GetInterface(std::string_view name)
{
    if (name == "MpDevicePower")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CMpDevicePowerUI::SetFamily(int kind, int value)
{
    m_kind = kind;
    m_value = value;
}

// Yields null until the tile is attached to a paint manager.
CControlUI* CMpDevicePowerUI::Find(const char* name)
{
    return m_pManager ? m_pManager->FindSubControlByName(this, name) : nullptr;
}

void CMpDevicePowerUI::ShowStatus(const uint8_t* report, size_t length)
{
    // A report shorter than 2 bytes changes nothing, so Level and ChargeState keep their last
    // values.
    if (!report || length < 2)
        return;
    // Levels above 100 are clamped: a byte of 130 is shown as 100.
    int level = report[0] > 100 ? 100 : report[0];
    m_level = level;
    m_chargeState = report[1];
    auto* progress = static_cast<CProgressUI*>(Find("device_Power_progress"));
    // The bar is set to the missing share: a level of 80 sets it to 20.
    if (progress)
        progress->SetValue(100 - level);
    if (CControlUI* value = Find("device_power_value")) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%s", level, "%");
        value->SetText(text);
    }
    // The wireless mark needs byte 3, so only a mouse report of at least 4 bytes updates it.
    if (m_kind == kDeviceMouse && length > 3) {
        if (CControlUI* wireless = Find("device_wuxian_logo"))
            wireless->SetVisible(report[3] != 0);
    }
    static const char* const kChargeImages[] = {"file='power/powered.png'", "file='power/powering.png'",
                                                "file='power/power.png'"};
    // Only charge states 0 to 2 have an image; any other value leaves the status image and the
    // bar's visibility as they were.
    if (report[1] <= 2) {
        if (progress)
            progress->SetVisible(true);
        if (CControlUI* status = Find("device_power_status"))
            status->SetBkImage(kChargeImages[report[1]]);
    }
    if (m_kind == kDeviceMousePad && length > 5) {
        static const char* const kPhones[] = {"Phone_type_no_device", "Phone_type_iphone", "Phone_type_samsung",
                                              "Phone_type_other"};
        // A phone type above 3 falls back to entry 0; the chosen key is both the tooltip and the
        // image name, e.g. "file='power/Phone_type_iphone.png'".
        const char* phone = kPhones[report[5] <= 3 ? report[5] : 0];
        if (CControlUI* type = Find("device_phone_type")) {
            type->SetToolTip(phone);
            type->SetBkImage((std::string("file='power/") + phone + ".png'").c_str());
        }
    }
}
