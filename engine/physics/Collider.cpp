/*
 * Ties a collider to its physics world through record_: enabling adds it, while disabling,
 * destruction and changed settings reach the world only if a record exists.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

// record_ is not copied and starts null, so the copy cannot remove the original from its world.
Collider::Collider(const Collider& o) : Component(o), isTrigger_(o.isTrigger_) {}

// The subclass part is already gone here, so RemoveCollider must not call CreateShape or
// shapeCenter.
Collider::~Collider() {
    if (record_) record_->world->RemoveCollider(*this);
}

void Collider::setIsTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    ShapeChanged();
}

// A disabled body is skipped and the search goes on upwards.
Rigidbody* Collider::attachedRigidbody() const {
    if (record_) return record_->body ? record_->body->rigidbody : nullptr;
    // Not in a world (stored in a template, or switched off): the body it would move with.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::For(gameObject())) w->AddCollider(*this);
}

void Collider::OnDisable() {
    if (record_) record_->world->RemoveCollider(*this);
}

void Collider::OnDestroy() { OnDisable(); }

void Collider::ShapeChanged() {
    if (record_) record_->world->ColliderChanged(*this);
}
