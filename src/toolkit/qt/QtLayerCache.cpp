/*
 * Keeps recent backdrops in a vector ordered from least to most recently used: Find moves a hit to
 * the back, and Keep drops the owner's older picture and, when full, the front one.
 */
#include "toolkit/qt/QtLayerCache.h"

#include <algorithm>

const QImage* CQtLayerCache::Find(const void* owner, const QRect& rect, qreal pixelRatio)
{
    auto found = std::find_if(m_layers.begin(), m_layers.end(), [owner](const Layer& layer) { return layer.owner == owner; });
    if (found == m_layers.end() || found->rect != rect || found->image.devicePixelRatio() != pixelRatio)
        return nullptr;
    // Rotating the hit to the back marks it most recently used, so Keep drops it last.
    std::rotate(found, found + 1, m_layers.end());
    return &m_layers.back().image;
}

const QImage& CQtLayerCache::Keep(const void* owner, const QRect& rect, QImage image)
{
    std::erase_if(m_layers, [owner](const Layer& layer) { return layer.owner == owner; });
    if (m_layers.size() == kKeptLayers)
        m_layers.erase(m_layers.begin());
    m_layers.push_back({owner, rect, std::move(image)});
    return m_layers.back().image;
}
