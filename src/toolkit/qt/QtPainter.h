#pragma once

#include "toolkit/Painter.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <vector>

class CQtLayerCache;
class QPainter;

// The toolkit's painter on a QPainter: antialiased shapes, text in pixel-sized fonts and
// pictures (SVG rendered at the size it is drawn, so any DPI stays sharp).
//
// It paints only the dirty area it is given, rectangle by rectangle: each drawing is clipped to
// one plain rectangle at a time, so Qt blends on its fast single-threaded paths (a clip of many
// rectangles sends every blend through span functions that Qt splits over its thread pool).
class CQtPainter : public IPainter {
public:
    // layers keeps the window's backdrops; without it each backdrop is painted where it is drawn.
    CQtPainter(QPainter& painter, const QRegion& dirty, CQtLayerCache* layers = nullptr);

    void FillRect(const RECT& rc, DWORD argb) override;
    void FillRoundRect(const RECT& rc, int radius, DWORD argb) override;
    void DrawRect(const RECT& rc, int width, DWORD argb, int radius = 0) override;
    void DrawLine(POINT from, POINT to, int width, DWORD argb) override;
    void FillEllipse(const RECT& rc, DWORD argb) override;
    void FillPie(const RECT& rc, float startDegrees, float sweepDegrees, DWORD argb) override;
    void FillGradient(const RECT& rc, DWORD from, DWORD to, bool vertical) override;
    void DrawText(const RECT& rc, const std::string& text, DWORD argb, const TFontInfo& font, int pixelSize,
                  UINT style) override;
    void DrawImage(const TImageInfo& image, const TImageDraw& how) override;
    void PushClip(const RECT& rc) override;
    void PopClip() override;
    bool NeedsPaint(const RECT& rc) const override;
    void DrawLayer(const void* owner, const RECT& rc, bool stale, const std::function<void(IPainter&)>& paint) override;

private:
    // Runs draw once for each dirty rectangle that meets bounds, clipped to that rectangle.
    template <typename Draw>
    void InEachDirtyPart(const QRect& bounds, Draw&& draw);
    static QImage PaintLayer(const QRect& rect, qreal ratio, const std::function<void(IPainter&)>& paint);

    QPainter& m_painter;
    CQtLayerCache* m_layers;
    std::vector<QRect> m_dirty;
    std::vector<QRect> m_clips; // the pushed clips, each within the one before
};
