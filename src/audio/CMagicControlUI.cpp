/*
 * Drives the voice-changer panel through m_parts, which selects, enables and annotates child
 * controls by name.
 */
#include "audio/CMagicControlUI.h"

#include "audio/AudioDriverBridge.h"

#include <string>

void* CMagicControlUI::GetInterface(std::string_view name)
{
    if (name == "MagicControl")
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

void CMagicControlUI::EnableVoiceChanger(bool on)
{
    m_parts.Select("magic_enable_option", on);
    m_parts.Enable("magic_option_layout", on);
}

bool CMagicControlUI::IsVoiceChangerOn() const
{
    return m_parts.IsSelected("magic_enable_option");
}

void CMagicControlUI::SelectVoiceType(int n)
{
    // Names run from magic_option_1 to magic_option_4; n outside 1..4 selects none.
    for (int i = 1; i <= kVoiceTypes; ++i)
        m_parts.Select("magic_option_" + std::to_string(i), i == n);
}

void CMagicControlUI::SetAudioAvailable(bool available, int32_t unavailableEffects)
{
    m_parts.Enable("magic_layout", available);
    const bool voiceUnheard = unavailableEffects & AudioDriverBridge::kVoiceChangerFeature;
    // A missing library takes precedence over the voice-changer bit; with both clear the note key
    // is empty.
    m_parts.ShowNote("magic_audio_note", !available ? "hs_audio_missing" : voiceUnheard ? "hs_voice_unavailable" : "");
}
