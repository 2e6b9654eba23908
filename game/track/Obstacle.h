// Obstacle: a burnable block on the track. Every log that touches it catches fire and burns away,
// and the block counts down; at zero it burns down: its collider goes, it shrinks away, its smoke
// stays behind, and the block itself is gone two seconds later.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class BoxCollider;
class Collider;
class TextLabel;

class Obstacle : public ComponentBase<Obstacle> {
public:
    int amountToBurn = 10;                    // logs still needed to burn it down
    Ref<TextLabel> remainingAmountToBurnText; // shows amountToBurn
    Ref<BoxCollider> myCollider;              // switched off at the burn-down
    Ref<GameObject> smokeEffect;              // hidden until the burn-down, then left behind

    void DestroyObstacle();

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

private:
    void ShowCount();
};
