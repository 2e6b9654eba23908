// Transform: where an object is. Local position, rotation and scale relative to its parent;
// world values are composed from the root down and kept until this transform or one above it
// moves (every log reads its world pose several times a frame). Children are ordered (sibling
// index).
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

enum class Space { Self, World };

class Transform : public ComponentBase<Transform> {
public:
    Transform() = default;
    Transform(const Transform& o);  // copies the pose; the hierarchy is rebuilt by the copier

    // --- Local pose ---
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalPosition(Vector3 p) {
        localPosition_ = p;
        Moved();
    }
    void setLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        Moved();
    }
    void setLocalScale(Vector3 s) {
        localScale_ = s;
        Moved();
    }
    void setLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        Moved();
    }

    // --- World pose ---
    Vector3 position() const { return parent_ ? World().position : localPosition_; }
    Quaternion rotation() const { return parent_ ? World().rotation : localRotation_; }
    Vector3 lossyScale() const { return parent_ ? World().scale : localScale_; }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setPosition(Vector3 p);
    void setRotation(Quaternion q);
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Matrix4 localToWorldMatrix() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

    // --- Hierarchy ---
    Transform* parent() const { return parent_; }
    Transform* root() const;
    // Keeps the world pose by default; with false, keeps the local values instead.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null when out of range
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* other) const;  // true for itself too
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;

private:
    friend class Engine;
    friend class GameObject;
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    Pose WorldPose() const { return World(); }
    // The world pose, composed again only after a move of this transform or one above it. It is
    // the very sum the root-down composition gives, so cached and fresh values agree bit for bit.
    const Pose& World() const {
        if (worldStale_) Compose();
        return world_;
    }
    void Compose() const;
    // A local value changed or the parent did: this world pose and every one below it are stale.
    // A stale transform's subtree is stale throughout, so the walk stops at one already marked.
    void Moved() {
        if (!worldStale_) MarkStale();
    }
    void MarkStale();
    std::vector<Transform*>& SiblingList() const;

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Pose world_{};
    mutable bool worldStale_ = true;
};
