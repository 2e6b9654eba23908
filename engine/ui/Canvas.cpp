/*
 * Keeps the shared list of enabled canvases and tells which root ones draw, in what order and at
 * what scale. OnEnable stamps and lists a canvas, OnDisable or the destructor takes it off, and
 * LiveCanvases filters and sorts the list on each call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystemParts.h"

namespace {
LiveList<Canvas>& List() { return Canvases().live; }
}  // namespace

Canvas::~Canvas() {
    if (liveSlot.index >= 0) List().Remove(liveSlot, &Canvas::liveSlot);  // a listed one goes before the list does
}

void Canvas::OnEnable() {
    // The count only grows, so a canvas switched off and on again moves above others of equal
    // sortingOrder.
    liveSince_ = ++Canvases().switchedOn;
    List().Add(this, liveSlot);
}

void Canvas::OnDisable() { List().Remove(liveSlot, &Canvas::liveSlot); }

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    return scaler->ScaleFor(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
}

std::vector<Canvas*> Canvas::LiveCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : List().items()) {
        if (!c->isActiveAndEnabled() || c->IsDestroying()) continue;
        // A canvas inside another is laid out as one of its elements.
        Transform* parent = c->transform()->parent();
        // The search starts at the parent so that the canvas does not find itself.
        if (parent && parent->gameObject()->GetComponentInParent<Canvas>()) continue;
        out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->liveSince_ < b->liveSince_;
    });
    return out;
}
