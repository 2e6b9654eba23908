#include "engine/ui/RectTransform.h"

UiRect RectTransform::RectIn(const UiRect& parent) const {
    const Vector2 span = parent.size();
    const Vector2 lo{parent.min.x + span.x * anchorMin.x, parent.min.y + span.y * anchorMin.y};
    const Vector2 hi{parent.min.x + span.x * anchorMax.x, parent.min.y + span.y * anchorMax.y};
    const Vector2 size = (hi - lo) + sizeDelta;
    // The anchors' reference point is where the pivot would sit with no offset.
    const Vector2 reference{Mathf::LerpUnclamped(lo.x, hi.x, pivot.x), Mathf::LerpUnclamped(lo.y, hi.y, pivot.y)};
    const Vector2 at = reference + anchoredPosition;
    const Vector2 min{at.x - size.x * pivot.x, at.y - size.y * pivot.y};
    return {min, min + size};
}
