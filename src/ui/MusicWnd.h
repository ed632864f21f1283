#pragma once

// The style editor of audio lighting ("music.xml"): four named colour styles, each three levels
// 0-9 on sliders; a tab per style selects it. Shown modally; "okbtn" closes it with kConfirmed,
// "closebtn" with kCancelled, and the caller takes Styles() only when confirmed.

#include "profile/AudioLightingFile.h"
#include "toolkit/WindowImplBase.h"

class MusicWnd : public WindowImplBase {
public:
    static constexpr UINT kConfirmed = 1;
    static constexpr UINT kCancelled = 0;
    static constexpr int kWidth = 369;
    static constexpr int kHeight = 276;
    static constexpr const char* kDpiError = "SET_WND DPI SET ERROR";
    static constexpr const char* kControlError = "GetAudioLightInfo control is NULL";

    CDuiString GetSkinFile() override { return "music.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

    // Before InitWindow: the styles the editor starts from.
    void SetStyles(const AudioStyleSet& styles) { m_styles = styles; }
    const AudioStyleSet& Styles() const { return m_styles; }
    // A DPI outside the accepted values is reported and taken as 96.
    void SetDpi(int dpi);
    // The name an emptied name edit takes, by style (0-3).
    static const char* DefaultName(int style);

protected:
    const char* GetWindowClassName() const override { return "MusicWnd"; }

private:
    CControlUI* Control(const std::string& name) const { return m_pm.FindControl(name.c_str()); }
    // The style of the first selected tab; 0 when none is.
    int SelectedTab() const;
    void ShowStyle(int style);
    void OnSlider(int component, int value);
    void OnNameEdited(int style);

    AudioStyleSet m_styles;
    int m_dpi = 96;
};
