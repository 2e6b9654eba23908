// What game code asks of the physics world as a whole: ray casts against a layer mask, and the
// shared names (force modes, frozen axes) the body and collider classes use.
//
// The world itself is per scene (PhysicsWorld, stepped by PhysicsSystem at every fixed step);
// game code never touches it: it adds Rigidbody and Collider components and reads what they say.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"

class Collider;
class Rigidbody;
class Transform;

// How AddForce reads its vector.
enum class ForceMode {
    Force,           // newtons, applied over the next physics step
    Acceleration,    // m/s^2 over the next step, whatever the mass
    Impulse,         // a change of momentum (N s), at once
    VelocityChange,  // a change of velocity (m/s), at once, whatever the mass
};

// Axes a body may not move or turn along (world axes). Combine with |.
enum RigidbodyConstraints : unsigned {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Whether a query sees trigger volumes.
enum class QueryTriggerInteraction { Collide, Ignore };

struct RaycastHit {
    Vector3 point;           // world space
    Vector3 normal;          // world space, unit length, facing the ray
    float distance = 0;      // from the ray's origin along its direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider moves with, or null for scenery
    // The object hit as a whole: the body's transform when the collider has one, else the
    // collider's own.
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The closest collider on a layer of `layerMask` (bit n: layer n) that the ray from `origin`
    // along `direction` meets within `maxDistance`. Looks at the active scene and the objects kept
    // across loads, with every body and collider added or changed so far this frame.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        int layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
};
