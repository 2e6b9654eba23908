// Rotator: a spinning prop (windmill sails, a saw blade). It turns by rotateVector x speed degrees
// a second, about its own axes or the world's, while isActive is set.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Rotator : public ComponentBase<Rotator> {
public:
    Vector3 rotateVector{};     // Euler degrees per second, before speed
    float speed = 0.0f;
    bool selfRotation = false;  // true: about the prop's own axes; false: about the world axes
    bool isActive = true;

    void Update() override;
};
