// RoofMovments: carries a printer head over a model in a raster: it sweeps along its right axis
// and, each time it passes an end of the sweep, steps forward in z and heads back.
#pragma once

#include "engine/core/Component.h"

class RoofMovments : public ComponentBase<RoofMovments> {
public:
    float minX = 0.0f;  // world x bounds of the sweep
    float maxX = 0.0f;
    float moveSpeed = 0.0f;  // world units per second
    float dir = 0.0f;        // 1 or -1 once the first turn is made; the scene sets where it starts
    bool movingright = false;
    float stepAmount = 1.0f;  // the step in z at each turn

    void Update() override;
};
