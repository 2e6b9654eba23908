// Canvas: the root of a screen-space UI, drawn over the 3D scene and covering the whole screen.
// Its children (with RectTransforms) are laid out inside it in canvas units; a CanvasScaler on the
// same object says how many screen pixels a canvas unit is (1 without one).
//
// Canvases draw in sortingOrder (higher on top), then in the order they came live. Within a
// canvas, elements draw in hierarchy order: a parent before its children, earlier siblings
// first, so what comes later lies on top and is hit first.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/LiveList.h"

class Canvas : public ComponentBase<Canvas> {
public:
    int sortingOrder = 0;

    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;

    // Screen pixels per canvas unit at the current screen size.
    float scaleFactor() const;

    // Live root canvases (not nested in another canvas), bottom first.
    static std::vector<Canvas*> LiveCanvases();

    LiveSlot liveSlot;

private:
    uint64_t liveSince_ = 0;
};
