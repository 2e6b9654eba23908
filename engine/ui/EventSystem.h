// EventSystem: the scene's settings for pointer events, and the routing itself.
//
// Every pointer event of the frame (engine/platform/Input.h, frame step 2) is routed, in order:
//   down   the topmost element under the pointer that takes it (an active Image marked as a
//          raycast target on a live canvas, last drawn first); where none does, the first live
//          screen area (IScreenAreaTarget) containing the point. From what was hit, up through
//          its parents, the first live handler of each kind is found: pointer down, click, drag.
//          The down handler hears OnPointerDown, the drag receiver OnInitializePotentialDrag.
//   move   once the pointer is more than the drag threshold away from where it went down, the
//          drag receiver hears OnBeginDrag (then OnDrag on this and every later move).
//   up     the down handler hears OnPointerUp; the click handler found at the press hears
//          OnPointerClick when the pointer is let go over it again (and no drag went to another
//          object); the drag receiver hears OnEndDrag.
// A new press while one is held (a lost release) ends the old one first, without a click. Only
// the primary pointer (id 0) is routed. Headless runs route exactly the same way: nothing here
// needs a window.
#pragma once

#include "engine/core/Component.h"

class EventSystem : public ComponentBase<EventSystem> {
public:
    float pixelDragThreshold = 10.0f;  // screen pixels

    void OnEnable() override;
    void OnDisable() override;

    // The live event system of the loaded scenes, or null (the defaults apply then).
    static EventSystem* current();
};
