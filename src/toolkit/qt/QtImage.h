#pragma once

#include "toolkit/Painter.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

// The decoded form of a picture kept in TImageInfo::hostData.
struct CQtImage {
    QImage bitmap;                       // PNG and other raster pictures
    std::shared_ptr<QSvgRenderer> svg;   // SVG pictures

    // Decodes a file's bytes (an SVG document when svg) into image; false when they are no
    // picture Qt can read.
    static bool Decode(const std::string& bytes, bool svg, TImageInfo& image);
    // The picture part source (picture pixels) as a bitmap of exactly size pixels. The last few
    // renderings are kept: an animated preview repaints the same parts many times a second.
    QImage Render(const QRectF& source, QSize size, int naturalWidth, int naturalHeight) const;
    // The same part with its opaque parts in tint (0x00RRGGBB) at level (0-255) of their own
    // opacity. Kept per colour and level: a preview shows the same few glows frame after frame.
    QImage RenderTinted(const QRectF& source, QSize size, int naturalWidth, int naturalHeight, uint32_t tint,
                        int level) const;
    // True when a rendering of size would be too large to keep: a window-sized backdrop kept
    // beside the window's own backing store would double the largest picture in memory.
    static bool TooLargeToKeep(QSize size);
    // Draws the drawing's part source straight into target on painter, within the painter's clip.
    void RenderInto(QPainter& painter, const QRectF& source, const QRect& target, int naturalWidth,
                    int naturalHeight) const;

private:
    struct Rendered {
        QRectF source;
        QSize size;
        QImage image;
    };
    struct Tinted {
        QRectF source;
        QSize size;
        uint32_t tint = 0;
        int level = 0;
        QImage image;
        uint64_t lastUse = 0;
    };
    static constexpr size_t kKeptRenderings = 32;
    // 1 MiB of pixels: more than any product picture, less than a window's backdrop.
    static constexpr qint64 kLargestKeptPixels = 512 * 512;
    // A keyboard's column wave shows a few dozen colours on a few key sizes at once.
    static constexpr size_t kKeptTints = 256;
    QImage RenderAnew(const QRectF& source, QSize size, int naturalWidth, int naturalHeight) const;
    static QImage Tint(const QImage& rendered, uint32_t tint, int level);
    mutable std::vector<Rendered> m_rendered; // newest last; UI thread only
    mutable std::vector<Tinted> m_tinted;     // the least recently used goes first; UI thread only
    mutable uint64_t m_tintUses = 0;
};
