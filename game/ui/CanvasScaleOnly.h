// CanvasScaleOnly: fits the level's canvas to the screen's shape once, when it is created.
// Screens narrower than 9:16 scale the UI by their width (so nothing is cut off at the sides),
// all others by their height. A later change of orientation or size is not followed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

class CanvasScaleOnly : public ComponentBase<CanvasScaleOnly> {
public:
    Ref<Canvas> mainCanvas;

    void Awake() override;

private:
    float targetaspect = 0.5625f;  // width / height the screens are drawn for: 9:16
};
