#pragma once

#include "toolkit/Painter.h"

#include <vector>

class CContainerUI;
class CControlUI;

// Containers whose backdrop (everything painted under their children: the window's and the
// parents' backgrounds, earlier siblings, the container's own background and picture) the
// host keeps as one picture. A repaint that lies within such a container, such as the lights
// of a product picture changing colour, copies the backdrop and paints only the children.
// A backdrop turns stale when something outside the container's subtree repaints over it.
class CBackdropLayers {
public:
    void Add(CContainerUI* owner);
    void Forget(const CControlUI* control);
    // A repaint of rc asked for by source (null: by the window): stale where it meets a backdrop
    // other than source's own parents'.
    void MarkStale(const RECT& rc, const CControlUI* source);
    // Paints rcPaint from the backdrop of a container that holds all of it, over which nothing
    // else lies; false (nothing painted) when there is none.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI& root);

private:
    struct Layer {
        CContainerUI* owner;
        bool stale;
    };
    static bool Holds(const CContainerUI& owner, const RECT& rc);
    static bool CoveredLater(const CControlUI& owner, const RECT& rc);
    static bool IsWithin(const CControlUI* control, const CControlUI& ancestor);

    std::vector<Layer> m_layers;
};
