/*
 * Two flags carry the state between events: a press inside the area sets pressed_, a long enough
 * move then sets dragging_, and a release or new press clears both.
 */
#include "game/logs/PointerDragTracker.h"

std::vector<DragGesture> PointerDragTracker::Feed(const PointerEvent& e, bool insideArea) {
    std::vector<DragGesture> out;
    if (e.pointerId != 0) return out;  // the primary touch only
    switch (e.phase) {
        case PointerPhase::Down:
            // A press without its release (a lost touch) ends what it started first.
            if (dragging_) out.push_back({DragGestureKind::EndDrag, e.position});
            pressed_ = dragging_ = false;
            // A press outside leaves both flags clear, so its later moves and release yield
            // nothing.
            if (!insideArea) break;
            pressed_ = true;
            pressPosition_ = e.position;
            out.push_back({DragGestureKind::PointerDown, e.position});
            break;
        case PointerPhase::Move:
            // Compares squared lengths: at threshold 10, an offset of (6, 8) gives 100, not above
            // 100, so no drag yet.
            if (pressed_ && !dragging_ &&
                (e.position - pressPosition_).sqrMagnitude() > dragThreshold * dragThreshold) {
                dragging_ = true;
                out.push_back({DragGestureKind::BeginDrag, e.position});
            }
            break;
        case PointerPhase::Up:
            // A press that never became a drag ends without a gesture.
            if (dragging_) out.push_back({DragGestureKind::EndDrag, e.position});
            pressed_ = dragging_ = false;
            break;
    }
    return out;
}
