/*
 * Lets the lighting panel drive a COrlithUSBDevice through the LightPanelOwner interface, with
 * each override forwarding to the referenced device. The static_assert keeps the panel product
 * values equal to the device kinds, so Kind() can pass the device's kind through unchanged.
 */
#pragma once

#include "device/COrlithUSBDevice.h"
#include "device/DeviceKind.h"
#include "panels/LightPanelOwner.h"
#include "panels/PanelProduct.h"

static_assert(int{kPanelKeyboard} == kDeviceKeyboard && int{kPanelMouse} == kDeviceMouse &&
                  int{kPanelMousePad} == kDeviceMousePad && int{kPanelHeadset} == kDeviceHs6533,
              "the panels lay products out by the kinds their pages hand over");

// A device page as the owner of its lighting panel: the panel's calls become the device's.
class DeviceLightOwner : public LightPanelOwner {
public:
    explicit DeviceLightOwner(COrlithUSBDevice& device) : m_device(device) {}

    int Kind() const override { return m_device.Kind(); }
    LightInfo LightSettings() const override { return m_device.GetLightSettings(); }
    void SetSynchronised(bool synchronised) override { m_device.SetSynchronised(synchronised); }
    // The settings reach the device before SaveProfile, so the saved profile already holds them
    // when the light state is reloaded.
    void StoreLightSettings(const LightInfo& settings) override
    {
        m_device.SetLightSettings(settings);
        m_device.SaveProfile();
        m_device.LoadLightState();
        m_device.ShowCustomFramesHint();
    }
    void WriteLightSettings() override { m_device.WriteProfileRecord(0, 0); }
    std::string EffectFolder() const override { return m_device.DeviceFolder(); }
    int FamilyLightIndex() const override { return m_device.GetFamilyLightIndex(); }
    void RefillLightPanel() override { m_device.FillLightPanel(); }

private:
    // The device is held by reference and not owned; it must outlive this owner.
    COrlithUSBDevice& m_device;
};
