/*
 * Implements the toolkit painter on a QPainter, confining every drawing to the dirty rectangles
 * given at construction and to the stack of pushed clips. Each drawing call computes its bounds
 * and passes a lambda to InEachDirtyPart, which clips the painter to one dirty rectangle at a time
 * and runs the lambda there. DrawLayer renders a backdrop once into an opaque image through a
 * nested painter, keeps it in the layer cache and copies its dirty parts.
 */
#include "toolkit/qt/QtPainter.h"

#include "toolkit/qt/QtFontMetrics.h"
#include "toolkit/qt/QtImage.h"
#include "toolkit/qt/QtLayerCache.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QColor ToQColor(DWORD argb)
{
    // QRgb holds alpha in the top byte, so 0xFF000000 is opaque black and 0x00FFFFFF fully
    // transparent.
    return QColor::fromRgba(QRgb(argb));
}

QRect ToQRect(const RECT& rc)
{
    // RECT's right and bottom lie just outside, so RECT{10, 20, 30, 25} becomes a 20 by 5 QRect at
    // (10, 20).
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// Draws the picture part src into dst, tinted when asked.
void DrawPart(QPainter& painter, const CQtImage& data, const TImageInfo& image, const QRectF& src, const QRect& dst,
              const TImageDraw& how)
{
    if (dst.isEmpty() || src.isEmpty())
        return;
    if (!how.bTinted && !data.svg) {
        painter.drawImage(dst, data.bitmap, src);
        return;
    }
    if (how.bTinted) {
        // A tinted part comes back already at dst's size, so it is drawn at dst's corner unscaled.
        painter.drawImage(dst.topLeft(), data.RenderTinted(src, dst.size(), image.nX, image.nY, how.dwTint, how.nTintLevel));
        return;
    }
    // A window-sized backdrop is drawn anew within the dirty part: only that part is filled.
    // Under a fade its shapes would blend with each other, so a faded one is still rendered whole.
    if (CQtImage::TooLargeToKeep(dst.size()) && how.uFade == 255) {
        data.RenderInto(painter, src, dst, image.nX, image.nY);
        return;
    }
    painter.drawImage(dst.topLeft(), data.Render(src, dst.size(), image.nX, image.nY));
}

void DrawTiled(QPainter& painter, const CQtImage& data, const TImageInfo& image, const QRectF& src, const QRect& dst,
               const TImageDraw& how)
{
    // A tiled direction repeats the source at its own size and an untiled one stretches it: a
    // 16-wide source tiled in x over 100 by 40 gives 16 by 40 tiles.
    QSize tile(how.bTiledX ? int(src.width()) : dst.width(), how.bTiledY ? int(src.height()) : dst.height());
    QImage part = data.Render(src, tile, image.nX, image.nY);
    painter.save();
    painter.setClipRect(dst, Qt::IntersectClip);
    // Tiles start at dst's corner and the clip cuts the last ones; the step of at least one keeps
    // an empty tile from stalling the loop.
    for (int y = dst.top(); y <= dst.bottom(); y += std::max(1, tile.height()))
        for (int x = dst.left(); x <= dst.right(); x += std::max(1, tile.width()))
            painter.drawImage(QPoint(x, y), part);
    painter.restore();
}

} // namespace

