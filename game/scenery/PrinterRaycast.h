// PrinterRaycast: a printer head. It looks straight ahead, and wherever it sees a model tagged
// "Building" it drops a ball there, at most one a frame and more than spawnTime apart, so the
// balls gather over the model's surface under BuildManager's build parent.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class PrinterRaycast : public ComponentBase<PrinterRaycast> {
public:
    static constexpr float kReach = 100.0f;  // world units the head sees

    int buildingLayer = 0;  // layer mask (bit n: layer n) of what the head can see
    Ref<GameObject> ballTemplate;
    int ballCount = 0;
    float spawnTimer = 0.0f;  // scaled seconds since the last ball
    float spawnTime = 0.0f;   // must be exceeded between two balls

    void Update() override;
    void ShootRay();
};
