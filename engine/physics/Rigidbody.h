// Rigidbody: makes its object a moving body. The colliders on the object and on its children
// (down to the next object with a body of its own) are the body's shape.
//
// After every physics step a moving body writes its pose to the object's transform; a transform
// moved by game code moves the body with it (a teleport, velocity kept). A kinematic body is moved
// only by its transform and pushes what it meets. Bodies are created when the component becomes
// live and leave the world when it is disabled or removed (DestroyImmediate leaves the object as a
// plain transform where the body last was).
//
// The body's origin and centre of mass are the object's origin.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

struct PhysicsBody;

class Rigidbody : public ComponentBase<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);  // the settings and velocity, never the world's body
    ~Rigidbody() override;

    float mass() const { return mass_; }  // kg, at least 1e-7
    void setMass(float kg);
    // Slowing per second, as a fraction of the velocity: 0 none, 10 stops a body within 0.1 s.
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool on);
    unsigned constraints() const { return constraints_; }  // RigidbodyConstraints bits
    void setConstraints(unsigned frozen);

    // m/s and rad/s in world space. Setting them wakes the body; a kinematic body's velocity is
    // what its transform's moves give it and cannot be set.
    Vector3 velocity() const;
    void setVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void setAngularVelocity(Vector3 w);

    // In world space, through the centre of mass. No effect on a kinematic body. An impulse or a
    // velocity change wakes a sleeping body; a continuous force does not (nor keeps one awake), so
    // a log at rest under steady extra weight can fall asleep.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

    // A body at rest for a while sleeps (costs nothing) until something touches or moves it.
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    unsigned constraints_ = kFreezeNone;
    // Kept here while the body is out of the world, handed to it when it comes in.
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
    PhysicsBody* body_ = nullptr;  // the world's record while live
};
