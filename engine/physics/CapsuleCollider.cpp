/*
 * Turns the capsule's settings into a Bullet shape. Each setter stores its value before calling
 * ShapeChanged, so whoever rebuilds the shape reads the new one.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

void CapsuleCollider::setCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

btCollisionShape* CapsuleCollider::CreateShape(Vector3 scale) const {
    const int axis = direction_;
    const float across = std::max(std::fabs(scale[(axis + 1) % 3]), std::fabs(scale[(axis + 2) % 3]));
    // The floor keeps the radius positive when the radius or the scale is zero.
    const float r = std::max(std::fabs(radius_) * across, 1e-4f);
    // With radius 0.5, height 2, axis y and scale (1, 3, 2), r is 1 and total 6, leaving a
    // straight part of 4.
    const float total = std::max(std::fabs(height_ * scale[axis]), 2.0f * r);
    // Bullet's height is the straight part between the two caps.
    const float straight = total - 2.0f * r;
    switch (axis) {
        case 0: return new btCapsuleShapeX(r, straight);
        case 2: return new btCapsuleShapeZ(r, straight);
        default: return new btCapsuleShape(r, straight);
    }
}
