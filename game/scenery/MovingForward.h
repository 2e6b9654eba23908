// MovingForward: a prop that travels one way for ever (birds crossing the sky). Each copy picks its
// speed once, up to 5 below the scene's value, so a flock spreads out; a low value may make one
// stand still or fly backwards.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class MovingForward : public ComponentBase<MovingForward> {
public:
    Vector3 moveDirection{};  // world direction and relative rate of travel
    float speed = 0.0f;       // upper bound of the random speed; then the speed factor

    void Start() override;
    void Update() override;
};
