#pragma once

#include "device/COrlithUSBDevice.h"
#include "device/MacroUpload.h"
#include "profile/ProfileLibrary.h"

#include <string>
#include <vector>

// What the mouse and the keyboard share as device objects: a profile object with a key table,
// the command set that writes keys, macros and the settings record, the family's profile
// library, and the key-table operations the key and macro panels call.
template <typename ProfileData, typename CommandSet>
class COrlithKeyTableDevice : public COrlithUSBDevice {
public:
    std::vector<KeyAssignment> KeyAssignments() override { return m_profile.GetKeyList(); }
    void SetKeyAssignments(const std::vector<KeyAssignment>& keys) override
    {
        m_profile.SetKeyList(keys);
        SaveProfile();
    }
    std::vector<std::string> OtherProfilePaths() override { return m_library.OtherProfilePaths(m_profile.GetProfilePath()); }
    int WriteCurrentKeyAssignments() override { return m_commands.WriteKeyAssignments(0, m_profile.GetKeyList()); }
    int UploadUsedMacros() override { return m_commands.WriteMacros(m_commands.GetUsedMacros(m_profile.GetKeyList())); }
    int WriteKeyTable() override
    {
        const int result = UploadUsedMacros();
        // Macros that do not fit leave the keys as the device has them.
        if (result > 0)
            return result;
        WriteCurrentKeyAssignments();
        SaveProfile();
        return result;
    }
    bool RevalidateMacroKeys(int macroCount) override
    {
        std::vector<KeyAssignment> keys = m_profile.GetKeyList();
        if (!MacroUpload::ResetKeysPastMacroCount(keys, macroCount))
            return false;
        m_profile.SetKeyList(keys);
        SaveProfile();
        return true;
    }
    int WriteProfileRecord(int profile, int value) override { return m_commands.WriteProfileRecord(profile, value); }

    CommandSet& Commands() { return m_commands; }
    ProfileData& Profile() { return m_profile; }

protected:
    COrlithKeyTableDevice() : m_commands(Channel(), m_profile) {}

    ProfileData m_profile;
    CommandSet m_commands;
    ProfileLibrary m_library;
};
