// Shadow: a copy of the object's text (and image) drawn first, offset and in one colour, so a
// counter stays readable over a bright sky.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Shadow : public ComponentBase<Shadow> {
public:
    Color effectColor{0, 0, 0, 0.5f};  // its alpha is multiplied by the text's or image's own
    Vector2 effectDistance{3, -3};      // canvas units
};
