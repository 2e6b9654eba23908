/*
 * Converts between local and world poses and keeps the parent/child tree that links them. Setters
 * store local values only: a world value is first brought into the parent's space, then the cached
 * world poses from here down are marked stale, and the next read composes them again through the
 * parents. Reparenting ties both halves together, since it relinks the sibling lists, may move the
 * object to another scene and can change whether it is active.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

// Parent, children and the cached pose keep their member defaults, so the copy starts as an
// unlinked root with a stale pose.
Transform::Transform(const Transform& o)
    : ComponentBase<Transform>(o),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_) {}

void Transform::Compose() const {
    // The parent's pose is the running value of a root-down pass at the parent's depth; one more
    // step of that pass gives ours.
    if (!parent_) {
        world_ = {localPosition_, localRotation_, localScale_};
    } else {
        // Asking the parent recurses up to the nearest fresh ancestor and freshens each one on the
        // way, so a fresh transform never sits below a stale one.
        const Pose& p = parent_->World();
        // With an unrotated parent at x = 10 and scale 2, a local x of 1 lands at 10 + 2 * 1 = 12.
        world_.position = p.position + p.rotation * Vector3::Scale(p.scale, localPosition_);
        world_.rotation = p.rotation * localRotation_;
        world_.scale = Vector3::Scale(p.scale, localScale_);
    }
    worldStale_ = false;
}

void Transform::MarkStale() {
    worldStale_ = true;
    for (Transform* c : children_)
        if (!c->worldStale_) c->MarkStale();
}

void Transform::setPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Moved();
}

void Transform::setRotation(Quaternion q) {
    q = q.normalized();
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q;
    Moved();
}

// The order is free: each setter depends on the parent's pose, not on this transform's other
// values.
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
}

Matrix4 Transform::localToWorldMatrix() const {
    Pose p = WorldPose();
    return Matrix4::TRS(p.position, p.rotation, p.scale);
}

Vector3 Transform::TransformPoint(Vector3 v) const {
    Pose p = WorldPose();
    return p.position + p.rotation * Vector3::Scale(p.scale, v);
}

Vector3 Transform::InverseTransformPoint(Vector3 v) const {
    Pose p = WorldPose();
    Vector3 local = Quaternion::Inverse(p.rotation) * (v - p.position);
    // An axis the scale has flattened to 0 can't be inverted, so it gives 0 instead of infinity or
    // NaN.
    auto div = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
    return {div(local.x, p.scale.x), div(local.y, p.scale.y), div(local.z, p.scale.z)};
}

void Transform::Translate(Vector3 d, Space space) {
    // The delta is rotated but not scaled, so its length is in world units in both spaces.
    setPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    if (space == Space::Self) setLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else setRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays as it was.
    if (d.sqrMagnitude() > 1e-12f) setRotation(Quaternion::LookRotation(d, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// The list depends on the current parent, so a reference taken before a parent change names the
// old list.
std::vector<Transform*>& Transform::SiblingList() const {
    if (parent_) return parent_->children_;
    return gameObject()->scene()->roots_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    Vector3 pos;
    Quaternion rot;
    Vector3 scale;
    // Must be read before the relink; afterwards the pose would be composed under the new parent.
    if (worldPositionStays) {
        Pose p = WorldPose();
        pos = p.position;
        rot = p.rotation;
        scale = p.scale;
    }
    auto& siblings = SiblingList();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = newParent;
    Moved();
    GameObject* g = gameObject();
    // Detaching to the root stays in the current scene; a new parent brings the object into its
    // own.
    Scene* target = newParent ? newParent->gameObject()->scene() : g->scene();
    if (target != g->scene()) Engine::Get().MoveToScene(this, target);
    SiblingList().push_back(this);
    if (worldPositionStays) {
        setPosition(pos);
        setRotation(rot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        auto div = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
        // A world scale of 4 under a parent scaled 2 becomes a local 2.
        localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
        Moved();
    }
    bool wasActive = g->activeInHierarchy();
    bool nowActive = g->activeSelf() && (!parent_ || parent_->gameObject()->activeInHierarchy());
    if (wasActive != nowActive) Engine::Get().ActivationChanged(g, nowActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    auto& s = SiblingList();
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& s = SiblingList();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so with three siblings an index of 9 becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// An empty path gives this transform. The first child with a matching name is taken without
// backtracking, so a later namesake holding the rest of the path is not tried.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}
