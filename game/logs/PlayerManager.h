// PlayerManager: the launcher. It owns the two trucks with their aiming arrows and log counters,
// the supply still to be shot, and the routine that shoots it log by log: truck 1 down the track
// in the first phase, truck 2 at the item in the second and, fast, at the tower in the third.
//
// A level is played in one of two control modes: aiming (the truck stands, a drag turns its
// arrow) or steering (a drag moves the truck sideways between minX and maxX).
//
//   Fields       per-scene tuning and references, then the running counters
//   Operations   what the drag input, the stacks and the game flow call
//   Engine       set-up and the shooting routine
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SharedInstance.h"
#include "engine/core/Transform.h"

class WoodStack;
class WoodPiece;
class TextLabel;
class ParticleSystem;

class PlayerManager : public ComponentBase<PlayerManager>, public SharedInstance<PlayerManager> {
public:
    // Its set-up writes the first stack's size before that stack builds itself.
    static constexpr int kExecutionOrder = -200;

    // --- Per-scene tuning and references --------------------------------------------------------
    bool gamePlayControlIsAiming = false;  // true: a drag turns the arrow; false: moves the truck
    bool isReadyForPhase2 = false;         // true 2 s after the hand-over to the second phase
    float movementSpeed = 0.0f;            // truck travel per pixel of drag per second
    float maxX = 0.0f;                     // greatest world x of either truck
    float minX = 0.0f;                     // smallest world x of either truck
    int initialNumberOfWoodPieces = 10;    // truck 1's supply
    float creationRate = 0.5f;             // s between two shots (0.05 in the third phase)
    float rotationSpeed = 0.0f;            // arrow turn in degrees per pixel of drag per second
    float shootingPower = 0.0f;            // impulse given to each shot log
    float timeBeforeShooting = 1.0f;       // s from the start of shooting to the first shot
    Ref<GameObject> woodTemplate;          // the log template every log is copied from
    Ref<Transform> woodParent;             // parent of every log in play
    Ref<Transform> woodCreationPoint;      // where truck 1's logs appear
    Ref<Transform> arrow;                  // truck 1's aiming arrow
    Ref<Transform> woodCreationPoint2;     // where truck 2's logs appear
    Ref<Transform> arrow2;                 // truck 2's arrow; steering mode shoots along it
    Ref<WoodStack> firstStack;             // shows truck 1's supply
    Ref<WoodStack> secondStack;            // gathers the first phase's logs; truck 2's supply
    Ref<Transform> truck1;                 // animator trigger "open"
    Ref<Transform> truck2;                 // animator triggers "ready" and "open"
    Ref<TextLabel> truckCounterLogText1;
    Ref<TextLabel> truckCounterLogText2;
    std::vector<Ref<ParticleSystem>> secondTruckEffect;  // played when truck 2's stack grows

    // --- Running counters -----------------------------------------------------------------------
    int currentWoodPieces = 0;  // logs still to shoot in this phase
    bool isCreating = false;    // the shooting routine is running
    int shotsPerStep = 1;       // logs each step of the routine shoots (more in a big phase three)

    // Phase three shoots every creationRate seconds; a supply too big to be shot in this time
    // goes up in volleys of several logs a step instead, so the tower never keeps the player
    // waiting on the same column of logs.
    static constexpr float kThirdPhaseShootingSeconds = 7.0f;

    // --- Operations -----------------------------------------------------------------------------
    void MoveTruck(float amount);    // steering mode: `amount` pixels of drag
    void RotateArrow(float amount);  // aiming mode: `amount` pixels of drag
    void StartCreateAndShootWood();
    void StopCreateAndShootWood();
    void CheckForNextSequenceOrFailture();
    bool IsWoodFinished() const;  // nothing left to shoot and no log left in play
    void SwitchToSecondPhase();
    void ReadyPhase2();
    void SwitchToThirdPhase();
    void UpdateSecondWoodStack(int amount);
    void PlayTruckEffect();
    void RemoveAllWoodFromTheFieldEye();

    // The track of phase one, as its logs see it: a log in play there is free under the log
    // parent in phase one; the track runs down from truck one's creation point to the gathering
    // stack, its middle halfway between the truck's bounds.
    bool IsOnTheTrack(const WoodPiece& log) const;
    Vector3 TrackDownhill() const;
    // The log is on the track with truck one spent: nothing more is coming down behind it.
    bool IsTrackDraining(const WoodPiece& log) const { return currentWoodPieces == 0 && IsOnTheTrack(log); }
    // Truck one is spent and every log still in play is burning away, stuck for good, or waiting
    // at a wall that no log is left to break: no log can reach the gathering stack any more.
    bool NothingMoreCanArrive() const;
    float TrackMiddleX() const { return 0.5f * (minX + maxX); }

    // --- Engine ---------------------------------------------------------------------------------
    void Awake() override;
    void Start() override;

private:
    Quaternion tempRotation;  // the arrow's rotation before the current turn

    Routine CreateAndShoot();
    void ShootOne();
};
