// How the renderer draws TextLabels (engine/ui): by default every live label is drawn in the
// world at its transform; the canvas layout can take labels over by installing a placer that
// puts them on the screen (or hides them, when it draws them itself).
//
// World labels: the text lies in the label's local x-y plane, read from its -z side, placed on
// the transform as its alignment says; fontSize is the text's height in the label's local units
// (a counter of fontSize 0.9 over a truck is 0.9 units tall at scale 1, and shrinks with the
// transform's scale).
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

// Null restores the default (every label in the world).
void SetTextLabelPlacer(std::function<LabelPlacement(const TextLabel&)> placer);
