#pragma once

// Text as Qt lays it out: the font a TFontInfo names, the alignment a DT_* style asks for, the
// size of one line and the place a block of text takes in a rectangle. The Qt painter draws
// with these, the Qt host measures with them, and tests on the headless host measure with the
// same fonts the screen shows.

#include "toolkit/Painter.h"

#include <string>
#include <vector>

class QFont;

class CQtFontMetrics {
public:
    static QFont Font(const TFontInfo& font, int pixelSize);
    // Qt alignment and wrap flags for a DT_* style.
    static int Alignment(UINT style);
    // One line's advance width and the font's height.
    static SIZE MeasureText(const std::string& text, const TFontInfo& font, int pixelSize);
    // The rectangle the text covers when drawn into rc with style (wrapped when style asks);
    // wider or taller than rc when it does not fit.
    static RECT TextRect(const RECT& rc, const std::string& text, const TFontInfo& font, int pixelSize, UINT style);
    // The distance from one line's top to the next in this font.
    static int LineSpacing(const TFontInfo& font, int pixelSize);
    // Text asking for face is drawn with the first of families that has the glyph.
    static void SubstituteFontFace(const std::string& face, const std::vector<std::string>& families);
};
