// ItemHidden: a hidden item. Every log that falls into its trigger volume dissolves in a shimmer
// and the hidden object under it rises one step out of the ground. The log that completes it
// tells the game flow: as the level's item in phase two, the logs left then go up the tower as
// after any item, the treasure riding on top; anywhere else the level is won at once.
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
