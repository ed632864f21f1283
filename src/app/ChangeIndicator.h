#pragma once

// What the on-screen indicator says when the mouse's own button changed its DPI stage or its
// profile: the stage's resolution and number in the stage's colour, or the profile's name and
// number. It shows for kShowMs and a newer change takes the place of the one showing. Changes
// the user makes on the page never reach it; the switch in the settings window turns it off.

#include "toolkit/UIHost.h"

#include <functional>
#include <memory>
#include <string>

class ChangeIndicator {
public:
    static constexpr unsigned kShowMs = 1500;
    // A language key's text (a printf-style format for one number where one is shown).
    using TextOf = std::function<std::string(const std::string& key)>;

    ChangeIndicator(std::unique_ptr<IIndicatorWindowImpl> surface, TextOf textOf);

    void SetEnabled(bool on) { m_enabled = on; }
    bool Enabled() const { return m_enabled; }
    // stage counts from 0; dpi is the stage's X resolution; colour 0xRRGGBB.
    void OnStageChanged(int stage, int dpi, uint32_t colour);
    // profile counts from 0; name is the profile list's, empty when the list has no such entry.
    void OnProfileChanged(int profile, const std::string& name);

private:
    void Show(const IndicatorContent& content);

    std::unique_ptr<IIndicatorWindowImpl> m_surface;
    TextOf m_textOf;
    bool m_enabled = true;
};