CQtPainter::CQtPainter(QPainter& painter, const QRegion& dirty, CQtLayerCache* layers)
    : m_painter(painter), m_layers(layers), m_dirty(dirty.begin(), dirty.end()), m_clips{dirty.boundingRect()}
{
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

template <typename Draw>
void CQtPainter::InEachDirtyPart(const QRect& bounds, Draw&& draw)
{
    const QRect area = bounds.intersected(m_clips.back());
    if (area.isEmpty())
        return;
    for (const QRect& dirty : m_dirty) {
        const QRect part = dirty.intersected(area);
        if (part.isEmpty())
            continue;
        // setClipRect replaces the clip on each pass, so every pass is clipped to exactly one
        // rectangle.
        m_painter.setClipRect(part);
        draw();
    }
}

bool CQtPainter::NeedsPaint(const RECT& rc) const
{
    const QRect area = ToQRect(rc).intersected(m_clips.back());
    return std::any_of(m_dirty.begin(), m_dirty.end(), [&area](const QRect& dirty) { return dirty.intersects(area); });
}

void CQtPainter::FillRect(const RECT& rc, DWORD argb)
{
    const QRect area = ToQRect(rc);
    InEachDirtyPart(area, [&] { m_painter.fillRect(area, ToQColor(argb)); });
}

void CQtPainter::FillRoundRect(const RECT& rc, int radius, DWORD argb)
{
    if (radius <= 0) {
        FillRect(rc, argb);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(ToQRect(rc), radius, radius);
    InEachDirtyPart(ToQRect(rc), [&] { m_painter.fillPath(path, ToQColor(argb)); });
}

void CQtPainter::DrawRect(const RECT& rc, int width, DWORD argb, int radius)
{
    if (width <= 0)
        return;
    // The border lies inside the rectangle.
    double half = width / 2.0;
    // Qt centres the pen on the outline, so width 3 on 0 to 100 strokes at 1.5 to 98.5 and covers
    // 0 to 100.
    QRectF inner = QRectF(ToQRect(rc)).adjusted(half, half, -half, -half);
    m_painter.save();
    m_painter.setPen(QPen(ToQColor(argb), width));
    m_painter.setBrush(Qt::NoBrush);
    InEachDirtyPart(ToQRect(rc), [&] {
        if (radius > 0)
            m_painter.drawRoundedRect(inner, radius, radius);
        else
            m_painter.drawRect(inner);
    });
    m_painter.restore();
}

void CQtPainter::DrawLine(POINT from, POINT to, int width, DWORD argb)
{
    // A width below one still draws one pixel, and the bounds grow by the pen width so round caps
    // are not cut off.
    const int reach = std::max(1, width);
    const QRect bounds = QRect(QPoint(from.x, from.y), QPoint(to.x, to.y)).normalized().adjusted(-reach, -reach, reach, reach);
    m_painter.save();
    m_painter.setPen(QPen(ToQColor(argb), reach, Qt::SolidLine, Qt::RoundCap));
    InEachDirtyPart(bounds, [&] { m_painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y)); });
    m_painter.restore();
}

void CQtPainter::FillEllipse(const RECT& rc, DWORD argb)
{
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(ToQColor(argb));
    InEachDirtyPart(ToQRect(rc), [&] { m_painter.drawEllipse(ToQRect(rc)); });
    m_painter.restore();
}

void CQtPainter::FillPie(const RECT& rc, float startDegrees, float sweepDegrees, DWORD argb)
{
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(ToQColor(argb));
    // Qt turns counter-clockwise in sixteenths of a degree; the toolkit turns clockwise.
    InEachDirtyPart(ToQRect(rc), [&] { m_painter.drawPie(ToQRect(rc), int(-startDegrees * 16), int(-sweepDegrees * 16)); });
    m_painter.restore();
}

void CQtPainter::FillGradient(const RECT& rc, DWORD from, DWORD to, bool vertical)
{
    QRect area = ToQRect(rc);
    // The gradient spans the whole rectangle, not each dirty part, so it looks the same in every
    // part.
    QLinearGradient gradient(area.topLeft(), vertical ? area.bottomLeft() : area.topRight());
    gradient.setColorAt(0, ToQColor(from));
    gradient.setColorAt(1, ToQColor(to));
    InEachDirtyPart(area, [&] { m_painter.fillRect(area, gradient); });
}

void CQtPainter::DrawText(const RECT& rc, const std::string& text, DWORD argb, const TFontInfo& font, int pixelSize,
                          UINT style)
{
    QRect area = ToQRect(rc);
    QFont qfont = CQtFontMetrics::Font(font, pixelSize);
    QString shown = QString::fromStdString(text);
    // Only text without word break is shortened with an ellipsis to the box width; wrapped text is
    // left to Qt.
    if ((style & DT_END_ELLIPSIS) && !(style & DT_WORDBREAK))
        shown = QFontMetrics(qfont).elidedText(shown, Qt::ElideRight, area.width());
    // Glyphs may reach a little past their box (overhangs, descenders of a tight line).
    constexpr int kGlyphOverhang = 4;
    m_painter.save();
    m_painter.setFont(qfont);
    m_painter.setPen(ToQColor(argb));
    InEachDirtyPart(area.adjusted(-kGlyphOverhang, -kGlyphOverhang, kGlyphOverhang, kGlyphOverhang),
                    [&] { m_painter.drawText(area, CQtFontMetrics::Alignment(style), shown); });
    m_painter.restore();
}

