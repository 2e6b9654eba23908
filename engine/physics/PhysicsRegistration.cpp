// What scene and template files may say about bodies and colliders.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene_io/ComponentRegistry.h"

// Each Property ties a name used in the files to a getter and setter pair, so renaming a string
// here breaks files that already use it.
void RegisterPhysicsComponents(ComponentRegistry& r) {
    // Velocities are not listed here. constraints is one number made of RigidbodyConstraints bits:
    // freezing all three rotations is 16 + 32 + 64 = 112.
    r.Add<Rigidbody>("Rigidbody")
        .Property("mass", &Rigidbody::mass, &Rigidbody::setMass)
        .Property("drag", &Rigidbody::drag, &Rigidbody::setDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);
    // The isTrigger accessors belong to Collider, so both collider types name the same pair, but
    // each lists the property for itself.
    r.Add<BoxCollider>("BoxCollider")
        .Property("center", &BoxCollider::center, &BoxCollider::setCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::setSize)
        .Property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
    r.Add<CapsuleCollider>("CapsuleCollider")
        .Property("center", &CapsuleCollider::center, &CapsuleCollider::setCenter)
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection)
        .Property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
}
