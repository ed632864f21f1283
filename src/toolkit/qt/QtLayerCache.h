#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// The backdrops a window keeps (see CBackdropLayers), each an opaque picture of its owner's
// rectangle at the window's pixel ratio. A few are kept, the least recently used dropped first.
class CQtLayerCache {
public:
    // The kept picture of owner's rect, or null when there is none of that place and size.
    const QImage* Find(const void* owner, const QRect& rect, qreal pixelRatio);
    // Keeps image as owner's picture of rect, in place of any older one.
    const QImage& Keep(const void* owner, const QRect& rect, QImage image);

private:
    struct Layer {
        const void* owner;
        QRect rect;
        QImage image;
    };
    static constexpr size_t kKeptLayers = 4;
    std::vector<Layer> m_layers; // least recently used first
};
