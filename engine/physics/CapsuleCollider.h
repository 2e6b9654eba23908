// CapsuleCollider: a capsule around `center` along the object's own axis `direction` (0 x, 1 y,
// 2 z). `height` is the whole length, caps included; a height below twice the radius gives a
// sphere. The axis scale stretches the height, the larger of the other two the radius.
#pragma once

#include "engine/physics/Collider.h"

class CapsuleCollider : public ComponentBase<CapsuleCollider, Collider> {
public:
    CapsuleCollider() = default;

    Vector3 center() const { return center_; }
    void setCenter(Vector3 c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);  // clamped to 0..2

    btCollisionShape* CreateShape(Vector3 worldScale) const override;
    Vector3 shapeCenter() const override { return center_; }

private:
    Vector3 center_{};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};
