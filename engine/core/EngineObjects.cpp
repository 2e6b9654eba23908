// Objects coming alive: creation, waking (Awake/OnEnable) in execution order, activation and
// enabling.
#include <algorithm>

#include "engine/core/Engine.h"

// The engine owns the object through objects_, and ownerIndex_ records its slot so that removal
// needs no search. It starts as a root of the scene; a parent is set afterwards by the caller.
GameObject* Engine::NewObject(std::string name, Scene* scene) {
    if (!scene) scene = active_.get();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* g = owned.get();
    g->ownerIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    scene->roots_.push_back(nullptr);  // placeholder until the transform exists
    g->transform_ = static_cast<Transform*>(g->AddComponentInstance(std::make_unique<Transform>()));
    scene->roots_.back() = g->transform_;
    return g;
}

// While a batch is open, new components collect in pendingAwake_ instead of waking. Batches nest:
// at depth 2 the inner one closes to 1 and does nothing, and only the outermost wakes them.
Engine::AwakeBatch::AwakeBatch() { ++Get().awakeBatchDepth_; }
Engine::AwakeBatch::~AwakeBatch() {
    if (--Get().awakeBatchDepth_ == 0) Get().WakePending();
}

void Engine::OnComponentAdded(Component* c) {
    // The number is given even when waking is put off, so ties in execution order still follow
    // creation order.
    c->creationSeq_ = ++creationSeq_;
    GameObject* g = c->gameObject_;
    // A component in a scene that isn't live, or on an inactive object, stays unawoken.
    // ActivationChanged can wake it later.
    if (!g->scene_ || !g->scene_->isLive() || !g->activeInHierarchy_) return;
    if (awakeBatchDepth_ > 0) pendingAwake_.push_back(c);
    else Wake(c);
}

void Engine::WakePending() {
    while (!pendingAwake_.empty()) {
        // The list is moved out first, so a batch opened inside an Awake wakes only its own
        // additions.
        std::vector<Component*> batch = std::move(pendingAwake_);
        pendingAwake_.clear();
        // Lower execution order goes first, then earlier creation: orders 0, -10, 0 with sequence
        // numbers 3, 7, 5 wake as 7, 3, 5.
        std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
            int oa = a->executionOrder(), ob = b->executionOrder();
            return oa != ob ? oa < ob : a->creationSeq_ < b->creationSeq_;
        });
        // An earlier Awake may have switched this object off. It is then skipped and wakes on
        // activation.
        for (Component* c : batch)
            if (c->gameObject_->activeInHierarchy_) Wake(c);
    }
}

void Engine::Wake(Component* c) {
    if (c->awoken_ || c->removed_ || c->IsDestroying()) return;
    // Set before Awake runs, so a call that comes back here can't wake the component twice.
    c->awoken_ = true;
    if (c == c->gameObject_->transform_) return;  // a transform has no callbacks
    c->Awake();
    unsigned mask = c->callbackMask();
    if (mask & kCallsUpdate) updateList_.push_back(c);
    if (mask & kCallsFixedUpdate) fixedList_.push_back(c);
    if (mask & kCallsLateUpdate) lateList_.push_back(c);
    // Start is only queued here; RunStarts calls it once the component is active and enabled.
    startQueue_.push_back(c);
    startsPending_ = true;
    // Awake may have disabled the component or already caused its OnEnable, so both are checked
    // afresh.
    if (c->isActiveAndEnabled() && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
}

void Engine::ActivationChanged(GameObject* root, bool nowActive) {
    // Components waiting in the start queue may now be ready, so RunStarts must look again.
    startsPending_ = true;
    // Update the cached flags of the subtree first, then call out, so callbacks see a settled tree.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        Transform* p = g->transform_->parent();
        bool active = g->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
        // A child whose flag doesn't change ends the descent, as nothing below it can change
        // either: a child switched off itself stays off when its parent comes on.
        if (active == g->activeInHierarchy_ && g != root) continue;
        g->activeInHierarchy_ = active;
        changed.push_back(g);
        const auto& ch = g->transform_->children();
        // Pushed in reverse so that the stack yields children in their listed order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    for (GameObject* g : changed) {
        if (!g->scene_ || !g->scene_->isLive()) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->removed_) continue;
            if (nowActive) {
                if (!c->awoken_) {
                    if (awakeBatchDepth_ > 0) pendingAwake_.push_back(c);
                    else Wake(c);
                } else if (c->isActiveAndEnabled() && !c->enabledCalled_) {
                    c->enabledCalled_ = true;
                    c->OnEnable();
                }
            } else {
                if (c->enabledCalled_) {
                    c->enabledCalled_ = false;
                    c->OnDisable();
                }
                c->StopAllCoroutines();  // a deactivated object runs no routines
            }
        }
    }
}

void Engine::ComponentEnabledChanged(Component* c) {
    startsPending_ = true;
    // Before Awake there is nothing to call; Wake checks the enabled state itself.
    if (!c->awoken_) return;
    if (c->isActiveAndEnabled() && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    } else if (!c->enabled_ && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}
