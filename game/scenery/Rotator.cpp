/*
 * Scales each turn by the frame time, so the spin doesn't depend on frame rate.
 */
#include "game/scenery/Rotator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void Rotator::Update() {
    if (!isActive) return;
    transform()->Rotate(rotateVector * (speed * Time::deltaTime()), selfRotation ? Space::Self : Space::World);
}
