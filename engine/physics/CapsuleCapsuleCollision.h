// Capsule against capsule (log against log) in closed form: the closest points of the two
// segments, one contact a step as Bullet's own capsule test gives, with the manifold kept only
// while the logs touch (engine/physics/CloseManifold.h).
#pragma once

#include <btBulletCollisionCommon.h>

struct CapsuleCapsulePoint {
    btVector3 normalOnSecond;  // world space, from the second capsule towards the first
    btVector3 pointOnSecond;   // world space, on the second capsule's surface
    btScalar depth;            // distance between the surfaces, negative when they overlap
};

// The contact of two capsules (pose, axis 0/1/2, half the length of the straight part, radius)
// if their surfaces are closer than `threshold`.
bool CapsuleCapsuleContact(const btTransform& poseA, int axisA, btScalar halfHeightA, btScalar radiusA, const btTransform& poseB,
                           int axisB, btScalar halfHeightB, btScalar radiusB, btScalar threshold, CapsuleCapsulePoint& out);

// Makes the dispatcher use the closed form for capsule-capsule pairs. The create function lives
// as long as the program.
void RegisterCapsuleCapsuleCollision(btCollisionDispatcher& dispatcher);
