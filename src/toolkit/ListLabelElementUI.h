#pragma once

#include "toolkit/ListElementUI.h"

#include <string>

// A row showing one text in the owner's row font and colours, with an icon before it when given.
class CListLabelElementUI : public CListElementUI {
public:
    const char* GetClass() const override;
    void* GetInterface(std::string_view name) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintText(HDC hDC) override;

    // A picture file (PNG, SVG) drawn before the text, square, as high as the row allows up to
    // 20 pixels at 96 DPI; empty for none. A file that is no picture shows no icon.
    void SetIcon(const std::string& path);
    const std::string& GetIcon() const { return m_icon; }

private:
    // Draws the icon at the row's left; the width it takes with its gap, 0 without one.
    int PaintIcon(HDC hDC);

    std::string m_icon;
};
