// RectTransform: where a UI element sits inside its parent's rectangle. The anchors are points of
// the parent's rectangle (0,0 its lower left, 1,1 its upper right); with both anchors at one point
// the element has a fixed size (sizeDelta) and its pivot sits anchoredPosition away from that
// point; with the anchors apart, the element stretches with its parent and sizeDelta is what it
// has more (or less, when negative) than the span between them.
//
// Units are canvas units (the reference pixels of the canvas scaler). The object's Transform
// still carries the local scale, which shrinks or grows the element and its children about the
// pivot (titles growing in are scale tweens); its position and rotation are not used on a canvas.
// An object on a canvas without a RectTransform fills its parent's rectangle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// An axis-aligned rectangle, y up.
struct UiRect {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    // Edges included, so a press on the border of two elements is not lost between them.
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const UiRect& o) const { return min == o.min && max == o.max; }
};

class RectTransform : public ComponentBase<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // This element's rectangle, given the parent's, in the parent's units (before local scale).
    UiRect RectIn(const UiRect& parent) const;
    // The same for an element without a RectTransform (it fills its parent).
    static UiRect RectIn(const RectTransform* rect, const UiRect& parent) {
        return rect ? rect->RectIn(parent) : parent;
    }
    static Vector2 PivotOf(const RectTransform* rect) { return rect ? rect->pivot : Vector2{0.5f, 0.5f}; }
};
