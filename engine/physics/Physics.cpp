/*
 * Casts a ray through the active scene's physics world and the persistent scene's, skipping one
 * that does not exist, and keeps the nearer hit.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

// A hit on a child collider gives the transform of its body, not its own.
Transform* RaycastHit::transform() const {
    if (rigidbody) return rigidbody->transform();
    return collider ? collider->transform() : nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    Engine& e = Engine::Get();
    PhysicsWorld* worlds[2] = {e.activeScene() ? e.activeScene()->FindExtension<PhysicsWorld>() : nullptr,
                               e.persistentScene().FindExtension<PhysicsWorld>()};
    bool found = false;
    for (PhysicsWorld* w : worlds) {
        // Each world fills its own h, so a miss leaves the caller's hit untouched. Distances 5
        // then 3 give 3; on a tie the active scene's hit stays.
        RaycastHit h;
        if (w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, h) && (!found || h.distance < hit.distance)) {
            hit = h;
            found = true;
        }
    }
    return found;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
