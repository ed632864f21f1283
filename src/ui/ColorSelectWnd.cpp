/*
 * Runs a modal colour picker. PickColour creates it, seeds the colour and the seven-colour option,
 * and copies the colour back only on kConfirmed. The colour lives in m_colour and is mirrored in
 * the preview control, the palette and the R/G/B edits. Preset and user swatches are loaded from
 * color_option_info.config in the user data folder, with the same-named DefaultData file passed
 * alongside, and saved back on each change. Editing channels or moving the palette recolours the
 * selected user swatch and switches seven-colour off.
 */
#include "ui/ColorSelectWnd.h"

#include "platform/Folders.h"
#include "profile/ColorOptionFile.h"
#include "profile/StringUtils.h"
#include "toolkit/ColorPaletteUI.h"
#include "toolkit/OptionUI.h"
#include "ui/WindowDpi.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int kMaxChannel = 255;
constexpr int kWidth = 800;
constexpr int kHeight = 572;
// The Windows clip-children style; hosts accept it and have nothing to do for it.
constexpr DWORD kClipChildren = 0x02000000;
const char kConfigName[] = "color_option_info.config";
const char kSevenColourImage[] = "common/base1.png";

} // namespace

// argb is both input and output. It is overwritten only on kConfirmed; a failed Create, kCancelled
// and kConfirmedWithoutPalette all return false and leave it unchanged.
bool PickColour(HWND owner, int dpi, uint32_t& argb, bool offerSevenColour)
{
    CColorSelectWnd dialog;
    if (!dialog.Create(owner, "QV742-CORE — colours", WS_POPUP | kClipChildren, WS_EX_TOOLWINDOW, 0, 0, kWidth, kHeight))
        return false;
    dialog.SetDpi(dpi);
    dialog.SetCurrentColour(argb);
    dialog.ShowSevenColour(offerSevenColour);
    dialog.CenterWindow();
    if (dialog.ShowModal() != CColorSelectWnd::kConfirmed)
        return false;
    argb = dialog.GetCurrentColour();
    return true;
}

std::string CColorSelectWnd::ConfigPath()
{
    return platform::Folders::UserDataFolder() + "/" + kConfigName;
}

void CColorSelectWnd::InitWindow()
{
    // m_palette is null when the skin has no Pallet control. Later code checks for it, and okbtn
    // then closes with kConfirmedWithoutPalette.
    m_palette = static_cast<CColorPaletteUI*>(Control("Pallet") ? Control("Pallet")->GetInterface("ColorPalette") : nullptr);
    platform::Folders::EnsureUserDataFolder();
    const Json::Value document = ColorOptionFile::ReadOrCopyDefault(
        ConfigPath(), platform::Folders::ProgramFolder() + "/DefaultData/" + kConfigName);
    SetCurrentColour(m_colour);
    SetSevenColour(m_sevenColour);
    LoadPresets(document);
    LoadUserSwatches(document);
}

void CColorSelectWnd::SetDpi(int dpi)
{
    m_dpi = AcceptWindowDpi(dpi, kDpiError);
    m_pm.SetDPI(m_dpi);
}

void CColorSelectWnd::SetCurrentColour(DWORD argb)
{
    m_colour = argb;
    if (CControlUI* preview = Control("color_show_btn"))
        preview->SetBkImage("");
    ShowPreview();
    if (m_palette)
        m_palette->SetSelectColor(argb);
    ShowChannels();
}

void CColorSelectWnd::ShowSevenColour(bool show)
{
    for (const char* name : {"7color", "7color_layout"}) {
        if (CControlUI* control = Control(name))
            control->SetVisible(show);
    }
    // Hiding the option also switches the mode off, so a hidden option cannot leave the
    // seven-colour image in the preview.
    if (!show)
        SetSevenColour(false);
}

void CColorSelectWnd::SetSevenColour(bool on)
{
    m_sevenColour = on;
    if (auto* option = Control("7color") ? static_cast<COptionUI*>(Control("7color")->GetInterface("Option")) : nullptr;
        option && option->IsSelected() != on)
        option->Selected(on, false);
    ShowPreview();
}

