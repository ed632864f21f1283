/*
 * Decides the close action from two settings values: the close-to-tray flag, and the stored answer
 * to the no-tray question.
 */
#include "app/WindowCloseChoice.h"

#include "ui/LanguageList.h"

namespace {
constexpr uint32_t kMinimise = 1;
constexpr uint32_t kQuit = 2;
} // namespace

WindowCloseChoice::Action WindowCloseChoice::OnClose(bool trayAvailable, const std::function<bool()>& ask)
{
    if (trayAvailable && CloseToTray())
        return Action::HideToTray;
    std::optional<uint32_t> stored = m_settings.QueryDword(LanguageList::kSettingsKey, kSettingsValue);
    // When the answer is absent or out of range, such as 0 or 3, the question is asked again and
    // its answer stored, so later closes skip it.
    if (!stored || (*stored != kMinimise && *stored != kQuit)) {
        stored = ask() ? kMinimise : kQuit;
        m_settings.SetDword(LanguageList::kSettingsKey, kSettingsValue, *stored);
    }
    return *stored == kMinimise ? Action::Minimise : Action::Quit;
}

bool WindowCloseChoice::CloseToTray() const
{
    return m_settings.QueryDword(LanguageList::kSettingsKey, kCloseToTrayValue).value_or(1) != 0;
}

void WindowCloseChoice::SetCloseToTray(bool on)
{
    m_settings.SetDword(LanguageList::kSettingsKey, kCloseToTrayValue, on ? 1 : 0);
}
