// The UI module's engine system: pointer routing and canvas drawing.
//
//   Event system   the EventSystem component's settings
//   Hit testing    canvas raycast, then the screen areas below every canvas
//   Routing        one press of the primary pointer: down, move (drag), up (click)
//   Drawing        images as picture runs, labels as screen texts, in canvas order
//   System         the EngineSystem that ties both into the frame
#include "engine/ui/UiSystem.h"

#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextDrawing.h"
#include "engine/render/TextLabelDrawing.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Picture.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/TextLabel.h"

// ---------------------------------------------------------------------------------------------
// Event system
// ---------------------------------------------------------------------------------------------

namespace {
Ref<EventSystem> gCurrentEventSystem;
}

void EventSystem::OnEnable() {
    if (!gCurrentEventSystem) gCurrentEventSystem = this;
}
void EventSystem::OnDisable() {
    if (gCurrentEventSystem.get() == this) gCurrentEventSystem = nullptr;
}
EventSystem* EventSystem::current() {
    EventSystem* e = gCurrentEventSystem.get();
    return e && e->isActiveAndEnabled() ? e : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------------------------

namespace {

bool Live(const Component* c) { return c && c->isActiveAndEnabled() && !c->IsDestroying(); }

GameObject* ScreenAreaHit(Vector2 p) {
    Engine& e = Engine::Get();
    std::vector<Transform*> stack;
    for (Scene* s : {e.activeScene(), &e.persistentScene()}) {
        if (!s) continue;
        const auto& roots = s->rootObjects();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    }
    // Hierarchy order: the first area that holds the point takes it.
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* g = t->gameObject();
        if (!g->activeInHierarchy() || g->IsDestroying()) continue;
        for (const auto& c : g->components())
            if (auto* area = dynamic_cast<const IScreenAreaTarget*>(c.get()); area && Live(c.get()) && area->ContainsScreenPoint(p))
                return g;
        const auto& children = t->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

GameObject* HitAt(Vector2 p) {
    if (GameObject* g = UiLayout::Raycast(p)) return g;
    return ScreenAreaHit(p);
}

template <class I> Component* FindHandler(GameObject* from) {
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (dynamic_cast<I*>(c.get()) && Live(c.get())) return c.get();
    return nullptr;
}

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

// ---------------------------------------------------------------------------------------------
// Routing
// ---------------------------------------------------------------------------------------------

class PointerRouter {
public:
    void Handle(const PointerEvent& e) {
        if (e.pointerId != 0) return;  // the primary touch only
        switch (e.phase) {
            case PointerPhase::Down: Down(e.position); break;
            case PointerPhase::Move: Move(e.position); break;
            case PointerPhase::Up: Up(e.position); break;
        }
    }
    void Forget() { press_ = Press{}; }
    bool held() const { return press_.active; }

private:
    struct Press {
        bool active = false;
        bool eligibleForClick = true;
        PointerEventData data;
        Ref<Component> down, click, drag;
    };

    void Down(Vector2 p) {
        // A press without its release (a lost touch) ends what it started first.
        if (press_.active) Release(press_.data.position, false);
        press_ = Press{};
        press_.active = true;
        PointerEventData& d = press_.data;
        d.position = d.pressPosition = p;
        const EventSystem* es = EventSystem::current();
        d.dragThreshold = es ? es->pixelDragThreshold : 10.0f;
        GameObject* hit = HitAt(p);
        d.pointerEnter = hit;
        if (!hit) return;
        press_.down = FindHandler<IPointerDownHandler>(hit);
        press_.click = FindHandler<IPointerClickHandler>(hit);
        press_.drag = FindDragReceiver(hit);
        Component* pressObject = press_.down ? press_.down.get() : press_.click.get();
        d.pointerPress = pressObject ? pressObject->gameObject() : nullptr;
        d.pointerDrag = press_.drag ? press_.drag->gameObject() : nullptr;
        Send<IPointerDownHandler>(press_.down, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
        Send<IInitializePotentialDragHandler>(press_.drag, [&](IInitializePotentialDragHandler& h) {
            h.OnInitializePotentialDrag(d);
        });
    }

    void Move(Vector2 p) {
        if (!press_.active) return;
        PointerEventData& d = press_.data;
        d.delta = p - d.position;
        d.position = p;
        if (!press_.drag) return;
        if (!d.dragging && (p - d.pressPosition).sqrMagnitude() > d.dragThreshold * d.dragThreshold) {
            d.dragging = true;
            // A drag that goes to another object than the click would is no click any more.
            if (press_.click.get() && press_.click->gameObject() != press_.drag->gameObject()) press_.eligibleForClick = false;
            Send<IBeginDragHandler>(press_.drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        }
        if (d.dragging) Send<IDragHandler>(press_.drag, [&](IDragHandler& h) { h.OnDrag(d); });
    }

    void Up(Vector2 p) {
        if (!press_.active) return;
        press_.data.delta = p - press_.data.position;
        press_.data.position = p;
        Release(p, true);
        press_ = Press{};
    }

    void Release(Vector2 p, bool mayClick) {
        PointerEventData& d = press_.data;
        Send<IPointerUpHandler>(press_.down, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        if (mayClick && press_.eligibleForClick && press_.click) {
            GameObject* now = HitAt(p);
            d.pointerEnter = now;
            if (FindHandler<IPointerClickHandler>(now) == press_.click.get())
                Send<IPointerClickHandler>(press_.click, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
        if (d.dragging) {
            Send<IEndDragHandler>(press_.drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
            d.dragging = false;
        }
    }

    Press press_;
};

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

const Picture* FindPicture(const std::string& name) {
    const Picture* pic = AssetCatalogue::Default().Find<Picture>(Picture::kAssetKind, name);
    if (!pic) {
        static std::set<std::string> warned;
        if (warned.insert(name).second) Debug::LogWarning("no picture named '" + name + "': drawn as a plain rectangle");
    }
    return pic;
}

// An image's rectangle snapped to whole pixels, and how much of it the fill shows.
struct ImageArea {
    int x0, y0, x1, y1;
    float clipX = 1e9f, clipY = 1e9f;  // pixel limits (relative) beyond which nothing shows
};

void DrawRect(const ImageArea& a, Vector2 offset, int rx0, int ry0, int rx1, int ry1, Color c) {
    const float x1 = std::min(static_cast<float>(rx1), a.clipX), y1 = std::min(static_cast<float>(ry1), a.clipY);
    if (x1 <= rx0 || y1 <= ry0 || c.a <= 0) return;
    DrawScreenRect({a.x0 + rx0 + offset.x, a.y0 + ry0 + offset.y}, {a.x0 + x1 + offset.x, a.y0 + y1 + offset.y}, c);
}

// The image's picture in its colours times `tint`, or, with `silhouette`, all in that colour.
void DrawPicture(const Image& image, const ImageArea& a, float pixelsPerUnit, Vector2 offset, Color tint, bool silhouette) {
    const int w = a.x1 - a.x0, h = a.y1 - a.y0;
    const Picture* pic = image.sprite.empty() ? nullptr : FindPicture(image.sprite);
    if (!pic) {
        DrawRect(a, offset, 0, 0, w, h, tint);
        return;
    }
    for (const PictureSpan& s : pic->Spans(w, h, pixelsPerUnit)) {
        Color c = silhouette ? tint : pic->shapes[static_cast<size_t>(s.shape)].color * tint;
        c.a *= s.coverage;
        DrawRect(a, offset, s.x0, s.y0, s.x1, s.y1, c);
    }
}

void DrawImage(const Image& image, const UiPlacement& place) {
    ImageArea a{static_cast<int>(std::lround(place.rect.min.x)), static_cast<int>(std::lround(place.rect.min.y)),
                static_cast<int>(std::lround(place.rect.max.x)), static_cast<int>(std::lround(place.rect.max.y))};
    if (a.x1 <= a.x0 || a.y1 <= a.y0) return;
    if (image.type == ImageType::Filled) {
        if (image.fillMethod == FillMethod::Horizontal) a.clipX = (a.x1 - a.x0) * image.fillAmount();
        else a.clipY = (a.y1 - a.y0) * image.fillAmount();
    }
    Color tint = image.color;
    // A button's picture and the icons on it darken together while it is held.
    if (const Button* b = image.gameObject()->GetComponentInParent<Button>(); Live(b)) tint = tint * b->Tint();
    if (tint.a <= 0) return;
    const float ppu = std::min(std::fabs(place.scale.x), std::fabs(place.scale.y));
    if (const Shadow* sh = image.GetComponent<Shadow>(); sh && sh->enabled()) {
        Color c = sh->effectColor;
        c.a *= tint.a;
        DrawPicture(image, a, ppu, {sh->effectDistance.x * place.scale.x, sh->effectDistance.y * place.scale.y}, c, true);
    }
    DrawPicture(image, a, ppu, {0, 0}, tint, false);
}

void DrawLabel(const TextLabel& label, const UiPlacement& place) {
    if (label.text.empty() || label.color.a <= 0) return;
    TextStyle style;
    style.size = label.fontSize * std::fabs(place.scale.y);
    if (style.size < 1.0f) return;  // shrunk to nothing (a title about to grow in)
    style.color = label.color;
    style.pivot = AlignmentPivot(label.alignment);
    const Vector2 at{Mathf::LerpUnclamped(place.rect.min.x, place.rect.max.x, style.pivot.x),
                     Mathf::LerpUnclamped(place.rect.min.y, place.rect.max.y, style.pivot.y)};
    if (const Shadow* sh = label.GetComponent<Shadow>(); sh && sh->enabled()) {
        TextStyle shadow = style;
        shadow.color = sh->effectColor;
        shadow.color.a *= label.color.a;
        DrawScreenText(label.text, {at.x + sh->effectDistance.x * place.scale.x, at.y + sh->effectDistance.y * place.scale.y},
                       shadow);
    }
    DrawScreenText(label.text, at, style);
}

// Elements draw in hierarchy order, each picture and text in its turn (the renderer keeps the
// order it is given): a later sibling covers an earlier one.
void DrawCanvases() {
    for (const UiElement& e : UiLayout::Collect()) {
        if (const Image* image = e.object->GetComponent<Image>(); Live(image)) DrawImage(*image, e.place);
        if (const TextLabel* label = e.object->GetComponent<TextLabel>(); Live(label)) DrawLabel(*label, e.place);
    }
}

bool OnCanvas(const TextLabel& label) {
    const GameObject* g = label.gameObject();
    return g && g->GetComponentInParent<Canvas>() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// System
// ---------------------------------------------------------------------------------------------

class UiSystem : public EngineSystem {
public:
    UiSystem() { Listen(); }
    SystemSlot slot() const override { return SystemSlot::Ui; }
    void OnEngineReset() override {
        // The input system forgets its listeners on a reset; its slot comes before this one.
        router_.Forget();
        Listen();
    }
    void OnAfterRoutines() override { EnsureHook(); }
    PointerRouter& router() { return router_; }

private:
    void Listen() {
        Input::AddPointerListener([this](const PointerEvent& e) { router_.Handle(e); });
    }
    // The renderer of a window run may come after the first canvas; hook in before its first
    // frame with canvases (step 5 comes before drawing at step 7).
    void EnsureHook() {
        RenderSystem* r = RenderSystem::Active();
        if (!r) hooked_ = nullptr;
        if (!r || r == hooked_) return;
        hooked_ = r;
        r->AddHook(RenderStage::Overlay, [] { DrawCanvases(); });
    }

    PointerRouter router_;
    RenderSystem* hooked_ = nullptr;
};

UiSystem* Installed() { return Engine::Get().FindSystem<UiSystem>(); }

}  // namespace

void InstallUiSystem() {
    if (Installed()) return;
    InstallInputSystem();  // the pointer events it routes come from there
    Engine::Get().AddSystem(std::make_shared<UiSystem>());
    SetTextLabelPlacer([](const TextLabel& label) {
        LabelPlacement place;
        if (OnCanvas(label)) place.space = LabelSpace::Hidden;  // drawn with its canvas
        return place;
    });
}

namespace UiEvents {
GameObject* Hit(float x, float y) { return HitAt({x, y}); }
bool pressHeld() {
    UiSystem* s = Installed();
    return s && s->router().held();
}
}  // namespace UiEvents
