// InputManager: the player's finger. The first touch of a level starts it, a touch starts the
// truck shooting, and a sideways drag moves the truck or turns its arrow, as the level's control
// mode says. It reads press and drag gestures off its touch area (a part of the screen) and
// drives the launcher from the physics tick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/logs/PointerDragTracker.h"

class InputManager : public ComponentBase<InputManager> {
public:
    static constexpr int kExecutionOrder = -150;

    static Ref<InputManager> sharedInstance;

    bool dragging = false;  // from the start of a drag to its end

    // The touch area, as fractions of the screen (0,0 bottom left to 1,1 top right), and the
    // distance in pixels a press must travel before it counts as a drag.
    Vector2 touchAreaMin{0, 0};
    Vector2 touchAreaMax{1, 1};
    float dragThreshold = 10.0f;

    // --- Gestures on the touch area -----------------------------------------------------------
    void OnPointerDown();
    void OnBeginDrag(Vector2 position);
    void OnEndDrag();

    // --- Engine ---------------------------------------------------------------------------------
    void Awake() override;
    void FixedUpdate() override;

private:
    Vector2 lastMousePosition{0, 0};  // at the start of the drag or at its last physics tick
    PointerDragTracker tracker_;

    void HandlePointer(const PointerEvent& e);
    bool InsideTouchArea(Vector2 position) const;
};
