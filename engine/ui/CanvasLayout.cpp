#include "engine/ui/CanvasLayout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace {
// Canvas-unit coordinates of one element's space to screen pixels: screen = origin + scale * p.
struct UnitSpace {
    Vector2 origin, scale;
    UiRect rect;  // the element's own rectangle in its space
    Vector2 Apply(Vector2 p) const { return {origin.x + scale.x * p.x, origin.y + scale.y * p.y}; }
    UiPlacement Placement() const {
        Vector2 a = Apply(rect.min), b = Apply(rect.max);
        // A negative scale mirrors the element; its rectangle stays a rectangle.
        return {{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}}, scale};
    }
};

UnitSpace CanvasSpace(const Canvas& canvas) {
    const float f = canvas.scaleFactor();
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    return {{0, 0}, {f, f}, {{0, 0}, {w / f, h / f}}};
}

UnitSpace ChildSpace(const UnitSpace& parent, const GameObject& child) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    const UiRect r = RectTransform::RectIn(rt, parent.rect);
    const Vector2 pv = RectTransform::PivotOf(rt);
    const Vector2 pivotPoint{r.min.x + r.size().x * pv.x, r.min.y + r.size().y * pv.y};
    const Vector3 ls = child.transform()->localScale();
    UnitSpace s;
    s.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    // The pivot stays where the parent puts it; the element scales about it.
    const Vector2 at = parent.Apply(pivotPoint);
    s.origin = {at.x - s.scale.x * pivotPoint.x, at.y - s.scale.y * pivotPoint.y};
    s.rect = r;
    return s;
}

void Walk(const GameObject& g, const UnitSpace& space, const Canvas* canvas, std::vector<UiElement>& out) {
    out.push_back({const_cast<GameObject*>(&g), canvas, space.Placement()});
    for (Transform* child : g.transform()->children()) {
        const GameObject* c = child->gameObject();
        if (!c->activeInHierarchy() || c->IsDestroying()) continue;
        Walk(*c, ChildSpace(space, *c), canvas, out);
    }
}

bool TakesPointer(const UiElement& e) {
    const Image* image = e.object->GetComponent<Image>();
    if (!image || !image->raycastTarget || !image->isActiveAndEnabled()) return false;
    const Vector2 size = e.place.rect.size();
    return size.x > 0 && size.y > 0;  // a title shrunk to nothing takes nothing
}
}  // namespace

namespace UiLayout {

std::vector<UiElement> Collect() {
    std::vector<UiElement> out;
    for (const Canvas* canvas : Canvas::LiveCanvases()) Walk(*canvas->gameObject(), CanvasSpace(*canvas), canvas, out);
    return out;
}

bool Place(const GameObject* object, UiPlacement* out) {
    if (!object || !object->activeInHierarchy()) return false;
    // The chain from the element up to its outermost canvas, laid out back down.
    std::vector<const GameObject*> chain;
    const Canvas* root = nullptr;
    for (const Transform* t = object->transform(); t; t = t->parent()) {
        chain.push_back(t->gameObject());
        if (const Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    }
    if (!root) return false;
    while (chain.back() != root->gameObject()) chain.pop_back();
    UnitSpace space = CanvasSpace(*root);
    for (size_t i = chain.size() - 1; i-- > 0;) space = ChildSpace(space, *chain[i]);
    if (out) *out = space.Placement();
    return true;
}

GameObject* Raycast(Vector2 p) {
    std::vector<UiElement> elements = Collect();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->place.rect.Contains(p) && TakesPointer(*it)) return it->object;
    return nullptr;
}

}  // namespace UiLayout
