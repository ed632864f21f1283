/*
 * Decodes a picture file's bytes into a CQtImage, which TImageInfo holds through hostData, then
 * turns parts of it into bitmaps of a requested size. Render serves plain parts from a list of up
 * to 32 renderings kept newest last, and falls back to RenderAnew, which scales a cut of the
 * raster or paints the SVG through RenderInto. RenderTinted builds on Render and keeps up to 256
 * tinted results, each stamped with a use counter, replacing the one with the smallest stamp when
 * full. The caches are mutable so that const callers can fill them.
 */
#include "toolkit/qt/QtImage.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>

// On failure image is left as it was, hostData included; its fields are written only once the
// bytes have decoded.
bool CQtImage::Decode(const std::string& bytes, bool svg, TImageInfo& image)
{
    auto data = std::make_shared<CQtImage>();
    const QByteArray file(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (svg) {
        auto renderer = std::make_shared<QSvgRenderer>(file);
        if (!renderer->isValid())
            return false;
        data->svg = renderer;
        // The SVG's own declared size becomes the picture's natural size.
        QSize size = renderer->defaultSize();
        image.nX = size.width();
        image.nY = size.height();
        image.bSvg = true;
    } else {
        QImage bitmap = QImage::fromData(file);
        if (bitmap.isNull())
            return false;
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.dwMask != 0) {
            // The mask colour becomes transparent.
            QImage keyed = bitmap.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < keyed.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
                for (int x = 0; x < keyed.width(); ++x)
                    if ((line[x] & 0x00FFFFFF) == (image.dwMask & 0x00FFFFFF))
                        line[x] = 0;
            }
            bitmap = keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        image.nX = bitmap.width();
        image.nY = bitmap.height();
        image.bAlpha = bitmap.hasAlphaChannel();
        data->bitmap = bitmap;
    }
    image.hostData = data;
    return true;
}

QImage CQtImage::Render(const QRectF& source, QSize size, int naturalWidth, int naturalHeight) const
{
    // An empty size returns a null image and leaves the cache alone.
    if (size.isEmpty())
        return {};
    for (size_t i = 0; i < m_rendered.size(); ++i) {
        if (m_rendered[i].source == source && m_rendered[i].size == size) {
            // A hit moves to the end, so the front always holds the least recently used, which is
            // what the eviction below removes.
            std::rotate(m_rendered.begin() + static_cast<long>(i), m_rendered.begin() + static_cast<long>(i) + 1, m_rendered.end());
            return m_rendered.back().image;
        }
    }
    QImage image = RenderAnew(source, size, naturalWidth, naturalHeight);
    if (m_rendered.size() == kKeptRenderings)
        m_rendered.erase(m_rendered.begin());
    m_rendered.push_back({source, size, image});
    return image;
}

QImage CQtImage::RenderTinted(const QRectF& source, QSize size, int naturalWidth, int naturalHeight, uint32_t tint,
                              int level) const
{
    if (size.isEmpty())
        return {};
    // Dropping the tint's top byte and clamping the level (300 becomes 255) keeps equal requests
    // on one cache entry.
    tint &= 0x00FFFFFF;
    level = std::clamp(level, 0, 255);
    auto same = [&](const Tinted& kept) {
        return kept.tint == tint && kept.level == level && kept.size == size && kept.source == source;
    };
    // Stamped with their last use rather than reordered: moving pictures about on every hit
    // cost more than the look-up.
    auto found = std::find_if(m_tinted.begin(), m_tinted.end(), same);
    if (found != m_tinted.end()) {
        found->lastUse = ++m_tintUses;
        return found->image;
    }
    // The plain rendering goes through Render, so it is cached there too.
    QImage image = Tint(Render(source, size, naturalWidth, naturalHeight), tint, level);
    Tinted kept{source, size, tint, level, image, ++m_tintUses};
    if (m_tinted.size() < kKeptTints)
        m_tinted.push_back(std::move(kept));
    else
        *std::min_element(m_tinted.begin(), m_tinted.end(),
                          [](const Tinted& a, const Tinted& b) { return a.lastUse < b.lastUse; }) = std::move(kept);
    return image;
}

QImage CQtImage::Tint(const QImage& rendered, uint32_t tint, int level)
{
    const QImage part = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Premultiplied: each channel is the tint's scaled by the pixel's own alpha times the level.
    QImage out(part.size(), QImage::Format_ARGB32_Premultiplied);
    const uint32_t red = (tint >> 16) & 0xFF, green = (tint >> 8) & 0xFF, blue = tint & 0xFF;
    // A pixel's result depends on its alpha alone: 256 of them, worked out once.
    std::array<QRgb, 256> byAlpha{};
    for (uint32_t from = 0; from < byAlpha.size(); ++from) {
        // Worked example: level 128 on an opaque pixel gives alpha (255*128+127)/255 = 128, and
        // tint 0xFF0000 then gives red (255*128+127)/255 = 128, so the pixel is premultiplied
        // (128, 0, 0, 128). The source pixel's colour is discarded.
        const uint32_t alpha = (from * uint32_t(level) + 127) / 255;
        byAlpha[from] = qRgba(int((red * alpha + 127) / 255), int((green * alpha + 127) / 255),
                              int((blue * alpha + 127) / 255), int(alpha));
    }
    for (int y = 0; y < part.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            to[x] = byAlpha[qAlpha(from[x])];
    }
    return out;
}

bool CQtImage::TooLargeToKeep(QSize size)
{
    // Multiplied in 64 bits so that huge sizes cannot overflow int. A 512 by 512 rendering,
    // exactly the limit, is still kept; 513 by 512 is not.
    return qint64(size.width()) * size.height() > kLargestKeptPixels;
}

void CQtImage::RenderInto(QPainter& painter, const QRectF& source, const QRect& target, int naturalWidth,
                          int naturalHeight) const
{
    // The whole drawing at the scale that makes the source part exactly the target's size.
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    painter.save();
    // Worked example: a source 50 wide starting at x 100 drawn into a target 200 wide at x 0 gives
    // sx 4 and a shift of -400, so picture x 100 lands on target x 0.
    painter.translate(target.x() - source.x() * sx, target.y() - source.y() * sy);
    svg->render(&painter, QRectF(0, 0, naturalWidth * sx, naturalHeight * sy));
    painter.restore();
}

QImage CQtImage::RenderAnew(const QRectF& source, QSize size, int naturalWidth, int naturalHeight) const
{
    if (!svg)
        return bitmap.copy(source.toRect()).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so it is cleared before the SVG draws over it.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    RenderInto(painter, source, QRect(QPoint(0, 0), size), naturalWidth, naturalHeight);
    return out;
}
