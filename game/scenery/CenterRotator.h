// CenterRotator: carries a printer head round a model in a spiral: it turns about its own up axis
// and climbs stepAmount at each full turn. A and D (held) turn it back or on faster; W and S lift
// or lower it by one unit.
#pragma once

#include "engine/core/Component.h"

class CenterRotator : public ComponentBase<CenterRotator> {
public:
    float rotatSpeed = 0.0f;  // degrees per second
    float stepAmount = 1.0f;  // climb at each full turn

    void Start() override;
    void Update() override;

private:
    float yawAtLastCheck_ = 0.0f;  // degrees, [0, 360)
};
