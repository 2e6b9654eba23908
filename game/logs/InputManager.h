// InputManager: the player's finger. The first touch of a level starts it, a touch starts the
// truck shooting, and a sideways drag moves the truck or turns its arrow, as the level's control
// mode says. The finger reaches it by one channel, the UI event system, which hands it the presses
// and drags that land on its touch area (the part of the screen the level's screens leave to
// play); it drives the launcher from the physics tick with where the drag has got to.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"
#include "engine/ui/PointerEvents.h"

class InputManager : public ComponentBase<InputManager>,
                     public SharedInstance<InputManager>,
                     public IPointerDownHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScreenAreaTarget {
public:
    static constexpr int kExecutionOrder = -150;

    bool dragging = false;  // from the start of a drag to its end

    // The touch area, as fractions of the screen (0,0 bottom left to 1,1 top right), and the
    // distance in pixels a press must travel before it counts as a drag. The area lies below
    // every canvas: a control or a screen drawn over it takes the presses that land on it. (On a
    // canvas element of its own, the element's rectangle is the area instead.)
    Vector2 touchAreaMin{0, 0};
    Vector2 touchAreaMax{1, 1};
    float dragThreshold = 10.0f;

    // --- Gestures on the touch area -----------------------------------------------------------
    void OnPointerDown();
    void OnBeginDrag(Vector2 position);
    void OnDrag(Vector2 position);
    void OnEndDrag();

    // --- From the event system ----------------------------------------------------------------
    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    bool ContainsScreenPoint(Vector2 position) const override;

    // --- Engine ---------------------------------------------------------------------------------
    void Awake() override;
    void FixedUpdate() override;

private:
    Vector2 lastMousePosition{0, 0};  // at the start of the drag or at its last physics tick
    Vector2 dragPosition_{0, 0};      // where the drag has got to: its latest event
};
