// LookAtCamera: keeps an object (a sign, a billboard) turned towards the main camera, upright.
#pragma once

#include "engine/core/Component.h"

class LookAtCamera : public ComponentBase<LookAtCamera> {
public:
    void Update() override;
};
