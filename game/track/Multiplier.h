// Multiplier: a gate across the phase-one track that cuts every log passing through it into
// `multiplyValue` logs. It shows its value ("X3") and one saw blade fewer than its value. A moving
// gate travels a closed loop of waypoints, pausing at each, and stops for good at its first cut.
// A gate cuts at most `maxMultiplyAmount` logs, and never the same log (or a log it made) twice;
// a gate given a `cutsLeftText` shows below its sign how many of those cuts it has left.
//
//   Fields       per-scene tuning and references, then the running state
//   Operations   the re-roll, waypoints, one moving step, the pause, the cutting effect
//   Engine       set-up, frame tick, trigger enter (the cut)
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

class Collider;
class ParticleSystem;
class TextLabel;

enum class MultiplierTypes { Static = 0, Moving = 1 };

class Multiplier : public ComponentBase<Multiplier> {
public:
    // --- Per-scene tuning and references --------------------------------------------------------
    MultiplierTypes type = MultiplierTypes::Static;  // a moving gate turns static at its first cut
    int multiplyValue = 0;         // the base value until set-up re-rolls it; then logs per cut
    int maxMultiplyAmount = 200;   // the most logs this gate cuts
    Ref<TextLabel> muliplierText;  // "X" and the value
    // Below the sign, on a gate whose cap a level means the player to see: the cuts it has left
    // (beside a log on the plate: "8"), so the lane it makes worth taking is seen to run dry. Left
    // empty, nothing shows.
    Ref<TextLabel> cutsLeftText;
    Ref<GameObject> sawBlade;      // the blade shown, copied for the extra blades
    Ref<ParticleSystem> woodCutEffect;  // chips flying, for 0.3 s after each cut
    float speed = 0.0f;            // travel of a moving gate, world units per second

    // --- Moving ---------------------------------------------------------------------------------
    bool isWaiting = false;         // pausing at a waypoint
    float waitingTime = 2.0f;       // s of pause at each waypoint
    int currentWaypointIndex = 0;   // the waypoint the gate is heading for
    Ref<Transform> wayPointsParent; // its children, in order, mark the waypoints
    std::vector<Vector3> wayPoints; // their world positions, taken once at set-up

    int currentMultipyNumber = 0;  // logs cut so far

    // --- Operations -----------------------------------------------------------------------------
    void RandomValue();
    void InializeWayPoints();
    void MoveBetweenWaypoints();
    Routine Wait();
    void PlayWoodCutEffect();

    // --- Engine ---------------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;

private:
    int sawCounter = 1;  // distance step of the next pair of extra blades

    Routine WoodCutting();
    void LayOutBlades();
    void ShowCutsLeft();
};