void CColorSelectWnd::ShowPreview()
{
    CControlUI* preview = Control("color_show_btn");
    if (!preview)
        return;
    preview->SetBkColor(m_colour);
    preview->SetBkImage(m_sevenColour ? kSevenColourImage : "");
}

void CColorSelectWnd::ShowChannels()
{
    // Takes the R, G and B bytes of the ARGB value; 0xFF3366CC shows 51, 102 and 204.
    const int shifts[] = {16, 8, 0};
    const char* names[] = {"color_edit_r", "color_edit_g", "color_edit_b"};
    for (int i = 0; i < 3; ++i) {
        if (CControlUI* edit = Control(names[i]))
            edit->SetText(std::to_string((m_colour >> shifts[i]) & 0xFF).c_str());
    }
}

COptionUI* CColorSelectWnd::Swatch(const char* prefix, int index) const
{
    // Swatch controls are named as prefix plus index, such as "color_option_3".
    CControlUI* control = Control(prefix + std::to_string(index));
    return control ? static_cast<COptionUI*>(control->GetInterface("Option")) : nullptr;
}

void CColorSelectWnd::Notify(TNotifyUI& msg)
{
    const std::string name = msg.pSender ? std::string(msg.pSender->GetName()) : std::string();
    if (msg.sType == "click") {
        // Without a palette, OK closes with a distinct code, which PickColour does not count as
        // confirmed.
        if (name == "okbtn")
            Close(m_palette ? kConfirmed : kConfirmedWithoutPalette);
        else if (name == "closebtn")
            Close(kCancelled);
        else if (name == "minbtn")
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        else if (name == "maxbtn")
            SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        else if (name == "restorebtn")
            SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (msg.sType == "selectchanged") {
        std::string prefix;
        int index = -1;
        if (name == "7color")
            SetSevenColour(static_cast<COptionUI*>(msg.pSender->GetInterface("Option"))->IsSelected());
        else if (SplitNameIndex(name, prefix, index) && index >= 0 && index < kSwatches)
            OnSwatchSelected(prefix, index);
    } else if (msg.sType == "textchanged" && (name == "color_edit_r" || name == "color_edit_g" || name == "color_edit_b")) {
        // An emptied channel counts as 0 but stays empty while the user types.
        OnChannelEdited();
    } else if (msg.sType == "killfocus" && (name == "color_edit_r" || name == "color_edit_g" || name == "color_edit_b")) {
        // An emptied edit becomes "0" on losing focus, matching the value OnChannelEdited already
        // used.
        if (msg.pSender->GetText().empty())
            msg.pSender->SetText("0");
    } else if (msg.sType == "colorchanged" && msg.pSender == m_palette) {
        // The palette already holds this colour, so only the swatch, the preview and the edits
        // follow it.
        m_colour = m_palette->GetSelectColor();
        ApplyToUserSwatch();
        ShowChannels();
    }
    WindowImplBase::Notify(msg);
}

void CColorSelectWnd::OnSwatchSelected(const std::string& prefix, int index)
{
    COptionUI* swatch = Swatch(prefix.c_str(), index);
    // Only a swatch becoming selected matters; deselection notifications are ignored.
    if (!swatch || !swatch->IsSelected())
        return;
    if (prefix == "color_option_") {
        // A preset's index is stored and the presets saved before its colour is applied.
        m_preset = index;
        SavePresets();
        SetCurrentColour(swatch->GetBkColor());
    } else if (prefix == "collect_color_option_") {
        m_userSwatch = index;
        // A user swatch not yet holding a colour (user data not "1") only becomes the target of
        // later colour changes; nothing is applied or saved.
        if (swatch->GetUserData() != "1")
            return;
        SaveUserSwatches();
        SetCurrentColour(swatch->GetBkColor());
        SetSevenColour(false);
    }
}

void CColorSelectWnd::OnChannelEdited()
{
    const char* names[] = {"color_edit_r", "color_edit_g", "color_edit_b"};
    int channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        CControlUI* edit = Control(names[i]);
        if (!edit)
            continue;
        const std::string text = edit->GetText();
        // atoi gives 0 for empty or non-numeric text. Values above 255 are clamped and the edit
        // rewritten, so 300 becomes 255.
        channels[i] = std::atoi(text.c_str());
        if (channels[i] > kMaxChannel) {
            channels[i] = kMaxChannel;
            edit->SetText("255");
        } else if (channels[i] < 0) {
            channels[i] = 0; // the edits take digits only; a pasted sign counts as nothing
        }
    }
    // Always opaque: the channels 255, 128 and 0 give 0xFFFF8000.
    m_colour = 0xFF000000u | static_cast<DWORD>(channels[0]) << 16 | static_cast<DWORD>(channels[1]) << 8 | static_cast<DWORD>(channels[2]);
    if (m_palette)
        m_palette->SetSelectColor(m_colour);
    ApplyToUserSwatch();
}

