/*
 * Converts the toolkit's font descriptions and DT_* style bits into Qt terms and measures text
 * with QFontMetrics. Every measurement here builds its QFont through Font, so all of them agree on
 * family, pixel size and weight. Alignment feeds the style bits to TextRect. Substitutions set
 * here change Qt's fallback families for a face across the whole process.
 */
#include "toolkit/qt/QtFontMetrics.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace {

// Gives a layout box of 1,048,576 pixels each way, so measuring a line is never clipped or wrapped
// by the box.
constexpr int kUnbounded = 1 << 20;

} // namespace

QFont CQtFontMetrics::Font(const TFontInfo& font, int pixelSize)
{
    QFont qfont(QString::fromStdString(font.sFontName));
    // A pixel size below 1 is raised to 1, because Qt ignores a zero or negative pixel size.
    qfont.setPixelSize(std::max(1, pixelSize));
    qfont.setBold(font.bBold);
    qfont.setItalic(font.bItalic);
    qfont.setUnderline(font.bUnderline);
    return qfont;
}

int CQtFontMetrics::Alignment(UINT style)
{
    // Center wins over right, and vcenter over bottom, when both bits are set; no bit means left
    // and top. DT_RIGHT|DT_BOTTOM gives AlignRight|AlignBottom.
    int flags = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if (style & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    return flags;
}

SIZE CQtFontMetrics::MeasureText(const std::string& text, const TFontInfo& font, int pixelSize)
{
    // The width the laid-out line takes, which can exceed the rounded advance by a pixel or
    // two: a control sized to its text must not cut its last letter.
    QFontMetrics metrics(Font(font, pixelSize));
    const int width = metrics.boundingRect(QRect(0, 0, kUnbounded, kUnbounded), Qt::AlignLeft | Qt::AlignTop,
                                           QString::fromStdString(text))
                          .width();
    return SIZE{width, metrics.height()};
}

RECT CQtFontMetrics::TextRect(const RECT& rc, const std::string& text, const TFontInfo& font, int pixelSize,
                              UINT style)
{
    QFontMetrics metrics(Font(font, pixelSize));
    QRect area(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    QRect taken = metrics.boundingRect(area, Alignment(style), QString::fromStdString(text));
    // Turns Qt's width and height back into right and bottom edges, so the result has the same
    // form as rc.
    return RECT{taken.left(), taken.top(), taken.left() + taken.width(), taken.top() + taken.height()};
}

int CQtFontMetrics::LineSpacing(const TFontInfo& font, int pixelSize)
{
    return QFontMetrics(Font(font, pixelSize)).lineSpacing();
}

void CQtFontMetrics::SubstituteFontFace(const std::string& face, const std::vector<std::string>& families)
{
    QStringList list;
    for (const std::string& family : families)
        list << QString::fromStdString(family);
    // Existing substitutions are removed first, so the new list replaces earlier ones rather than
    // extending them.
    QFont::removeSubstitutions(QString::fromStdString(face));
    QFont::insertSubstitutions(QString::fromStdString(face), list);
}
