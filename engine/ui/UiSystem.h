// The UI module's part of the frame, installed once at start-up (InstallUiSystem is idempotent):
//   input   pointer events routed to canvas elements and screen areas (EventSystem.h)
//   render  in window runs, every live canvas drawn over the scene through the renderer's screen
//           texts and rectangles; labels on a canvas are taken off the world drawing
#pragma once

class GameObject;

void InstallUiSystem();

namespace UiEvents {
// What a press at this point would land on (the raycast of EventSystem.h), or null.
GameObject* Hit(float x, float y);
// True while a press is being routed (between a down and its up).
bool pressHeld();
}  // namespace UiEvents
