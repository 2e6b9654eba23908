// GameObject: a scene object. It has a name, a tag, a layer (0-31), an active flag, a transform
// (always its first component) and further components, which it owns.
//
// Objects are made with GameObject::Create (in the active scene, or under a parent), copied from
// templates with Instantiate, and removed with Destroy (Engine.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Transform;
class Scene;

class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";

    // A new object at the origin, in the scene of `parent`, or the active scene when none.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // A new root object in a given scene (loaders fill the template store this way).
    static GameObject* Create(std::string name, Scene& scene);
    // The first active object with this name / tag in the loaded scenes (hierarchy order), or null.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    int layer() const { return layer_; }
    void setLayer(int layer);  // clamped to 0..31; physics sees it from the next step
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponentInstance(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponentInstance(std::unique_ptr<Component> c);

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (!c->removed_ && !c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->removed_ && !c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class SceneManager;
    GameObject(std::string name, Scene* scene);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    size_t ownerIndex_ = 0;  // position in the engine's object list
};

#include "engine/core/Transform.h"

template <class T> T* Component::GetComponent() const { return gameObject_ ? gameObject_->GetComponent<T>() : nullptr; }

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (auto* t = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const GameObject*> stack{this};
    // Depth first in child order, so results follow the hierarchy as it reads.
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (!includeInactive && !g->activeInHierarchy_) continue;
        for (T* t : g->GetComponents<T>()) out.push_back(t);
        for (int i = g->transform_->childCount() - 1; i >= 0; --i)
            stack.push_back(g->transform_->GetChild(i)->gameObject());
    }
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}
