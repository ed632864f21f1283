/*
 * Runs the keyboard device: a key-aware light engine, profile loading and writing through
 * m_commands, and host-driven lighting. In host-driven lighting the program streams each frame to
 * the keyboard over the cable through m_stream. Device notices are turned into a reload flag, a
 * timer and a posted refresh instead of being handled in place. m_hostLightingSent records whether
 * the hand-over command succeeded; it is reset on StartLighting and whenever the mode leaves
 * host-driven, so the command is sent again when needed.
 */
#include "device/keyboard/COrlithKeyboardDevice.h"

#include "device/DeviceKind.h"
#include "device/DeviceMessages.h"
#include "device/PowerView.h"
#include "device/lighting/KeyboardLightEngine.h"
#include "log/LogFile.h"
#include "macro/MacroConfigFile.h"
#include "profile/OfferedValues.h"
#include "toolkit/MessageQueue.h"

namespace {

// How long an unchanged frame may stay without being resent.
constexpr uint64_t kStillFrameRefreshMs = 1000;

} // namespace

COrlithKeyboardDevice::COrlithKeyboardDevice()
    : m_stream([this](const std::vector<uint8_t>& frame) { return m_commands.StreamLights(frame); })
{
    m_kind = kDeviceKeyboard;
    SetLightingStopText("KB灯光线程设定退出");
    Channel().SetLogSink(WriteLog);
}

COrlithKeyboardDevice::~COrlithKeyboardDevice()
{
    // The stream stops first, so its callback cannot run into members being torn down. The
    // lighting thread and both notification interfaces follow.
    m_stream.Stop();
    StopLighting();
    CloseNotificationInterface(false);
    CloseNotificationInterface(true);
}

std::unique_ptr<LightEngine> COrlithKeyboardDevice::CreateLightEngine(int lightCount)
{
    // The engine gets the factory key codes in factory order, packed, so each light index matches
    // a key.
    auto engine = std::make_unique<KeyboardLightEngine>(lightCount);
    std::vector<uint32_t> codes;
    for (const KeyFunction& code : KeyboardKeyMap::FactoryCodes())
        codes.push_back(static_cast<uint32_t>(code.Packed()));
    engine->SetKeyCodeMap(std::move(codes));
    return engine;
}

// Entries equal to the empty code are skipped, for at most kKeyCount tries. The next turn starts
// seven keys past the key found, wrapping round, so a key at 10 leads to a search from 17. A press
// event (1) and then event 2 are sent for it.
void COrlithKeyboardDevice::OnKeyPressNotice()
{
    // The keys that light, in factory order, take turns.
    const auto& codes = KeyboardKeyMap::FactoryCodes();
    const KeyFunction empty{0x20, 0, 0};
    int key = m_pressCursor;
    for (int tries = 0; tries < KeyboardKeyMap::kKeyCount && codes[static_cast<size_t>(key)] == empty; ++tries)
        key = (key + 1) % KeyboardKeyMap::kKeyCount;
    m_pressCursor = (key + 7) % KeyboardKeyMap::kKeyCount;
    const auto code = static_cast<uint32_t>(codes[static_cast<size_t>(key)].Packed());
    OnKeyEvent(code, 1);
    OnKeyEvent(code, 2);
}

void* COrlithKeyboardDevice::GetInterface(std::string_view name)
{
    if (name == "OrlithKeyboardDevice")
        return this;
    return COrlithKeyTableDevice::GetInterface(name);
}

void COrlithKeyboardDevice::SetLightSettings(const LightInfo& settings)
{
    COrlithKeyTableDevice::SetLightSettings(settings);
    NoteLightMode(settings.selectItem);
}

void COrlithKeyboardDevice::NoteLightMode(int mode)
{
    // Both flags follow the selected light mode and are read by the resync and streaming checks.
    m_hostDrivenMode = KeyboardSettingsRecord::IsHostDrivenMode(mode);
    m_customColourMode = mode == KeyboardSettingsRecord::kCustomColourMode;
}

bool COrlithKeyboardDevice::IsResyncNotice(int code) const
{
    // Code 0 counts as a resync notice only in the custom colour mode.
    return COrlithUSBDevice::IsResyncNotice(code) || (code == 0 && m_customColourMode);
}

