#include "game/scenery/SideToSideMover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

void SideToSideMover::Start() {
    speed = Random::Range(2.0f, speed);
    range = Random::Range(lowestRange(), range);
    centerPointX = transform()->localPosition().x;
}

void SideToSideMover::Update() {
    const float step = speed * Time::deltaTime();
    transform()->Translate(Vector3(dirRight ? step : -step, 0, 0), Space::World);
    // The turn comes after the step, so a mover may overshoot an end by one frame's step.
    const float x = transform()->localPosition().x;
    if (x >= centerPointX + range) dirRight = false;
    if (x <= centerPointX - range) dirRight = true;
}
