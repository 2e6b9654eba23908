// WoodPiece: one log. The trucks shoot it, gates copy it, obstacles burn it, pushers throw it, and
// stacks, the item and the tower take it out of play and fly it into place. Its own code sets it
// up (collision layer, start velocity), moves it every frame (towards its destination once taken,
// or with small random nudges while it lies free), and offers the operations through which the
// other parts change it. The flags are public: every catcher reads them before acting.
//
//   Fields      tuning (per template), flags, destinations, its own body, collider and animator
//   Operations  what gates, obstacles, stacks, the item and the tower call
//   Engine      set-up, frame tick, the dissolve routine
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class Multiplier;
class Rigidbody;
class CapsuleCollider;
class Animator;

class WoodPiece : public ComponentBase<WoodPiece> {
public:
    // Logs fly on layer 9 for a moment after they are made or thrown, so fresh logs leaving the
    // truck together do not knock into each other; they settle onto layer 8 shortly after.
    static constexpr int kFreshLayer = 9;
    static constexpr int kSettledLayer = 8;

    // --- Tuning (per template) ------------------------------------------------------------------
    float speed = 0.0f;            // building move, world units per second (turn and scale: 3x)
    float fireSpeed = 0.0f;        // length of the scale vector lost per second while dissolving
    float littlePushPower = 0.0f;  // base of the nudge of a still log and of the extra weight
    float pushTime = 0.0f;         // s a free log must stand still, in total, before a nudge

    // --- Flags ----------------------------------------------------------------------------------
    bool isBuilding = false;            // taken by an item, a stack or the tower
    bool isPushed = false;              // a pusher has thrown it already
    bool isreachedDestination = false;  // the building move has arrived
    bool isFired = false;               // burning or dissolving
    bool isReal = true;                 // false for the tower's fake logs
    bool isMakingBuildAnimation = true; // arrival fires the animator trigger "build"

    // A log in play on the track that has stayed within kJamRadius of one spot for kJamSeconds
    // is jammed (against a rail, a post or other logs: the nudge above never fires while it
    // jitters in place): it is thrown clear, down the track and towards its middle, harder each
    // time it jams again on the same spot.
    static constexpr float kJamSeconds = 0.8f;
    static constexpr float kJamRadius = 0.15f;
    static constexpr float kJamThrow = 3.0f;  // impulse of the first throw, per unit of mass

    // Once truck one is spent, the logs still on the track are hurried on down it by this force
    // per unit of mass, so the last of them gather quickly instead of trickling in.
    static constexpr float kDrainPush = 5.0f;

    // --- Moving ---------------------------------------------------------------------------------
    float pushTimer = 0.0f;                       // standing-still time towards the next nudge
    Vector3 lastPosition{0, 0, 0};                // world position at the end of the last tick
    Vector3 positionDestination{0, 0, 0};         // written by the taker
    Quaternion rotationDestination;               // written by the taker
    Vector3 scaleDestination{1, 1, 1};            // written by the taker (local scale)
    std::vector<Ref<Multiplier>> multiplierList;  // gates that cut or made this log
    Vector3 initialVelocity{0, 0, 0};             // given to the body at set-up when not zero

    // --- Parts of the log -----------------------------------------------------------------------
    Ref<GameObject> fireEffect;          // inactive child, shown when the log catches fire
    Ref<Rigidbody> rig;                  // found at set-up; null once removed
    Ref<CapsuleCollider> myCollider;     // found at set-up
    Ref<Animator> anim;                  // found at set-up
    Ref<GameObject> woodBuildingEffect;  // inactive child, shown when the hidden item takes it

    // --- Operations -----------------------------------------------------------------------------
    void SwitchOnCollider();  // layer 8
    // True when this gate has neither cut nor made this log. Compared by identity, so a gate
    // gone from the scene never matches a new one.
    bool CanMultiply(Ref<Multiplier> gate) const;
    void StartBuild();                       // item: kinematic, collider off, out of play
    void StartStack(bool isDestroyAnimator); // stacks (true) and tower (false): body removed
    void OutOfMap();                         // leaves the log parent for the scene root
    void PushForward(Vector3 powerVec);      // pushers: one throw, back on layer 9 for a moment
    void GetFire();                          // obstacles: burns and shrinks away
    void MakeBuildEffect();                  // hidden item: dissolves with the building effect
    void DestroyWood();                      // dead zones
    void DestryAfterTime(float amount);      // animation events
    void DisableAnimator();                  // animation events

    // Jammed and thrown twice without coming clear of its spot: this log will not reach the end
    // of the track by itself.
    bool IsStuckForGood() const { return jamThrows >= 2; }
    // Unbroken walls whose volume the log is in: it waits there for the wall to give way, and is
    // neither jammed nor lost while it does.
    int wallsHolding = 0;
    bool IsHeldAtAWall() const { return wallsHolding > 0; }

    // --- Engine ---------------------------------------------------------------------------------
    void Start() override;
    void Update() override;

private:
    Vector3 jamSpot{0, 0, 0};  // where the log has lain since it last moved clear
    float jamTimer = 0.0f;     // s it has lain there
    int jamThrows = 0;         // throws from this spot so far

    Routine GotFiredCouroutine();
    void WatchForJam(float t);
    void BuildingMove(float t);
    // The body, collider and animator, looked up again if set-up has not run yet (a log is often
    // shot or caught in the frame it was made).
    Rigidbody* Body();
    CapsuleCollider* OwnCollider();
    Animator* OwnAnimator();
    void ScheduleSwitchOnCollider();
};
