// Where the canvas elements are on the screen right now: the layout pass that drawing and the
// event system share. It is worked out when asked (elements are few), from the live canvases,
// their scalers, the RectTransforms and the local scales, so a tween that grows a title shows in
// the next frame's drawing and the next press's hit test alike.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

class GameObject;
class Canvas;

// An element as laid out: its rectangle in screen pixels (origin bottom left) and how many
// pixels one of its canvas units is (the canvas's factor times the local scales above it).
struct UiPlacement {
    UiRect rect;
    Vector2 scale{1, 1};
};

struct UiElement {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    UiPlacement place;
};

namespace UiLayout {
// Every active element of every live canvas (the canvas's own object first), bottom first.
std::vector<UiElement> Collect();
// One element's placement. False when the object is not on a live canvas.
bool Place(const GameObject* object, UiPlacement* out);
// The topmost element under the point that takes the pointer (an active image marked as a
// raycast target), or null.
GameObject* Raycast(Vector2 screenPoint);
}  // namespace UiLayout
