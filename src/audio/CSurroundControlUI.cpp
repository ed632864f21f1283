/*
 * Drives the surround panel's options, reverb environments and note through m_parts by control
 * name; UnavailableKey turns effect bits into a note key.
 */
#include "audio/CSurroundControlUI.h"

#include "audio/AudioDriverBridge.h"

#include <string>

void* CSurroundControlUI::GetInterface(std::string_view name)
{
    if (name == "SurroundControl")
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

void CSurroundControlUI::SelectSurround(bool on)
{
    m_parts.Select("6533_surround_option", on);
}

bool CSurroundControlUI::IsSurroundOn() const
{
    return m_parts.IsSelected("6533_surround_option");
}

void CSurroundControlUI::SelectReverb(bool on)
{
    m_parts.Select("6533_reverb_option", on);
    // The environment choices are enabled only while reverb is on.
    m_parts.Enable("6533_reverb_env_layout", on);
}

bool CSurroundControlUI::IsReverbOn() const
{
    return m_parts.IsSelected("6533_reverb_option");
}

void CSurroundControlUI::SelectEnvironment(int n)
{
    // Environments are numbered from 0, unlike the voice types, so n runs from 0 to kEnvironments
    // - 1.
    for (int i = 0; i < kEnvironments; ++i)
        m_parts.Select("6533_reverb_env_" + std::to_string(i), i == n);
}

void CSurroundControlUI::SetAudioAvailable(bool available, int32_t unavailableEffects)
{
    m_parts.Enable("surround_layout", available);
    m_parts.ShowNote("surround_audio_note", available ? UnavailableKey(unavailableEffects) : "hs_audio_missing");
}

const char* CSurroundControlUI::UnavailableKey(int32_t unavailableEffects)
{
    const bool surround = unavailableEffects & AudioDriverBridge::kSurroundFeature;
    const bool reverb = unavailableEffects & AudioDriverBridge::kReverbFeature;
    // Bits 0x2 and 0x4 together give the combined key, 0x2 alone gives the surround key, and 0 or
    // other bits give an empty key.
    if (surround && reverb)
        return "hs_surround_reverb_unavailable";
    return surround ? "hs_surround_unavailable" : reverb ? "hs_reverb_unavailable" : "";
}
