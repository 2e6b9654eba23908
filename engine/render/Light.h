// Light: the scene's sun. The renderer lights every lit surface with the first live light (its
// object's forward is the direction the light travels) plus a soft sky/ground ambient.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/LiveList.h"

class Light : public ComponentBase<Light> {
public:
    Color color = Color(1.0f, 0.96f, 0.9f);
    float intensity = 0.6f;
    // The ambient light from above and from below (hemisphere), added to every lit surface.
    Color ambientSky = Color(0.55f, 0.58f, 0.64f);
    Color ambientGround = Color(0.36f, 0.34f, 0.32f);

    Light() = default;
    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;
    static Light* Main();  // the first live light, or null

    LiveSlot liveSlot;
};
