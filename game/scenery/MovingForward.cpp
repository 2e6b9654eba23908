/*
 * Draws one random speed at start (3 gives -2 to 3), then moves by it.
 */
#include "game/scenery/MovingForward.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

void MovingForward::Start() { speed = Random::Range(speed - 5.0f, speed); }

void MovingForward::Update() { transform()->Translate(moveDirection * (speed * Time::deltaTime()), Space::World); }
