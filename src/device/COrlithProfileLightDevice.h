#pragma once

#include "device/COrlithUSBDevice.h"
#include "profile/ProfileLibrary.h"

#include <utility>
#include <vector>

// What every product's device object shares: its lighting is its profile's (mode, colours,
// custom frames and the per-light list), loaded into the preview engine from there, its profile
// library is the family's, and its profile file is never the program's default one.
template <typename ProfileData>
class COrlithProfileLightDevice : public COrlithUSBDevice {
public:
    // The default profile is the program's own data: a device without a profile list of its own
    // keeps its changes in memory only.
    void SaveProfile() override
    {
        if (m_profile.GetProfilePath() == m_profile.GetDefaultProfilePath())
            return;
        m_profile.SaveProfile();
    }
    // The lighting settings are the profile's.
    LightInfo GetLightSettings() const override { return m_profile.CurrentLightInfo(); }
    // Also stored in the profile object.
    void SetLightSettings(const LightInfo& settings) override
    {
        COrlithUSBDevice::SetLightSettings(settings);
        m_profile.SetLightInfo(settings);
    }
    // Also places the custom effects after the modes and loads the light configuration.
    void LoadNameLists() override
    {
        COrlithUSBDevice::LoadNameLists();
        m_profile.SetCustomEffectPlace(GetFamilyLightIndex(), NameLists().ModeCount());
        m_profile.LoadLightConfig(m_profile.GetLightConfigPath());
    }
    // Takes the profile's lighting into the lighting state, the custom frames and the per-light
    // list into the engine.
    void LoadLightState() override
    {
        const LightInfo settings = m_profile.GetLightInfo();
        COrlithUSBDevice::SetLightSettings(settings);
        TakeLightSettings(settings);
        std::vector<LightEffectStep> steps = m_profile.GetLightEffectSteps();
        std::vector<LightListEntry> list = m_profile.GetLightList();
        WithEngine([&](LightEngine& engine) {
            engine.SetSettings(settings);
            engine.SetEffectSteps(std::move(steps));
            engine.SetLightList(std::move(list));
        });
    }

    ProfileData& Profile() { return m_profile; }

protected:
    // The lighting the profile gave the lighting state, for what else keeps a copy of it.
    virtual void TakeLightSettings(const LightInfo& settings) { (void)settings; }

    ProfileData m_profile;
    ProfileLibrary m_library;
};
