/*
 * Creates scene objects, switches them on and off, attaches components and finds objects by name
 * or tag. Ownership of objects lies with the engine, while each object owns its components.
 * Changes that can wake or silence components are passed on to the engine, which makes the
 * callbacks. The lookups share one depth-first walk that covers the active scene and then the
 * persistent one.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

GameObject::GameObject(std::string n, Scene* scene) : name(std::move(n)), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine& e = Engine::Get();
    Scene* scene = parent ? parent->gameObject()->scene() : e.activeScene();
    GameObject* g = e.NewObject(std::move(name), scene);
    if (parent) g->transform()->SetParent(parent, false);
    return g;
}

GameObject* GameObject::Create(std::string name, Scene& scene) {
    return Engine::Get().NewObject(std::move(name), &scene);
}

void GameObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

// The engine is called only when the effective state changes. Under an inactive parent,
// SetActive(true) just stores the flag: was and now are both false. The flag counts once the
// parent comes on.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy_;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    bool now = active && (!p || p->gameObject()->activeInHierarchy());
    if (was != now) Engine::Get().ActivationChanged(this, now);
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The back pointer and the list entry must be in place before OnComponentAdded, because that
    // call may run Awake at once, and Awake may look for its object or sibling components.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    Engine::Get().OnComponentAdded(raw);
    return raw;
}

namespace {
// Visits parents before children, in listed order, until pred returns true. Roots A, B are pushed
// as B, A, so A is popped first.
template <class Pred> void Search(const std::vector<Transform*>& roots, Pred&& pred) {
    std::vector<Transform*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* g = t->gameObject();
        // Skipping here drops the whole branch, since its children are never pushed.
        if (!g->activeInHierarchy() || g->IsDestroying()) continue;
        if (pred(g)) return;
        const auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
}
template <class Pred> void SearchLoaded(Pred&& pred) {
    Engine& e = Engine::Get();
    bool stop = false;
    // The assignment inside the return records whether a hit ended the first walk, so the second
    // scene is searched only when needed.
    auto wrapped = [&](GameObject* g) { return stop = pred(g); };
    if (e.activeScene()) Search(e.activeScene()->rootObjects(), wrapped);
    if (!stop) Search(e.persistentScene().rootObjects(), wrapped);
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    // The comma expression stores the match and yields true, which ends the search at the first
    // hit.
    SearchLoaded([&](GameObject* g) { return g->name == name ? (found = g, true) : false; });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    SearchLoaded([&](GameObject* g) { return g->tag == tag ? (found = g, true) : false; });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    SearchLoaded([&](GameObject* g) {
        if (g->tag == tag) out.push_back(g);
        // Returning false keeps the walk going through both scenes, so all matches are collected.
        return false;
    });
    return out;
}