// The engine's colours, settings and steps are set inside WithEngine. The hand-over is sent once
// while the lighting is host-driven over the cable; leaving a host-driven mode clears the flag so
// a later return sends it again.
void COrlithKeyboardDevice::LoadLightState()
{
    const LightInfo settings = m_profile.GetLightInfo();
    COrlithUSBDevice::SetLightSettings(settings);
    NoteLightMode(settings.selectItem);
    std::vector<LightEffectStep> steps = m_profile.GetLightEffectSteps();
    const std::vector<uint32_t> custom = CustomColourLights();
    WithEngine([&](LightEngine& engine) {
        auto& keyboard = static_cast<KeyboardLightEngine&>(engine);
        keyboard.SetCustomColours(custom);
        keyboard.SetSettings(settings);
        keyboard.SetEffectSteps(std::move(steps));
    });
    if (HostDrivenOverCable() && !m_hostLightingSent)
        m_hostLightingSent = m_commands.HandLightingToHost() == kChannelOk;
    if (!KeyboardSettingsRecord::IsHostDrivenMode(settings.selectItem))
        m_hostLightingSent = false;
}

void COrlithKeyboardDevice::SetHostLightingControl(bool on)
{
    // Only the off-to-on edge resends the hand-over; turning control off, or setting it on again,
    // leaves the flag alone.
    const bool taken = on && !HostLightingControl();
    COrlithUSBDevice::SetHostLightingControl(on);
    if (!taken)
        return;
    m_hostLightingSent = false;
    if (HostDrivenOverCable())
        m_hostLightingSent = m_commands.HandLightingToHost() == kChannelOk;
}

void COrlithKeyboardDevice::ReadAllFromDevice()
{
    m_commands.ReadDeviceData();
    LoadProfile();
    m_commands.ReadProfileRecord();
    RefreshPage();
    StartLighting();
}

void COrlithKeyboardDevice::StartLighting()
{
    // Clearing the flag and the last frame makes the hand-over go again and the first frame stream
    // even if it is unchanged.
    m_hostLightingSent = false;
    m_lastFrame.clear();
    LoadLightState();
    COrlithUSBDevice::StartLighting();
}

void COrlithKeyboardDevice::ReloadFromDevice()
{
    // exchange reads and clears the flag at once, so a notice that asked for a profile reload
    // causes exactly one.
    if (m_reloadProfile.exchange(false))
        LoadProfile();
    m_commands.ReadProfileRecord();
    RefreshPage();
    LoadLightState();
}

void COrlithKeyboardDevice::ReadPowerStatus()
{
    // Nothing is read while the power query is paused.
    if (PowerQueryPause() != 0)
        return;
    const std::optional<KeyboardPowerStatus> status = m_commands.ReadPowerStatus();
    // The base pointer is sent, so the receiver always gets a COrlithUSBDevice pointer.
    const auto self = reinterpret_cast<LPARAM>(static_cast<COrlithUSBDevice*>(this));
    if (!status) {
        SendToWindow(kMsgPowerUnread, 0, self);
        return;
    }
    if (PowerTile())
        PowerTile()->ShowStatus(reinterpret_cast<const uint8_t*>(&*status), sizeof *status);
    SendToWindow(kMsgPowerReport, status->noticeByte, self);
}

void COrlithKeyboardDevice::OnDeviceNotice(int code, const uint8_t* report, size_t length)
{
    (void)report;
    (void)length;
    // The notice sets a flag, arms a timer or posts a message; the work itself happens later
    // through ReloadFromDevice and the refresh message.
    const KeyboardNoticeEffect effect = m_commands.OnDeviceNotice(static_cast<uint16_t>(code));
    if (effect.reloadProfile)
        m_reloadProfile = true;
    if (effect.reload)
        ArmTileTimerFromAnyThread(kTimerReload);
    if (effect.refreshPage && m_hMainWnd)
        ::PostMessage(m_hMainWnd, kMsgRefreshPage, 0, reinterpret_cast<LPARAM>(static_cast<COrlithUSBDevice*>(this)));
}

void COrlithKeyboardDevice::LoadProfile()
{
    // An empty family name falls back to "keyboard", and an empty device folder to that family's
    // folder. With no current profile, the default path is loaded.
    const std::string family = FamilyName().empty() ? std::string("keyboard") : FamilyName();
    m_library.SetKind(Kind());
    m_library.SetFolders(DeviceFolder().empty() ? ProfileLibrary::FamilyFolder(family) : DeviceFolder(),
                         ProfileLibrary::DefaultProfilePathFor(family));
    m_library.Init();
    const std::string selected = m_library.CurrentProfilePath();
    m_profile.SetDefaultProfilePath(ProfileLibrary::DefaultProfilePathFor(family));
    m_profile.SetLightConfigPath(m_library.LightConfigPath());
    SetProfileFile(selected.empty() ? m_profile.GetDefaultProfilePath() : selected);
}

