// The pieces of the UI module's engine system (UiSystem.cpp), each in a file of its own, and the
// canvas list it keeps:
//   PointerRouting.cpp  hit testing (canvas raycast, then the screen areas below every canvas) and
//                       the routing of one press of the primary pointer: down, move (drag), up (click)
//   CanvasDrawing.cpp   images as picture runs, labels as screen texts, in canvas order
// Internal to engine/ui.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/platform/Input.h"
#include "engine/render/LiveList.h"
#include "engine/ui/PointerEvents.h"

class Canvas;
class GameObject;
class TextLabel;

// The live canvases (kept by the canvases themselves, as the render lists are) and how many have
// been switched on so far, which orders canvases of the same sorting order.
struct CanvasList {
    LiveList<Canvas> live;
    uint64_t switchedOn = 0;
};
CanvasList& Canvases();

// A UI element takes part only while it is switched on and not on its way out.
inline bool Live(const Component* c) { return c && c->isActiveAndEnabled() && !c->IsDestroying(); }

// What a press at this point lands on: the topmost canvas element, else the first screen area in
// hierarchy order; null for neither.
GameObject* HitAt(Vector2 p);

// One press of the primary pointer at a time, from down to up, sent to the handlers it reaches.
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
    void Down(Vector2 p);
    void Move(Vector2 p);
    void Up(Vector2 p);
    void Release(Vector2 p, bool mayClick);

    Press press_;
};

// Every live canvas, drawn through the renderer's screen texts and rectangles. A sprite that names
// no picture is drawn as a plain rectangle, with one warning per name (kept in `warned`).
void DrawCanvases(std::set<std::string>& warned);
// A label on a canvas is drawn with its canvas, not in the world.
bool OnCanvas(const TextLabel& label);
