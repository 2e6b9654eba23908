// ItemHidden: a hidden item. Every log that falls into its trigger volume dissolves in a shimmer
// and the hidden object under it rises one step out of the ground; the log that completes it wins
// the level at once, whatever the phase.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Collider;

class ItemHidden : public ComponentBase<ItemHidden> {
public:
    float maxY = 0.0f;      // local height the hidden object reaches at the last step
    int maxSteps = 1;       // logs that complete it; at least 1
    int currentStep = 0;    // logs consumed so far
    bool isComplete = false;
    Ref<Transform> invisableObject;  // the object that rises

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    // One log's worth of progress.
    void UpdateItemProgression();
};
