// Pointer routing: what a press lands on, and one press of the primary pointer sent to the handlers
// it reaches (down, drag, up, click).
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystemParts.h"

// ---------------------------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------------------------

namespace {

// Finds the object under a point and carries one press from going down to its release. Down
// hit-tests once and stores the handlers found by walking up from the object hit; Move and Release
// keep talking to those stored handlers wherever the pointer goes, and only a possible click tests
// again. UI rectangles are tried before screen areas. The stored handlers pass through Send, which
// checks each one again at the call, because an earlier callback may have changed it.
GameObject* ScreenAreaHit(Vector2 p) {
    Engine& e = Engine::Get();
    std::vector<Transform*> stack;
    for (Scene* s : {e.activeScene(), &e.persistentScene()}) {
        if (!s) continue;
        const auto& roots = s->rootObjects();
        // The stack pops last in, first out, so roots go on in reverse. With roots A, B in the
        // active scene and P in the persistent one, the visit order is P, A, B.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    }
    // Hierarchy order: the first area that holds the point takes it.
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* g = t->gameObject();
        // Skipping here also drops the whole subtree, since children are pushed only further down.
        if (!g->activeInHierarchy() || g->IsDestroying()) continue;
        for (const auto& c : g->components())
            if (auto* area = dynamic_cast<const IScreenAreaTarget*>(c.get()); area && Live(c.get()) && area->ContainsScreenPoint(p))
                return g;
        const auto& children = t->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

}  // namespace

GameObject* HitAt(Vector2 p) {
    if (GameObject* g = UiLayout::Raycast(p)) return g;
    return ScreenAreaHit(p);
}

namespace {

// The nearest object up the parent chain wins, and on one object the first matching component; a
// null start gives null.
template <class I> Component* FindHandler(GameObject* from) {
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (dynamic_cast<I*>(c.get()) && Live(c.get())) return c.get();
    return nullptr;
}

// Any one of the three drag interfaces is enough to stop the search, so the receiver may lack the
// other two; Send then passes over those calls.
Component* FindDragReceiver(GameObject* from) {
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            Component* k = c.get();
            if ((dynamic_cast<IBeginDragHandler*>(k) || dynamic_cast<IDragHandler*>(k) || dynamic_cast<IEndDragHandler*>(k)) &&
                Live(k))
                return k;
        }
    return nullptr;
}

// Calls fn on the handler behind `ref` while it is still live and implements I.
template <class I, class Fn> void Send(const Ref<Component>& ref, Fn fn) {
    Component* c = ref.get();
    if (!Live(c)) return;
    if (auto* handler = dynamic_cast<I*>(c)) fn(*handler);
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// Routing
// ---------------------------------------------------------------------------------------------

void PointerRouter::Down(Vector2 p) {
    // A press without its release (a lost touch) ends what it started first.
    if (press_.active) Release(press_.data.position, false);
    press_ = Press{};
    press_.active = true;
    PointerEventData& d = press_.data;
    d.position = d.pressPosition = p;
    const EventSystem* es = EventSystem::current();
    // Copied once per press, so a change of event system or setting midway does not alter this
    // press.
    d.dragThreshold = es ? es->pixelDragThreshold : 10.0f;
    GameObject* hit = HitAt(p);
    d.pointerEnter = hit;
    // A press on nothing stays active without handlers, so Move and Up still track its position.
    if (!hit) return;
    press_.down = FindHandler<IPointerDownHandler>(hit);
    press_.click = FindHandler<IPointerClickHandler>(hit);
    press_.drag = FindDragReceiver(hit);
    Component* pressObject = press_.down ? press_.down.get() : press_.click.get();
    d.pointerPress = pressObject ? pressObject->gameObject() : nullptr;
    d.pointerDrag = press_.drag ? press_.drag->gameObject() : nullptr;
    // All receivers are settled before this first callback, so what it does to the hierarchy
    // cannot redirect the press.
    Send<IPointerDownHandler>(press_.down, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    Send<IInitializePotentialDragHandler>(press_.drag, [&](IInitializePotentialDragHandler& h) {
        h.OnInitializePotentialDrag(d);
    });
}

void PointerRouter::Move(Vector2 p) {
    if (!press_.active) return;
    PointerEventData& d = press_.data;
    // Must come before the position is overwritten, or the delta would be zero.
    d.delta = p - d.position;
    d.position = p;
    if (!press_.drag) return;
    // Measured from the press point, so slow movement adds up. With a threshold of 10, an offset
    // of (6, 8) gives 100 and is no drag yet; (8, 7) gives 113 and starts one.
    if (!d.dragging && (p - d.pressPosition).sqrMagnitude() > d.dragThreshold * d.dragThreshold) {
        d.dragging = true;
        // A drag that goes to another object than the click would is no click any more.
        if (press_.click.get() && press_.click->gameObject() != press_.drag->gameObject()) press_.eligibleForClick = false;
        Send<IBeginDragHandler>(press_.drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    }
    // The move that begins the drag also sends its first OnDrag.
    if (d.dragging) Send<IDragHandler>(press_.drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void PointerRouter::Up(Vector2 p) {
    if (!press_.active) return;
    press_.data.delta = p - press_.data.position;
    press_.data.position = p;
    Release(p, true);
    press_ = Press{};
}

// Sends up, then click, then end of drag. It leaves the press active; the callers replace it
// afterwards.
void PointerRouter::Release(Vector2 p, bool mayClick) {
    PointerEventData& d = press_.data;
    Send<IPointerUpHandler>(press_.down, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    if (mayClick && press_.eligibleForClick && press_.click) {
        GameObject* now = HitAt(p);
        d.pointerEnter = now;
        // Compares handlers, not the objects hit: pressing one child of a button and releasing
        // over another still clicks.
        if (FindHandler<IPointerClickHandler>(now) == press_.click.get())
            Send<IPointerClickHandler>(press_.click, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    if (d.dragging) {
        Send<IEndDragHandler>(press_.drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        d.dragging = false;
    }
}
