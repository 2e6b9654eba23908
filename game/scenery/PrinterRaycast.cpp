/*
 * Casts a ray each frame and copies the ball template to the hit point, then adds the frame's time
 * to the timer.
 */
#include "game/scenery/PrinterRaycast.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/scenery/BuildManager.h"

void PrinterRaycast::Update() {
    ShootRay();
    spawnTimer += Time::deltaTime();
}

void PrinterRaycast::ShootRay() {
    RaycastHit hit;
    if (!Physics::Raycast(transform()->position(), transform()->forward(), hit, kReach, buildingLayer)) return;
    Transform* seen = hit.transform();
    if (!seen || !seen->gameObject()->CompareTag("Building") || !(spawnTimer > spawnTime)) return;
    // Without a build manager there is nowhere to put the ball, and nothing is printed.
    BuildManager* manager = BuildManager::sharedInstance.get();
    if (!manager || !ballTemplate) return;
    Instantiate(ballTemplate.get(), hit.point, ballTemplate->transform()->rotation(), manager->buildParent.get());
    ballCount += 1;
    // Restarts only when a ball is made, so after a long stretch without a hit the next one prints
    // at once.
    spawnTimer = 0.0f;
}
