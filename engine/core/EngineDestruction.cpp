// Destruction: Destroy marks, timed destroys fall due at frame step 5, DestroyImmediate takes a
// component off at once, and the end-of-frame removal frees what was marked.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

// A positive delay stores the object's handle and a due time, not its pointer, so the wait holds
// nothing that could dangle. With game time at 2.0 and a delay of 1.5, the entry falls due at 3.5.
// A zero or negative delay marks at once, and null is ignored.
void Engine::DestroyObject(GameObject* object, float delay) {
    if (!object) return;
    Engine& e = *this;
    if (delay > 0.0f) {
        e.timedDestroys_.push_back({object->handle(), Time::time() + delay});
        return;
    }
    e.MarkDestroyed(object);
}

// A component that is already marked returns early, so repeated calls can't put it in the queue
// twice.
void Engine::DestroyComponent(Component* component, float delay) {
    if (!component || component->IsDestroying()) return;
    Engine& e = *this;
    if (component == component->transform()) {  // a transform goes only with its object
        DestroyObject(component->gameObject(), delay);
        return;
    }
    if (delay > 0.0f) {
        e.timedDestroys_.push_back({component->handle(), Time::time() + delay});
        return;
    }
    // Only the mark and the queue entry are made here. OnDisable and OnDestroy wait for
    // RemoveDestroyed, which hands the component to RemoveComponentNow.
    component->destroying_ = true;
    e.componentDestroyQueue_.push_back(component);
}

// The callbacks run first, while the component is still in its object's list and its handle still
// resolves. Only then is it unlinked and released. Calling this again on a removed component does
// nothing, and a transform is refused.
void Engine::RemoveComponentNow(Component* c) {
    if (!c || c->removed_ || c == c->transform()) return;
    Engine& e = *this;
    // enabledCalled_ pairs each OnDisable with an earlier OnEnable. It is cleared before the call,
    // so a callback that disables or removes the component can't trigger a second OnDisable.
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    // A component that never woke gets no OnDestroy, as it never had an Awake to undo.
    if (c->awoken_) c->OnDestroy();
    c->StopAllCoroutines();
    c->CancelInvoke();
    c->destroying_ = true;
    c->removed_ = true;
    auto& comps = c->gameObject_->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            // Ownership moves to removedComponents_ instead of ending here, because the component
            // may be running the very method that asked for its removal. FlushRemoved frees it
            // later.
            e.removedComponents_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
    ObjectTable::Release(c->handle_);  // its Refs read null from now on
    // The tick lists still hold the raw pointer. This flag makes RemoveDestroyed erase it before
    // the memory goes.
    e.listsDirty_ = true;
}

// The whole subtree is flagged, but only the root is queued, since removal walks down from it
// again.
void Engine::MarkDestroyed(GameObject* root) {
    if (root->destroying_) return;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->destroying_ = true;
        for (auto& c : g->components_) c->destroying_ = true;
        for (Transform* ch : g->transform_->children()) stack.push_back(ch->gameObject());
    }
    destroyQueue_.push_back(root);
}

void Engine::TimedDestroys() {
    const double now = Time::time();
    for (size_t i = 0; i < timedDestroys_.size();) {
        // The small tolerance absorbs rounding: at time 2.0, an entry due at 2.000005 already
        // counts as due.
        if (now + 1e-5 < timedDestroys_[i].due) {
            ++i;
            continue;
        }
        Handle h = timedDestroys_[i].target;
        // The next entry slides into slot i, so i stays put. The entry is copied and erased before
        // the destroy call, which gets delay 0 and so adds no new timed entry.
        timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
        Object* o = ObjectTable::Lookup(h);
        if (auto* g = dynamic_cast<GameObject*>(o)) DestroyObject(g, 0);
        else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponent(c, 0);
    }
}

// Callbacks may destroy more things, so the loop runs until both queues are empty and those go in
// the same pass. Each queue is moved to a local first, so additions can't disturb the iteration.
void Engine::RemoveDestroyed() {
    std::vector<std::unique_ptr<GameObject>> dead;
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            // The component may have been taken off directly, or its object may have gone in an
            // earlier round. Both are still readable, as their memory is held until later.
            if (c->removed_ || c->gameObject_->transform_->removed_) continue;
            RemoveComponentNow(c);
        }
        auto roots = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* root : roots) {
            if (root->transform_->removed_) continue;  // went with an ancestor
            std::vector<GameObject*> subtree;
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                subtree.push_back(g);
                for (Transform* ch : g->transform_->children()) stack.push_back(ch->gameObject());
            }
            // Every callback in the subtree runs before any of its handles is released, so an
            // OnDestroy can still reach other members. Indexing copes with a callback that adds a
            // component and makes the vector grow.
            for (GameObject* g : subtree)
                for (size_t i = 0; i < g->components_.size(); ++i) {
                    Component* c = g->components_[i].get();
                    if (c->removed_) continue;
                    if (c->enabledCalled_) {
                        c->enabledCalled_ = false;
                        c->OnDisable();
                    }
                    if (c->awoken_ && c != g->transform_) c->OnDestroy();
                    c->removed_ = true;
                }
            // Detach from the parent now: this is the moment it stops counting as a child.
            auto& siblings = root->transform_->SiblingList();
            // Only the root is unlinked; its descendants stay attached to each other and go
            // together.
            siblings.erase(std::remove(siblings.begin(), siblings.end(), root->transform_), siblings.end());
            for (GameObject* g : subtree) {
                for (auto& c : g->components_) ObjectTable::Release(c->handle_);
                ObjectTable::Release(g->handle_);
                // Removal swaps in the last object instead of shifting the list. With five objects
                // and at = 1, slot 4 moves to slot 1 and its ownerIndex_ becomes 1. The last
                // object itself is just popped.
                size_t at = g->ownerIndex_;
                dead.push_back(std::move(objects_[at]));
                if (at + 1 != objects_.size()) {
                    objects_[at] = std::move(objects_.back());
                    objects_[at]->ownerIndex_ = at;
                }
                objects_.pop_back();
            }
            listsDirty_ = true;
        }
    }
    // Routines and calls of what goes now end before its memory does.
    RoutineScheduler::Get().Compact();
    DeferredCalls::Get().Compact();
    if (listsDirty_) {
        auto gone = [](Component* c) { return c->removed_; };
        // Tick lists also drop components whose ticks have stopped, while the start and awake
        // queues drop only removed ones.
        auto quiet = [](Component* c) { return c->removed_ || c->ticksStopped_; };
        std::erase_if(startQueue_, gone);
        std::erase_if(updateList_, quiet);
        std::erase_if(fixedList_, quiet);
        std::erase_if(lateList_, quiet);
        std::erase_if(pendingAwake_, gone);
        listsDirty_ = false;
    }
    // Memory is freed last, once the queues, tick lists and schedulers have been cleaned up.
    dead.clear();
}

// Call this after RemoveDestroyed, which first takes the raw pointers out of the lists.
void Engine::FlushRemoved() { removedComponents_.clear(); }

// The destruction operations game code calls.
void Destroy(GameObject* object, float delay) { Engine::Get().DestroyObject(object, delay); }
void Destroy(Component* component, float delay) { Engine::Get().DestroyComponent(component, delay); }
void DestroyImmediate(Component* component) { Engine::Get().RemoveComponentNow(component); }
