// Item: the thing the player builds in phase two. Each log the second truck lands in the item's
// trigger volume flies to the next reference point (a child of logsParent); when the last one is
// taken the placed logs are released, the confetti plays, the finished model replaces the
// see-through preview and the level moves on to the tower. Running out of logs first loses.
//
// The item can also be built by a hand instead (StartBuild, StopBuild, NotEnoughBalls; scene
// content calls them): the hand glides over the reference points, several per frame, game time
// speeds up in two stages on long builds, and at the end the hand closes and the item plays the
// same confetti, log release and model swap as a completion, without moving on to the tower.
//
//   Fields          scene-set tuning and references, build state
//   Log-driven      set-up, arriving logs, Complete and its show
//   Hand-driven     StartBuild / StopBuild / NotEnoughBalls and their routines
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class Collider;
class Hand;
class ParticleSystem;

class Item : public ComponentBase<Item> {
public:
    bool isComplete = false;   // finished; arriving logs are ignored from then on
    bool isShowing = false;    // the closing show of the hand-driven build is running
    int bulkAmount = 0;        // steps per frame of the hand-driven build (2 after a stop, 3 and 7
                               // once the speed-ups have run)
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
    // Where the hand-driven build gets its hand: StartBuild copies this template whenever it has
    // no hand of its own (the last one closes and removes itself), above the next free point.
    Ref<GameObject> handTemplate;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    void Complete();
    void PlayConfitti();
    void ShootAndDestroyLogs();
    void ShowRealModel();

    // --- Hand-driven build ------------------------------------------------------------------------
    void StartBuild();
    void StopBuild();
    void NotEnoughBalls();

private:
    int bulkCounter = 0;
    Ref<Hand> currentHand;
    bool handClosed_ = false;  // currentHand has been told to close: the next build needs a new one

    Routine BuildCourotine();
    Routine LerpTimeSpeedUpV1();
    Routine LerpTimeSpeedUpV2();
    Routine LerpTimeSpeedUp(const char* name, int a, int b, int d, int bulkAfter);
    bool TakeHand();
    void CloseCurrentHand();
};
