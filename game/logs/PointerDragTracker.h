// PointerDragTracker: the press-and-drag rules of a touch area, fed with raw pointer events.
// A press inside the area is a pointer down; once the pointer has moved more than the drag
// threshold from where it went down, the drag begins (at the pointer's position of that moment);
// letting go ends the drag. Only the primary pointer counts.
//
// It knows nothing of the game: it turns events into gestures. The drag input uses it until the
// UI event system delivers the same gestures itself.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

enum class DragGestureKind { PointerDown, BeginDrag, EndDrag };

struct DragGesture {
    DragGestureKind kind;
    Vector2 position;  // screen pixels
};

class PointerDragTracker {
public:
    float dragThreshold = 10.0f;  // pixels

    // The gestures one pointer event makes, in order. `insideArea` says whether the event's
    // position lies on the touch area (only a press needs to).
    std::vector<DragGesture> Feed(const PointerEvent& e, bool insideArea);

    bool pressed() const { return pressed_; }
    bool dragging() const { return dragging_; }
    // Forgets a press in progress without reporting anything (the area went away).
    void Cancel() { pressed_ = dragging_ = false; }

private:
    Vector2 pressPosition_;
    bool pressed_ = false;
    bool dragging_ = false;
};
