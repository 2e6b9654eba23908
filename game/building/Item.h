// Item: the thing the player builds in phase two. Each log the second truck lands in the item's
// trigger volume flies to the next reference point (a child of logsParent); when the last one is
// taken the placed logs are released, the confetti plays, the finished model replaces the
// see-through preview and the level moves on to the tower. Running out of logs first loses.
//
// The hand-driven build (a hand that places pieces by itself) shares these fields; its operations
// live with it.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class Collider;
class Hand;
class ParticleSystem;

class Item : public ComponentBase<Item> {
public:
    bool isComplete = false;   // finished; arriving logs are ignored from then on
    bool isShowing = false;    // the closing show of the hand-driven build is running
    int bulkAmount = 0;        // steps per frame of the hand-driven build
    float sourceheight = 100;  // world units: height at which the hand travels
    float heightStep = 1;      // world units: the tower's rise per full ring of logs
    Ref<Transform> logsParent;           // its children are the reference points
    Ref<GameObject> transparentModel;    // preview, shown until the item is finished
    Ref<GameObject> realModel;           // finished model, hidden until then
    std::vector<Ref<ParticleSystem>> confittiEffect;
    bool isBuilding = false;             // a hand-driven build is under way
    int lastBallBulitIndex = 0;          // reference points taken so far = index of the next one
    std::vector<Ref<Transform>> logsRefrence;  // the reference points, in child order
    std::vector<Ref<Transform>> logs;          // logs placed, in arrival order

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    void Complete();
    void PlayConfitti();
    void ShootAndDestroyLogs();
    void ShowRealModel();

private:
    int bulkCounter = 0;
    Ref<Hand> currentHand;
};
