// Capsule against box in closed form, in place of Bullet's general convex test (GJK, and EPA when
// they overlap deeply), which costs a log on the track several thousand instructions a step.
//
// One contact a step, as Bullet's own test gives, from the closest points of the capsule's segment
// and the solid box; Bullet's contact manifold gathers the points of the last steps (up to four),
// so a log lying on the track soon stands on both ends. (Two or three points a step cost the
// solver more than the collision test saves.) A segment that reaches into the box is pushed out
// along the axis of least overlap (the box's faces and the segment crossed with its edges).
//
// The box is Bullet's: an inner box rounded by the box's margin to its full size, so a ball on the
// edge of a thin wall rolls off it as it does in Bullet's own test instead of balancing there.
#pragma once

#include <btBulletCollisionCommon.h>

struct CapsuleBoxPoint {
    btVector3 normalOnBox;  // world space, from the box towards the capsule
    btVector3 pointOnBox;   // world space, on the box's surface
    btScalar depth;         // distance between the surfaces, negative when they overlap
};

// The contact of a capsule (its pose, axis 0/1/2, half the length of its straight part, radius)
// and a box (pose, the half extents of its inner box, the rounding) if their surfaces are closer
// than `threshold`.
bool CapsuleBoxContact(const btTransform& capsulePose, int axis, btScalar halfHeight, btScalar radius, const btTransform& boxPose,
                       const btVector3& innerHalfExtents, btScalar boxMargin, btScalar threshold, CapsuleBoxPoint& out);

// Makes the dispatcher use the closed form for capsule-box pairs (either order). The create
// functions live as long as the program.
void RegisterCapsuleBoxCollision(btCollisionDispatcher& dispatcher);
