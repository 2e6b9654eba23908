// Template copies: Instantiate deep-copies an object tree, and every Ref inside the copied tree that
// pointed into the original is remapped to the matching part of the copy.
#include <algorithm>

#include "engine/core/Engine.h"

namespace {
// Translates handles of the original tree to those of the copy. The binary search needs pairs
// sorted by old index. The whole handle must then match, and one that is not found comes back
// unchanged, so a Ref to something outside the tree keeps its target.
struct TreeRemap : ref_detail::Remap {
    std::vector<std::pair<Handle, Handle>> pairs;  // old -> new, sorted by old index
    Handle Map(Handle h) const override {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), h.index,
                                   [](const std::pair<Handle, Handle>& p, uint32_t i) { return p.first.index < i; });
        if (it != pairs.end() && it->first == h) return it->second;
        return h;
    }
};
// Ending a scope sets the remap to null rather than to the previous one, so scopes must not be
// nested.
struct RemapScope {
    explicit RemapScope(const ref_detail::Remap* r) { ref_detail::activeRemap = r; }
    ~RemapScope() { ref_detail::activeRemap = nullptr; }
};
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    Transform* t = original->transform();
    // Copy takes a world pose, so these values only fill the arguments. Under an unrotated,
    // unscaled parent at x = 10, a local x of 2 would come out as -8 until it is set again below.
    GameObject* copy = Instantiate(original, t->localPosition(), t->localRotation(), parent);
    if (copy) {  // keep the original's local pose under the new parent
        copy->transform()->setLocalPosition(t->localPosition());
        copy->transform()->setLocalRotation(t->localRotation());
    }
    return copy;
}

GameObject* Engine::Copy(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original) return nullptr;
    Engine& e = *this;
    // Without a parent the copy goes to the active scene, whichever scene the original lives in.
    Scene* scene = parent ? parent->gameObject()->scene() : e.active_.get();

    // The source tree in pre-order, and a handle reserved for every object and component in it.
    std::vector<const GameObject*> src;
    std::vector<const GameObject*> stack{original};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        src.push_back(g);
        const auto& ch = g->transform()->children();
        // Children are pushed last to first so that the first is popped first: a root with
        // children A and B, where A has child C, is listed as root, A, C, B.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    TreeRemap remap;
    for (const GameObject* g : src) {
        // All handles are reserved before anything is cloned, so a Ref in an early object can
        // already be mapped to a part that is made later.
        remap.pairs.push_back({g->handle(), ObjectTable::Reserve()});
        for (auto& c : g->components()) remap.pairs.push_back({c->handle(), ObjectTable::Reserve()});
    }
    // The creation loop takes handles in the order they were reserved, which the sort below
    // destroys, so that order is kept here.
    std::vector<std::pair<Handle, Handle>> order = remap.pairs;  // creation order
    std::sort(remap.pairs.begin(), remap.pairs.end(),
              [](const auto& a, const auto& b) { return a.first.index < b.first.index; });

    // Held until the function returns, so that no component wakes in a half-built tree.
    Engine::AwakeBatch batch;
    std::vector<GameObject*> made;
    {
        RemapScope scope(&remap);
        size_t k = 0;
        std::vector<Component*> added;
        for (const GameObject* g : src) {
            ObjectTable::AdoptNext(order[k++].second);
            auto owned = std::unique_ptr<GameObject>(new GameObject(g->name, scene));
            GameObject* n = owned.get();
            n->tag = g->tag;
            n->layer_ = g->layer_;
            n->activeSelf_ = g->activeSelf_;
            // Must be read before the push: with 12 objects present, the new one gets index 12.
            n->ownerIndex_ = e.objects_.size();
            e.objects_.push_back(std::move(owned));
            for (auto& c : g->components()) {
                ObjectTable::AdoptNext(order[k++].second);
                std::unique_ptr<Component> cc = c->Clone();
                cc->gameObject_ = n;
                added.push_back(cc.get());
                n->components_.push_back(std::move(cc));
            }
            // The cast relies on the Transform being the first component of every object.
            n->transform_ = static_cast<Transform*>(n->components_.front().get());
            // Hook into the copied hierarchy (parents come before children in pre-order).
            if (g == original) {
                n->transform_->parent_ = parent;
                (parent ? parent->children_ : scene->roots_).push_back(n->transform_);
            } else {
                Transform* srcParent = g->transform()->parent();
                // The parent's copy already exists and is linked, because the walk lists it first.
                auto* p = static_cast<Transform*>(ObjectTable::Lookup(remap.Map(srcParent->handle())));
                n->transform_->parent_ = p;
                p->children_.push_back(n->transform_);
            }
            made.push_back(n);
        }
        GameObject* root = made.front();
        // The root is posed after it is linked, since its world pose depends on its parent.
        root->transform_->setPosition(position);
        root->transform_->setRotation(rotation);
        for (GameObject* n : made) {
            Transform* p = n->transform_->parent_;
            // Parents come first in made, so their result is ready: an object with activeSelf_
            // true under an inactive parent gets false.
            n->activeInHierarchy_ = n->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
        }
        // Register the copies with the engine only once the references are final.
        ref_detail::activeRemap = nullptr;
        for (Component* c : added) e.OnComponentAdded(c);
    }
    return made.front();
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return Engine::Get().Copy(original, position, rotation, parent);
}