void CQtPainter::DrawImage(const TImageInfo& image, const TImageDraw& how)
{
    auto* data = static_cast<const CQtImage*>(image.hostData.get());
    if (!data)
        return;
    RECT s = how.rcSource;
    // An all-zero source means the whole picture, and any source is then cut to the picture's
    // size.
    if (s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0)
        s = RECT{0, 0, image.nX, image.nY};
    s.right = std::min(s.right, image.nX);
    s.bottom = std::min(s.bottom, image.nY);
    QRectF src(s.left, s.top, s.right - s.left, s.bottom - s.top);
    QRect dst = ToQRect(how.rcDest);
    if (src.isEmpty() || dst.isEmpty())
        return;
    m_painter.save();
    // uFade scales opacity from 0 to 255, so 128 draws at about half.
    m_painter.setOpacity(how.uFade / 255.0);
    const RECT& c = how.rcCorner;
    const RECT& d = how.rcCornerDest;
    bool nine = c.left || c.top || c.right || c.bottom;
    if (how.bTiledX || how.bTiledY) {
        InEachDirtyPart(dst, [&] { DrawTiled(m_painter, *data, image, src, dst, how); });
    } else if (!nine) {
        InEachDirtyPart(dst, [&] { DrawPart(m_painter, *data, image, src, dst, how); });
    } else {
        // Nine parts: corners keep their size, edges stretch one way, the middle both.
        double sx[4] = {src.left(), src.left() + c.left, src.right() - c.right, src.right()};
        double sy[4] = {src.top(), src.top() + c.top, src.bottom() - c.bottom, src.bottom()};
        int dx[4] = {dst.left(), dst.left() + d.left, dst.left() + dst.width() - d.right, dst.left() + dst.width()};
        int dy[4] = {dst.top(), dst.top() + d.top, dst.top() + dst.height() - d.bottom, dst.top() + dst.height()};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const QRectF partSource(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
                // A QRect built from two points includes the second, hence minus one: the first
                // column covers 0 to 9, ten pixels.
                const QRect partDest(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
                InEachDirtyPart(partDest, [&] { DrawPart(m_painter, *data, image, partSource, partDest, how); });
            }
        }
    }
    m_painter.restore();
}

void CQtPainter::DrawLayer(const void* owner, const RECT& rc, bool stale, const std::function<void(IPainter&)>& paint)
{
    if (!m_layers) {
        paint(*this);
        return;
    }
    const QRect rect = ToQRect(rc);
    const qreal ratio = m_painter.device()->devicePixelRatioF();
    // A stale backdrop is rendered again even when a picture of the same place and size is kept.
    const QImage* kept = stale ? nullptr : m_layers->Find(owner, rect, ratio);
    if (!kept)
        kept = &m_layers->Keep(owner, rect, PaintLayer(rect, ratio, paint));
    // An opaque copy: no clip and no blending needed.
    const QRect area = rect.intersected(m_clips.back());
    m_painter.setClipping(false);
    for (const QRect& dirty : m_dirty) {
        const QRect part = dirty.intersected(area);
        if (!part.isEmpty())
            m_painter.drawImage(QRectF(part), *kept,
                                QRectF(QPointF(part.topLeft() - rect.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    }
}

QImage CQtPainter::PaintLayer(const QRect& rect, qreal ratio, const std::function<void(IPainter&)>& paint)
{
    QImage image((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // Black as the window is under everything it paints.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.translate(-rect.topLeft());
    // The nested painter treats all of rect as dirty and has no cache, so backdrops inside it are
    // painted straight in.
    CQtPainter layer(painter, QRegion(rect));
    paint(layer);
    return image;
}

void CQtPainter::PushClip(const RECT& rc)
{
    // Each pushed clip is cut by the one before it, so clips only ever narrow.
    m_clips.push_back(ToQRect(rc).intersected(m_clips.back()));
}

void CQtPainter::PopClip()
{
    // The first clip, the dirty bounds, is never removed, so an extra PopClip does nothing.
    if (m_clips.size() > 1)
        m_clips.pop_back();
}
