/*
 * Runs the audio lighting style editor: it loads a style set's slider levels and names into the
 * skin's controls and writes every edit back into m_styles. The selected tab decides which style
 * the three sliders show and change: a tab change copies that style's levels onto the sliders,
 * slider moves store into the selected style, and a name is committed when its edit loses focus.
 * InitWindow needs the styles set first.
 */
#include "ui/MusicWnd.h"

#include "platform/DebugOutput.h"
#include "toolkit/OptionUI.h"
#include "toolkit/SliderUI.h"
#include "ui/WindowDpi.h"

#include <algorithm>

namespace {

// Slider order is the component order: kSliders[c] edits colours[style][c].
constexpr const char* kSliders[] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr const char* kDefaultNames[] = {"第一组", "第二组", "第三组", "第四组"};

std::string TabName(int style)
{
    // Styles count from 0 but control names from 1: style 0 is "audio_select_tab1".
    return "audio_select_tab" + std::to_string(style + 1);
}

std::string NameEdit(int style)
{
    return "audio_edit_name" + std::to_string(style + 1);
}

} // namespace

const char* MusicWnd::DefaultName(int style)
{
    // Clamped so an out-of-range style still names a table entry; -1 gives the first name.
    return kDefaultNames[std::clamp(style, 0, AudioStyleSet::kStyles - 1)];
}

void MusicWnd::SetDpi(int dpi)
{
    m_dpi = AcceptWindowDpi(dpi, kDpiError);
    m_pm.SetDPI(m_dpi);
}

void MusicWnd::InitWindow()
{
    for (const char* name : kSliders) {
        auto* slider = Control(name) ? static_cast<CSliderUI*>(Control(name)->GetInterface("Slider")) : nullptr;
        // A missing slider is logged and the rest of setup is skipped, leaving the tab and names
        // unloaded.
        if (!slider) {
            platform::DebugOutput(kControlError);
            return;
        }
        slider->SetMinValue(0);
        slider->SetMaxValue(AudioStyleSet::kMaxLevel);
    }
    // A stored selection beyond the last style opens the last tab.
    const int selected = std::min<int>(m_styles.selected, AudioStyleSet::kStyles - 1);
    CControlUI* tab = Control(TabName(selected));
    if (!tab) {
        platform::DebugOutput(kControlError);
        return;
    }
    static_cast<COptionUI*>(tab->GetInterface("Option"))->Selected(true, false);
    ShowStyle(selected);
    for (int i = 0; i < AudioStyleSet::kStyles; ++i) {
        if (CControlUI* edit = Control(NameEdit(i)))
            edit->SetText(m_styles.names[size_t(i)].c_str());
    }
}

int MusicWnd::SelectedTab() const
{
    for (int i = 0; i < AudioStyleSet::kStyles; ++i) {
        CControlUI* tab = Control(TabName(i));
        auto* option = tab ? static_cast<COptionUI*>(tab->GetInterface("Option")) : nullptr;
        if (option && option->IsSelected())
            return i;
    }
    return 0;
}

void MusicWnd::ShowStyle(int style)
{
    for (size_t c = 0; c < 3; ++c) {
        if (CControlUI* control = Control(kSliders[c]))
            static_cast<CSliderUI*>(control->GetInterface("Slider"))->SetValue(m_styles.colours[size_t(style)][c]);
    }
}

void MusicWnd::OnSlider(int component, int value)
{
    // Stores into the style of the tab selected now, not into m_styles.selected; values are
    // clamped to 0 through kMaxLevel, so 12 with a maximum of 9 is stored as 9.
    m_styles.colours[size_t(SelectedTab())][size_t(component)] =
        static_cast<uint8_t>(std::clamp(value, 0, AudioStyleSet::kMaxLevel));
}

void MusicWnd::OnNameEdited(int style)
{
    CControlUI* edit = Control(NameEdit(style));
    if (!edit)
        return;
    std::string name = edit->GetText();
    // An emptied name is put back to the default, both in the edit and in the stored names.
    if (name.empty()) {
        name = DefaultName(style);
        edit->SetText(name.c_str());
    }
    m_styles.names[size_t(style)] = name;
}

void MusicWnd::Notify(TNotifyUI& msg)
{
    const std::string name = msg.pSender ? std::string(msg.pSender->GetName()) : std::string();
    if (msg.sType == "click" && name == "okbtn") {
        Close(kConfirmed);
    } else if (msg.sType == "click" && name == "closebtn") {
        Close(kCancelled);
    } else if (msg.sType == "selectchanged") {
        for (int i = 0; i < AudioStyleSet::kStyles; ++i) {
            auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"));
            if (name == TabName(i) && option && option->IsSelected()) {
                m_styles.selected = static_cast<uint8_t>(i);
                ShowStyle(i);
            }
        }
    } else if (msg.sType == "valuechanged" || msg.sType == "movevaluechanged") {
        for (int c = 0; c < 3; ++c) {
            if (name == kSliders[c])
                OnSlider(c, static_cast<CSliderUI*>(msg.pSender->GetInterface("Slider"))->GetValue());
        }
    } else if (msg.sType == "killfocus") {
        for (int i = 0; i < AudioStyleSet::kStyles; ++i) {
            if (name == NameEdit(i))
                OnNameEdited(i);
        }
    }
    WindowImplBase::Notify(msg);
}
