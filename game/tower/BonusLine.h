// BonusLine: a marker at some height along the final tower. When the rising tower's sensor
// (tagged "BonusSensor") reaches it, the line fires once: a batch of extra logs for the tower,
// confetti, an eagle, a light haptic, the end camera backs away a step, the stuck timer restarts
// and the drawn line retracts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class Collider;
class LineRenderer;
class TextLabel;

class BonusLine : public ComponentBase<BonusLine> {
public:
    int woodBonus = 50;          // extra logs the tower makes when the line is reached
    bool isActive = false;       // reached; the sensor is ignored from then on
    Ref<GameObject> confitti;
    Ref<TextLabel> xText;        // "X2", "X3", ... set by the tower
    Ref<GameObject> leftEagle;   // shown for lines at an even place among their siblings
    Ref<GameObject> rightEagle;  // shown for lines at an odd place
    bool RemoveLine = false;     // the drawn line retracts on every frame tick

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void Update() override;

    void Activate();

private:
    Ref<LineRenderer> lineRenderer;
};
