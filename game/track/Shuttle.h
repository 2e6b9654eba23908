// Shuttle: carries its own scene object to and fro between waypoint markers for the whole level,
// so a pit or a burning block crosses the track and the lane it guards changes while the player
// watches. It travels at `speed` world units a second, rests `waitingTime` seconds at each marker
// and turns back at the last one (A, B, C, B, A, ...); unlike a moving gate it never stops.
//
// It moves on the fixed step: the physics step always sees the hazard where it is now (a pit
// sliding onto a resting log takes it, a block sweeping over logs sets them on fire), and the
// run is the same at any frame rate. No random draw: a level plays the same for the same seed.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class Shuttle : public ComponentBase<Shuttle> {
public:
    // --- Per-scene tuning and references --------------------------------------------------------
    float speed = 1.0f;              // world units per second
    float waitingTime = 0.5f;        // scaled seconds of rest at each marker
    Ref<Transform> wayPointsParent;  // its children, in order, mark the waypoints

    // --- Running state --------------------------------------------------------------------------
    std::vector<Vector3> wayPoints;  // the markers' world positions, taken once at set-up
    int currentWaypointIndex = 0;    // the marker it is heading for
    bool isWaiting = false;          // resting at a marker
    float waitLeft = 0.0f;           // seconds of the rest still to go
    bool headingOut = true;          // towards the last marker (false: back towards the first)

    void InitializeWayPoints();
    // One step of `dt` scaled seconds along the run.
    void Travel(float dt);

    void Start() override;
    void FixedUpdate() override;

private:
    int NextIndex();
};
