#pragma once

// The lit mouse pad (sub-kind 0 hard, 1 soft): no keys, sensors or macros; its device side is
// the information block and a short lighting record, its page the picture of its 15 lights.

#include "device/COrlithProfileLightDevice.h"
#include "device/pad/MousePadCommandSet.h"
#include "profile/CBasicProfiledata.h"

#include <string>
#include <vector>

class COrlithMousePadDevice : public COrlithProfileLightDevice<CBasicProfiledata> {
public:
    COrlithMousePadDevice();
    ~COrlithMousePadDevice() override;
    const char* GetClass() const override { return "OrlithMousePadDevice"; }
    void* GetInterface(std::string_view name) override;

    // Binds the picture's lights, then loads the profile and shows it (no pad needed).
    void BindPageControls() override;
    // Reads the information block, loads the profile, shows it and starts the lighting thread.
    void ReadAllFromDevice() override;
    // Re-reads the lighting record, shows it and reports 0xD00 with the active profile.
    void ReloadFromDevice() override;
    void LoadProfile() override;
    void RefreshPage() override;
    void ResetToDefaults() override;
    int ApplyProfile(const std::string& profilePath) override;
    // Writes the record copy; the channel's result.
    int WriteProfileRecord(int profile, int value) override;
    // Also hands the mode values to the command set.
    void LoadNameLists() override;

    MousePadCommandSet& Commands() { return m_commands; }

protected:
    void TakeLightSettings(const LightInfo& settings) override;

private:
    void SetProfileFile(const std::string& path);
    // The record's lighting, as read from the pad, into the profile.
    void TakeRecordLighting();

    MousePadCommandSet m_commands;
};
