// Collider: the shape of an object for physics; BoxCollider and CapsuleCollider are the shapes.
//
// A collider moves with the body of its own object or of the nearest ancestor that has one
// (attachedRigidbody); without a body it is static scenery, which game code may still move by
// its transform. The object's world scale applies to the shape. A trigger volume holds nothing
// back: it reports colliders of other objects that start or stop overlapping it
// (Component::OnTriggerEnter / OnTriggerExit), at least one of the two moving with a body.
//
// Reports go to every component of the two objects (switched-off ones too), right after the
// physics step that found them, exits first, then enters, each in the order the colliders came
// into the world. A body's colliders meet others on the layer of the body's object; a trigger
// or a static collider on its own object's layer.
//
// A collider is in the world while it is live and enabled. Disabling or removing one that lies
// in a trigger volume reports no exit. Shapes are taken when the collider comes in or one of its
// settings changes: later moves of a child collider relative to its body's object are not seen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameObject;
class Rigidbody;
class btCollisionShape;
struct PhysicsCollider;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);
    // The body this collider moves with, or null for static scenery.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // For the physics world: the shape at the given world scale (the caller owns it), and its
    // centre in the object's own space (unscaled).
    virtual btCollisionShape* CreateShape(Vector3 worldScale) const = 0;
    virtual Vector3 shapeCenter() const = 0;

protected:
    Collider() = default;
    Collider(const Collider& other);  // settings only
    // A subclass calls this when a setting of its shape changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    PhysicsCollider* record_ = nullptr;  // the world's record while in the world
};
