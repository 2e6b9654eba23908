#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

void BoxCollider::setCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

void BoxCollider::setSize(Vector3 s) {
    size_ = s;
    ShapeChanged();
}

btCollisionShape* BoxCollider::CreateShape(Vector3 scale) const {
    // A box squashed to nothing (a scale tweened to 0) keeps a sliver, which Bullet handles.
    constexpr float kMinHalf = 1e-4f;
    btVector3 half(std::max(std::fabs(size_.x * scale.x) * 0.5f, kMinHalf),
                   std::max(std::fabs(size_.y * scale.y) * 0.5f, kMinHalf),
                   std::max(std::fabs(size_.z * scale.z) * 0.5f, kMinHalf));
    auto* box = new btBoxShape(half);
    // Bullet rounds a box's edges by its margin, kept inside the box; thin boxes need a thin one.
    if (box->getMargin() > 0.5f * half.minAxis()) box->setMargin(0.5f * half.minAxis());
    return box;
}