void CColorSelectWnd::ApplyToUserSwatch()
{
    // Only the last chosen user swatch, and only while it is still selected, takes the colour. It
    // is marked "1" as holding one and saved, while seven-colour is switched off in every case.
    if (COptionUI* swatch = m_userSwatch >= 0 ? Swatch("collect_color_option_", m_userSwatch) : nullptr;
        swatch && swatch->IsSelected()) {
        swatch->SetBkColor(m_colour);
        swatch->SetSelectedBkColor(m_colour);
        swatch->SetUserData("1");
        swatch->Selected(true, false);
        swatch->SetBorderSize(0);
        SaveUserSwatches();
    }
    SetSevenColour(false);
    ShowPreview();
}

LRESULT CColorSelectWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg != WM_DPICHANGED)
        return 0;
    m_dpi = ApplyDpiChange(*this, m_pm, wParam, lParam, kDpiError);
    bHandled = TRUE;
    return 0;
}

void CColorSelectWnd::LoadPresets(const Json::Value& document)
{
    for (int i = 0; i < kSwatches; ++i) {
        COptionUI* swatch = Swatch("color_option_", i);
        // A missing control or stored colour leaves that swatch as the skin drew it. Without a
        // stored selection, m_preset keeps its value.
        if (std::optional<uint32_t> colour = ColorOptionFile::Preset(document, i); swatch && colour)
            swatch->SetBkColor(*colour);
    }
    if (std::optional<int> selected = ColorOptionFile::PresetSelection(document))
        m_preset = *selected;
}

void CColorSelectWnd::LoadUserSwatches(const Json::Value& document)
{
    for (int i = 0; i < kSwatches; ++i) {
        COptionUI* swatch = Swatch("collect_color_option_", i);
        std::optional<ColorOptionFile::Swatch> stored = ColorOptionFile::UserSwatch(document, i);
        if (!swatch || !stored)
            continue;
        // The held flag is carried in user data as "1" or empty, the same marker OnSwatchSelected
        // and ApplyToUserSwatch test.
        swatch->SetUserData(stored->held ? "1" : "");
        swatch->SetBkColor(stored->argb);
        swatch->SetSelectedBkColor(stored->argb);
    }
    // On opening no user swatch is the target of colour changes.
    m_userSwatch = -1;
}

void CColorSelectWnd::SavePresets() const
{
    // One slot per swatch. A slot whose control is missing stays empty when saved.
    std::vector<std::optional<uint32_t>> colours(kSwatches);
    for (int i = 0; i < kSwatches; ++i) {
        if (COptionUI* swatch = Swatch("color_option_", i))
            colours[i] = swatch->GetBkColor();
    }
    platform::Folders::EnsureUserDataFolder();
    ColorOptionFile::SavePresets(ConfigPath(), colours, m_preset);
}

void CColorSelectWnd::SaveUserSwatches() const
{
    std::vector<std::optional<ColorOptionFile::Swatch>> swatches(kSwatches);
    for (int i = 0; i < kSwatches; ++i) {
        if (COptionUI* swatch = Swatch("collect_color_option_", i))
            swatches[i] = ColorOptionFile::Swatch {swatch->GetBkColor(), swatch->GetUserData() == "1"};
    }
    platform::Folders::EnsureUserDataFolder();
    ColorOptionFile::SaveUserSwatches(ConfigPath(), swatches, m_userSwatch);
}
