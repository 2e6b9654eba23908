// How the renderer draws TextLabels (engine/ui): by default every live label is drawn in the
// world at its transform; the canvas layout can take labels over by installing a placer that
// puts them on the screen (or hides them, when it draws them itself).
//
// World labels: the text lies in the label's local x-y plane, read from its -z side, centred on
// the transform as its alignment says; a size of fontSize canvas units is fontSize x 0.01 local
// units (a world canvas of the usual 0.01 scale), so a label of size 36 is 0.36 units tall.
#pragma once

#include <functional>

#include "engine/core/Math.h"

class TextLabel;

enum class LabelSpace { World, Screen, Hidden };

struct LabelPlacement {
    LabelSpace space = LabelSpace::World;
    // Screen labels: the label's rectangle in screen pixels (origin bottom left), and pixels per
    // canvas unit (the canvas scaler's factor).
    Vector2 min, max;
    float scale = 1.0f;
};

inline constexpr float kWorldUnitsPerCanvasUnit = 0.01f;

// Null restores the default (every label in the world).
void SetTextLabelPlacer(std::function<LabelPlacement(const TextLabel&)> placer);