void COrlithKeyboardDevice::ReadProfileSections()
{
    m_profile.GetKeyboardSystem();
    m_profile.GetLightInfo();
    m_profile.GetCustomLightGroup();
}

void COrlithKeyboardDevice::SetProfileFile(const std::string& path)
{
    m_profile.SetProfilePath(path);
    m_profile.LoadProfile(path);
    OfferedValues offer;
    m_profile.AddKeyboardOffer(offer);
    HoldProfileToOffer(m_profile, std::move(offer));
    ReadProfileSections();
    m_profile.LoadLightConfig(m_profile.GetLightConfigPath());
}

int COrlithKeyboardDevice::ApplyProfile(const std::string& profilePath)
{
    SetProfileFile(profilePath);
    // Key slots are kept only when the keyboard has reported a key block.
    if (!m_commands.KeyBlock().empty())
        m_commands.KeepKeySlots();
    MacroConfigFile macros;
    macros.Read(DeviceFolder() + "/macro.config");
    RevalidateMacroKeys(static_cast<int>(macros.entries.size()));
    RefreshPage();
    LoadLightState();
    m_commands.WriteProfileRecord(0, 0);
    m_commands.WriteCustomColours(m_profile.GetCustomLightGroup());
    // The profile record, the custom colours and then the macros are written; the result is that
    // of the macro write.
    return m_commands.WriteMacros(m_commands.GetUsedMacros(m_profile.GetKeyList()));
}

void COrlithKeyboardDevice::ResetToDefaults()
{
    const std::string current = m_profile.GetProfilePath();
    m_profile.LoadProfile(m_profile.GetDefaultProfilePath());
    m_profile.SetProfilePath(current);
    ReadProfileSections();
    SaveProfile();
    RefreshPage();
    LoadLightState();
    m_commands.WriteProfileRecord(0, 0);
}

bool COrlithKeyboardDevice::HostDrivenOverCable() const
{
    // Streaming needs all four: connected, wired rather than through the receiver, a host-driven
    // mode, and host control on.
    return IsConnected() && !Channel().IsReceiverMode() && m_hostDrivenMode && HostLightingControl();
}

bool COrlithKeyboardDevice::RunsWhileHidden() const
{
    return HostDrivenOverCable();
}

bool COrlithKeyboardDevice::PaintLightPreview()
{
    // Streaming runs before the pause check, so host-driven frames still go out while the preview
    // is paused.
    const bool streamed = HostDrivenOverCable() && StreamCurrentLights();
    if (IsLightingPaused())
        return streamed;
    return COrlithUSBDevice::PaintLightPreview() || streamed;
}

bool COrlithKeyboardDevice::StreamCurrentLights()
{
    std::vector<KeyboardKeyMap::Rgb> colours(static_cast<size_t>(LightCount()));
    for (int j = 0; j < LightCount(); ++j) {
        const uint32_t value = GetLightColour(j);
        const lighting::Rgb rgb = lighting::LightColourOf(value);
        // Each light's colour and level are taken from its packed value, and the key map turns
        // them into the keyboard's frame layout.
        colours[static_cast<size_t>(j)] = {rgb.red, rgb.green, rgb.blue, static_cast<uint8_t>(lighting::LightLevelOf(value))};
    }
    std::vector<uint8_t> frame = m_commands.KeyMap().LightFrame(colours, m_commands.KeySlotCount());
    // A still picture is on the keyboard already; once a second it goes again, so that a frame
    // the busy channel dropped packets of does not stay on the keys.
    const uint64_t now = SteadyNowMs();
    // An empty frame is never sent. An identical one is skipped until a second has passed: sent at
    // 5000 ms, the same frame is skipped at 5600 and sent again at 6000.
    if (frame.empty() || (frame == m_lastFrame && now - m_lastFrameMs < kStillFrameRefreshMs))
        return false;
    m_lastFrame = frame;
    m_lastFrameMs = now;
    m_stream.Submit(std::move(frame));
    return true;
}
