/*
 * Holds a body's settings and velocity on both sides of its entry into the physics world. Settings
 * stay in the component's fields, and while body_ is set each change is also passed on through the
 * world that holds the body. Velocity lives in the Bullet body while body_ is set and in the
 * component's fields otherwise, so the accessors and AddForce test body_ to pick the side.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"

namespace {
btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

// The velocities are read through the getters because the fields may be out of date while the
// source has a Bullet body. body_ keeps its null default, so the copy starts outside the world.
Rigidbody::Rigidbody(const Rigidbody& o)
    : ComponentBase<Rigidbody>(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      constraints_(o.constraints_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

Rigidbody::~Rigidbody() {
    if (body_) body_->world->RemoveBody(*this, false);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::For(gameObject())) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (body_) body_->world->RemoveBody(*this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::setMass(float kg) {
    // The floor keeps the division by mass_ in AddForce finite: a mass of 0 becomes 1e-7.
    mass_ = std::max(kg, 1e-7f);
    if (body_) body_->world->ApplyBodySettings(*body_);
}

void Rigidbody::setDrag(float perSecond) {
    drag_ = std::max(perSecond, 0.0f);
    if (body_) body_->world->ApplyBodySettings(*body_);
}

void Rigidbody::setAngularDrag(float perSecond) {
    angularDrag_ = std::max(perSecond, 0.0f);
    if (body_) body_->world->ApplyBodySettings(*body_);
}

void Rigidbody::setUseGravity(bool on) {
    // Setting the same value again must not wake a sleeping body.
    if (on == useGravity_) return;
    useGravity_ = on;
    if (body_) {
        body_->world->ApplyBodySettings(*body_);
        if (on) body_->bt->activate(true);  // a resting body with gravity back on falls
    }
}

void Rigidbody::setIsKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    if (body_) body_->world->BodyChanged(*body_);
}

void Rigidbody::setConstraints(unsigned frozen) {
    constraints_ = frozen & kFreezeAll;
    if (body_) body_->world->ApplyBodySettings(*body_);
}

Vector3 Rigidbody::velocity() const { return body_ ? FromBt(body_->bt->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(Vector3 v) {
    if (isKinematic_) return;
    if (!body_) {
        velocity_ = v;
        return;
    }
    // Frozen axes stay frozen whatever the velocity says.
    body_->bt->setLinearVelocity(ToBt(v) * body_->bt->getLinearFactor());
    body_->bt->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return body_ ? FromBt(body_->bt->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::setAngularVelocity(Vector3 w) {
    if (isKinematic_) return;
    if (!body_) {
        angularVelocity_ = w;
        return;
    }
    // A factor of 0 cancels spin about that axis: (1, 2, 3) with factor (0, 1, 0) gives (0, 2, 0).
    body_->bt->setAngularVelocity(ToBt(w) * body_->bt->getAngularFactor());
    body_->bt->activate(true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic_) return;
    const bool atOnce = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    // Mass-independent modes are multiplied by mass, leaving just a force or an impulse to apply.
    // With mass 2, a VelocityChange of 3 becomes an impulse of 6, and 6 / 2 gives back 3 m/s.
    Vector3 scaled = (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? force * mass_ : force;
    if (!body_) {
        // Out of the world nothing steps, so only a change at once has an effect.
        if (atOnce) velocity_ += scaled / mass_;
        return;
    }
    btRigidBody& bt = *body_->bt;
    if (atOnce) {
        bt.applyCentralImpulse(ToBt(scaled));
        bt.activate(true);
    } else {
        // A continuous force acts on an awake body and neither wakes a sleeping one nor keeps one
        // awake: a log resting on the ground under extra weight stays at rest (and asleep).
        bt.applyCentralForce(ToBt(scaled));
    }
}

// A body outside the world, or kinematic in it, never counts as sleeping.
bool Rigidbody::IsSleeping() const { return body_ && !body_->kinematicInWorld && !body_->bt->isActive(); }
