// BoxCollider: a box of `size` around `center`, both in the object's own space (scaled with it).
#pragma once

#include "engine/physics/Collider.h"

class BoxCollider : public ComponentBase<BoxCollider, Collider> {
public:
    BoxCollider() = default;

    Vector3 center() const { return center_; }
    void setCenter(Vector3 c);
    Vector3 size() const { return size_; }
    void setSize(Vector3 s);

    btCollisionShape* CreateShape(Vector3 worldScale) const override;
    Vector3 shapeCenter() const override { return center_; }

private:
    Vector3 center_{};
    Vector3 size_{1, 1, 1};
};
