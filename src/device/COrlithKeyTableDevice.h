#pragma once

#include "device/COrlithProfileLightDevice.h"
#include "device/MacroUpload.h"

#include <string>
#include <vector>

// What the mouse and the keyboard share as device objects: a profile object with a key table,
// the command set that writes keys, macros and the settings record (reached through the
// receiver too), and the key-table operations the key and macro panels call.
template <typename ProfileData, typename CommandSet>
class COrlithKeyTableDevice : public COrlithProfileLightDevice<ProfileData> {
public:
    // Connected, in receiver mode, and the receiver reports its device linked.
    bool IsReceiverLinked() override
    {
        return this->IsConnected() && this->Channel().IsReceiverMode() && this->Channel().IsLinked();
    }
    // The page shows the profile from the start; edits change it while no device is there.
    void BindPageControls() override
    {
        COrlithUSBDevice::BindPageControls();
        m_commands.SetDeviceFolder(this->DeviceFolder());
        this->LoadProfile();
        this->RefreshPage();
        this->LoadLightState();
    }
    // Also hands the mode values to the command set.
    void LoadNameLists() override
    {
        COrlithProfileLightDevice<ProfileData>::LoadNameLists();
        m_commands.SetLightModeValues(this->NameLists().modeValues);
    }
    std::vector<KeyAssignment> KeyAssignments() override { return m_profile.GetKeyList(); }
    void SetKeyAssignments(const std::vector<KeyAssignment>& keys) override
    {
        m_profile.SetKeyList(keys);
        this->SaveProfile();
    }
    std::vector<std::string> OtherProfilePaths() override
    {
        return this->m_library.OtherProfilePaths(m_profile.GetProfilePath());
    }
    int WriteCurrentKeyAssignments() override { return m_commands.WriteKeyAssignments(0, m_profile.GetKeyList()); }
    int UploadUsedMacros() override { return m_commands.WriteMacros(m_commands.GetUsedMacros(m_profile.GetKeyList())); }
    int WriteKeyTable() override
    {
        const int result = UploadUsedMacros();
        // Macros that do not fit leave the keys as the device has them.
        if (result > 0)
            return result;
        WriteCurrentKeyAssignments();
        this->SaveProfile();
        return result;
    }
    bool RevalidateMacroKeys(int macroCount) override
    {
        std::vector<KeyAssignment> keys = m_profile.GetKeyList();
        if (!MacroUpload::ResetKeysPastMacroCount(keys, macroCount))
            return false;
        m_profile.SetKeyList(keys);
        this->SaveProfile();
        return true;
    }
    int WriteProfileRecord(int profile, int value) override { return m_commands.WriteProfileRecord(profile, value); }

    CommandSet& Commands() { return m_commands; }

protected:
    COrlithKeyTableDevice() : m_commands(this->Channel(), m_profile) {}

    using COrlithProfileLightDevice<ProfileData>::m_profile;
    CommandSet m_commands;
};
