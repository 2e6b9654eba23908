#include "game/track/Shuttle.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace {
// A waypoint is reached when the object stands on it, as the moving gate judges it.
bool At(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
// A rest ends once what is left of it is below float noise: twenty-five steps of 0.02 s make a
// rest of 0.5 s, not twenty-six.
constexpr float kRestEpsilon = 1e-5f;
}  // namespace

void Shuttle::Start() {
    InitializeWayPoints();
    // An object placed on its first marker sets off for the second at once: the design says where
    // it starts and where it heads.
    if (wayPoints.size() > 1 && At(transform()->position(), wayPoints[0])) currentWaypointIndex = 1;
}

void Shuttle::InitializeWayPoints() {
    wayPoints = {};
    if (!wayPointsParent) return;
    for (Transform* marker : wayPointsParent->children()) wayPoints.push_back(marker->position());
}

void Shuttle::FixedUpdate() { Travel(Time::deltaTime()); }

// The step's time is spent in full: what is left after reaching a marker goes into the rest, and
// what is left of the rest into the next leg, so a lap takes the same time whatever the step.
void Shuttle::Travel(float dt) {
    if (wayPoints.empty() || dt <= 0.0f) return;
    if (currentWaypointIndex < 0 || currentWaypointIndex >= static_cast<int>(wayPoints.size())) currentWaypointIndex = 0;
    Transform* t = transform();
    float left = dt;
    // Bounded: markers on one spot with no rest between them would otherwise be passed for ever.
    for (int leg = 0; leg < 8 && left > 0.0f; ++leg) {
        if (isWaiting) {
            const float rest = std::min(left, waitLeft);
            waitLeft -= rest;
            left -= rest;
            if (waitLeft > kRestEpsilon) return;
            isWaiting = false;
            waitLeft = 0.0f;
        }
        const Vector3 target = wayPoints[currentWaypointIndex];
        const Vector3 from = t->position();
        const float distance = (target - from).magnitude();
        if (!At(from, target)) {
            if (speed <= 0.0f) return;
            if (distance > speed * left) {
                t->setPosition(Vector3::MoveTowards(from, target, speed * left));
                return;
            }
            t->setPosition(target);
            left -= distance / speed;
        }
        const int next = NextIndex();
        if (next == currentWaypointIndex) return;  // a single marker: it stays there
        currentWaypointIndex = next;
        isWaiting = waitingTime > 0.0f;
        waitLeft = waitingTime;
    }
}

// To and fro: out to the last marker, back to the first, out again.
int Shuttle::NextIndex() {
    const int last = static_cast<int>(wayPoints.size()) - 1;
    if (last == 0) return 0;
    if (headingOut && currentWaypointIndex == last) headingOut = false;
    else if (!headingOut && currentWaypointIndex == 0) headingOut = true;
    return currentWaypointIndex + (headingOut ? 1 : -1);
}
