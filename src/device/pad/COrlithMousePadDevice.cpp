/*
 * Drives a lit mouse pad on top of the profile-and-light base. It loads the family's profile file,
 * shows the light panel, and moves lighting between the profile and the command set's record copy.
 * Reads from the pad fill that copy, TakeRecordLighting moves the copy's lighting into the
 * profile, TakeLightSettings puts lighting settings back into the copy, and WriteProfileRecord
 * sends the copy. Each path that loads or changes the profile refreshes the page and then loads
 * the light state, in that order.
 */
#include "device/pad/COrlithMousePadDevice.h"

#include "device/DeviceKind.h"
#include "device/DeviceMessages.h"
#include "platform/Folders.h"
#include "profile/OfferedValues.h"

namespace {

const char kFamily[] = "MousePad";

} // namespace

COrlithMousePadDevice::COrlithMousePadDevice() : m_commands(Channel())
{
    m_kind = kDeviceMousePad;
    SetLightModeTable(LightEngine::ModeTable::MousePad);
    SetLightingStopText("MP灯光线程设定退出");
}

COrlithMousePadDevice::~COrlithMousePadDevice()
{
    // Stops the lighting that ReadAllFromDevice starts before the object goes away.
    StopLighting();
}

void* COrlithMousePadDevice::GetInterface(std::string_view name)
{
    if (name == "OrlithMousePadDevice")
        return this;
    // Names other than this class's go to the base.
    return COrlithProfileLightDevice::GetInterface(name);
}

void COrlithMousePadDevice::BindPageControls()
{
    COrlithProfileLightDevice::BindPageControls();
    LoadProfile();
    RefreshPage();
    LoadLightState();
}

void COrlithMousePadDevice::LoadNameLists()
{
    COrlithProfileLightDevice::LoadNameLists();
    // Until the mode values arrive, the command set sends and takes mode numbers unchanged.
    m_commands.SetLightModeValues(NameLists().modeValues);
}

void COrlithMousePadDevice::ReadAllFromDevice()
{
    // When no pad is connected, the profile is still loaded and shown, and lighting still starts.
    if (IsConnected()) {
        // The results are not checked; a failed read leaves the earlier block and record copy in
        // place.
        m_commands.ReadInformationBlock();
        // The record's active profile and the bytes the host does not own come from the pad;
        // the lighting stays the profile's, which LoadLightState puts into the copy.
        m_commands.ReadProfileRecord();
    }
    LoadProfile();
    RefreshPage();
    LoadLightState();
    StartLighting();
}

void COrlithMousePadDevice::ReloadFromDevice()
{
    // A failed read also returns 0, so 0xD00 then reports profile 0, and the unchanged copy's
    // lighting goes into the profile.
    const int profile = m_commands.ReadProfileRecord();
    TakeRecordLighting();
    RefreshPage();
    LoadLightState();
    SendToWindow(kMsgDeviceReadDone, static_cast<WPARAM>(profile), 0);
}

void COrlithMousePadDevice::TakeRecordLighting()
{
    const MousePadLightRecord record = m_commands.RecordCopy();
    // Starting from the profile's light info keeps the fields the record does not carry.
    LightInfo light = m_profile.GetLightInfo();
    light.selectItem = record.mode;
    light.brightness = record.brightness;
    // ReadProfileRecord has already turned the speed back to the host's sense.
    light.speed = record.speed;
    light.direction = record.direction;
    light.multiColor = record.multiColor;
    light.red = record.red;
    light.green = record.green;
    light.blue = record.blue;
    m_profile.SetLightInfo(light);
    SaveProfile();
}

void COrlithMousePadDevice::LoadProfile()
{
    SetProfileFile(OpenFamilyProfiles(m_library, m_profile, kFamily));
}

void COrlithMousePadDevice::SetProfileFile(const std::string& path)
{
    m_profile.SetProfilePath(path);
    m_profile.LoadProfile(path);
    HoldProfileToOffer(m_profile, {});
}

void COrlithMousePadDevice::RefreshPage()
{
    m_profile.GetLightInfo();
    ShowLightPanel();
}

void COrlithMousePadDevice::ResetToDefaults()
{
    // The defaults are loaded under the current path, so SaveProfile writes them over the current
    // profile file.
    const std::string current = m_profile.GetProfilePath();
    m_profile.LoadProfile(m_profile.GetDefaultProfilePath());
    m_profile.SetProfilePath(current);
    SaveProfile();
    RefreshPage();
    LoadLightState();
    WriteProfileRecord(0, 0);
}

int COrlithMousePadDevice::ApplyProfile(const std::string& profilePath)
{
    SetProfileFile(profilePath);
    RefreshPage();
    LoadLightState();
    WriteProfileRecord(0, 0);
    // The result of the write is not passed on; this always returns 0.
    return 0;
}

int COrlithMousePadDevice::WriteProfileRecord(int profile, int value)
{
    return m_commands.WriteProfileRecord(profile, value);
}

void COrlithMousePadDevice::TakeLightSettings(const LightInfo& settings)
{
    // The record carries the direction too, so the pad's wave turns the way the preview does.
    m_commands.SetLighting(settings);
}
