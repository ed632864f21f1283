/*
 * Builds the indicator's title and detail from a stage or profile change and passes them to the
 * surface for kShowMs.
 */
#include "app/ChangeIndicator.h"

#include "ui/LanguageText.h"

#include <utility>

ChangeIndicator::ChangeIndicator(std::unique_ptr<IIndicatorWindowImpl> surface, TextOf textOf)
    : m_surface(std::move(surface)), m_textOf(std::move(textOf))
{
}

void ChangeIndicator::OnStageChanged(int stage, int dpi, uint32_t colour)
{
    IndicatorContent content;
    content.title = std::to_string(dpi) + " DPI";
    content.detail = LanguageText::FormatNumber(m_textOf("indicator_stage"), stage + 1);
    content.hasColour = true;
    // Clears the top byte: 0xFF00FF00 becomes 0x00FF00.
    content.colour = colour & 0xFFFFFF;
    Show(content);
}

void ChangeIndicator::OnProfileChanged(int profile, const std::string& name)
{
    IndicatorContent content;
    const std::string number = LanguageText::FormatNumber(m_textOf("indicator_profile"), profile + 1);
    // Without a name the numbered text becomes the title and the detail stays empty.
    content.title = name.empty() ? number : name;
    if (!name.empty())
        content.detail = number;
    Show(content);
}

void ChangeIndicator::Show(const IndicatorContent& content)
{
    // Nothing is shown while disabled or when no surface was given.
    if (m_enabled && m_surface)
        m_surface->Show(content, kShowMs);
}
