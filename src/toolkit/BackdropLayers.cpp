/*
 * Tracks containers whose backdrop is cached as one picture, each with a stale flag. Add registers
 * an owner once, MarkStale flags owners a repaint touches, and Paint serves a repaint from the
 * first owner that fully holds it and is not overdrawn, then clears its flag. Layers keep raw
 * owner pointers that MarkStale and Paint dereference, so Forget has to run before an owner is
 * deleted.
 */
#include "toolkit/BackdropLayers.h"

#include "toolkit/ContainerUI.h"

#include <algorithm>

namespace {

bool Contains(const RECT& outer, const RECT& inner)
{
    // Edges are inclusive: an inner rect equal to the outer one counts as contained.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool Meets(const RECT& a, const RECT& b)
{
    RECT common;
    // Rects that only touch along an edge do not meet, since their intersection is empty.
    return IntersectRect(&common, &a, &b);
}

} // namespace

void CBackdropLayers::Add(CContainerUI* owner)
{
    // A new layer starts stale, so its first Paint renders the backdrop.
    if (std::none_of(m_layers.begin(), m_layers.end(), [owner](const Layer& layer) { return layer.owner == owner; }))
        m_layers.push_back({owner, true});
}

void CBackdropLayers::Forget(const CControlUI* control)
{
    std::erase_if(m_layers, [control](const Layer& layer) { return layer.owner == control; });
}

void CBackdropLayers::MarkStale(const RECT& rc, const CControlUI* source)
{
    // A repaint from a descendant of the owner keeps the backdrop fresh, as only children draw
    // over it; one from the owner itself or from the window marks it stale.
    for (Layer& layer : m_layers)
        if (!layer.stale && Meets(rc, layer.owner->GetPos()) && !(source && source != layer.owner && IsWithin(source, *layer.owner)))
            layer.stale = true;
}

bool CBackdropLayers::Paint(HDC hDC, const RECT& rcPaint, CControlUI& root)
{
    for (Layer& layer : m_layers) {
        CContainerUI& owner = *layer.owner;
        if (!Holds(owner, rcPaint) || CoveredLater(owner, rcPaint))
            continue;
        const RECT area = owner.GetPos();
        // The callback renders the backdrop: the root paints until it reaches the owner, then the
        // owner paints its own control-level background without children.
        hDC->DrawLayer(&owner, area, layer.stale, [&owner, &root, &area](IPainter& backdrop) {
            root.DoPaint(&backdrop, area, &owner);
            owner.CControlUI::DoPaint(&backdrop, area, nullptr);
        });
        layer.stale = false;
        owner.PaintContent(hDC, rcPaint);
        return true;
    }
    return false;
}

bool CBackdropLayers::Holds(const CContainerUI& owner, const RECT& rc)
{
    if (!owner.IsVisible() || !owner.GetManager())
        return false;
    for (const CControlUI* control = &owner; control; control = control->GetParent())
        if (!control->IsVisible() || !Contains(control->GetPos(), rc))
            return false;
    return true;
}

bool CBackdropLayers::CoveredLater(const CControlUI& owner, const RECT& rc)
{
    // Whatever comes after the owner in painting order (later siblings of it and of each of its
    // parents) paints over its children.
    const CControlUI* branch = &owner;
    for (CControlUI* parent = owner.GetParent(); parent; branch = parent, parent = parent->GetParent()) {
        auto* container = static_cast<CContainerUI*>(parent->GetInterface("Container"));
        // A parent that is not a container cannot be checked, so the owner counts as covered.
        if (!container)
            return true;
        // If branch is not found the index is -1 and every item of the parent is checked.
        for (int i = container->GetItemIndex(const_cast<CControlUI*>(branch)) + 1; i < container->GetCount(); ++i) {
            const CControlUI* later = container->GetItemAt(i);
            if (later->IsVisible() && Meets(later->GetPos(), rc))
                return true;
        }
    }
    return false;
}

bool CBackdropLayers::IsWithin(const CControlUI* control, const CControlUI& ancestor)
{
    for (; control; control = control->GetParent())
        if (control == &ancestor)
            return true;
    return false;
}
