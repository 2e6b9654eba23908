// The engine's object life cycle and its frame.
//
//   Frame            the whole frame, in order (read this first)
//   Objects          creation, waking (Awake/OnEnable), activation
//   Destruction      Destroy, DestroyImmediate, the end-of-frame removal
//   Template copies  Instantiate with references remapped into the copy
//   Scenes           loading in place, in the background, keeping objects across loads
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

Engine::Engine()
    : active_(std::make_unique<Scene>("Untitled", Scene::Kind::Level)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", Scene::Kind::Persistent)),
      templates_(std::make_unique<Scene>("Templates", Scene::Kind::Templates)) {}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

// The frame's slots, in the order of the design's frame. Each line is one slot, called by name;
// what sits in a slot and why it sits there is said beside it.
void Engine::Frame(double realDelta) {
    inFrame_ = true;
    Time::BeginFrame(realDelta);

    // 1. Start: set-ups first, so nothing ticks before it has started. Execution order decides
    //    who sets up before whom (the launcher before the stacks that read its supply).
    RunStarts();

    // 2. Input: this frame's touches and keys reach the UI and the game before anything moves.
    RunSystems(&EngineSystem::OnInput);

    // 3. Fixed steps: FixedUpdate, one physics step, then the trigger reports of that step.
    RunFixedSteps();

    // 4. Update: the frame ticks.
    RunCallbacks(updateList_, &Component::Update);

    // 5. Routines, deferred calls, timed destroys, tweens: they see the state after every frame
    //    tick. A timed destroy that falls due marks its target like a Destroy made here, so it goes
    //    at step 9 of this frame. Animators, then tweens run last, so a tween started by any of
    //    the others moves from this frame on.
    RoutineScheduler::Get().RunFrameWaits();
    DeferredCalls::Get().RunDue();
    TimedDestroys();
    RunSystems(&EngineSystem::OnAfterRoutines);

    // 6. LateUpdate: late ticks (cameras follow what moved).
    RunCallbacks(lateList_, &Component::LateUpdate);

    // 7. Render, then audio: drawing (window mode only: headless runs have no renderer), then the
    //    playing sources move on by this frame's real time, so what is heard matches the picture.
    RunSystems(&EngineSystem::OnRender);
    RunSystems(&EngineSystem::OnAudio);

    // 8. End-of-frame routines: after drawing, and at any time scale.
    RoutineScheduler::Get().RunEndOfFrame();

    // 9. Destruction: until now a destroyed object was still a child of its parent; from here its
    //    Refs read null.
    RemoveDestroyed();
    FlushRemoved();
    inFrame_ = false;

    // Between frames, the scene change: a load asked for during the frame happens here, never
    // under a caller.
    ChangeScene();
}

template <class... A> void Engine::RunSystems(void (EngineSystem::*hook)(A...), A... args) {
    // By index: a system may install or remove another (the renderer with its window).
    for (size_t i = 0; i < systems_.size(); ++i)
        if (EngineSystem* s = systems_[i].get()) (s->*hook)(args...);
}

void Engine::RunFixedSteps() {
    // At a fixed rate on scaled time: time scale 0 runs no step, time scale 3 runs three times as
    // many. Trigger callbacks come after the step that caused them.
    fixedAccumulator_ += std::min<double>(Time::deltaTime(), 1.0 / 3.0);
    const double fixedStep = Time::fixedDeltaTime();
    while (fixedAccumulator_ + 1e-9 >= fixedStep) {
        fixedAccumulator_ -= fixedStep;
        Time::SetInFixedStep(true);
        RunCallbacks(fixedList_, &Component::FixedUpdate);
        RunSystems(&EngineSystem::OnFixedStep, static_cast<float>(fixedStep));
        Time::SetInFixedStep(false);
    }
}

void Engine::ChangeScene() {
    if (!pendingLoad_.empty()) {
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        LoadNow(name);
    }
    // A background load prepares in one frame and waits for leave to switch in a later one.
    for (size_t i = 0; i < asyncLoads_.size();) {
        PendingAsync& a = asyncLoads_[i];
        if (!a.prepared) {
            SceneManager::Prepare(a.name);
            a.prepared = true;
            a.op->progress = 0.9f;
            ++i;
        } else if (a.op->allowSceneActivation) {
            auto op = a.op;
            std::string name = a.name;
            asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
            LoadNow(name);
            op->progress = 1.0f;
            op->isDone = true;
        } else {
            ++i;
        }
    }
}

void Engine::RunStarts() {
    if (!startsPending_) return;  // what waits in the queue is still switched off
    for (;;) {
        startsPending_ = false;
        std::vector<Component*> ready, waiting;
        for (Component* c : startQueue_) {
            if (c->removed_ || c->IsDestroying() || c->started_) continue;
            (c->isActiveAndEnabled() ? ready : waiting).push_back(c);
        }
        startQueue_ = std::move(waiting);
        if (ready.empty()) return;
        std::stable_sort(ready.begin(), ready.end(), [](Component* a, Component* b) {
            int oa = a->executionOrder(), ob = b->executionOrder();
            return oa != ob ? oa < ob : a->creationSeq_ < b->creationSeq_;
        });
        for (Component* c : ready) {
            if (c->started_ || c->removed_ || c->IsDestroying()) continue;
            if (!c->isActiveAndEnabled()) {  // switched off by an earlier set-up this frame
                startQueue_.push_back(c);
                continue;
            }
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::RunCallbacks(std::vector<Component*>& list, void (Component::*fn)()) {
    // Components added while the loop runs are appended; they have not started and are skipped.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c->started_ && !c->ticksStopped_ && c->isActiveAndEnabled()) (c->*fn)();
    }
}

void Engine::AddSystem(std::shared_ptr<EngineSystem> system) {
    const SystemSlot slot = system->slot();
    systems_[static_cast<size_t>(slot)] = std::move(system);
}

EngineSystem& Engine::Installed(SystemSlot slot) const {
    static constexpr const char* kNames[] = {"input", "ui", "physics", "animators", "tweens", "audio", "render"};
    static_assert(std::size(kNames) == static_cast<size_t>(SystemSlot::Count));
    EngineSystem* s = systems_[static_cast<size_t>(slot)].get();
    if (!s) {
        std::fprintf(stderr, "engine: no %s system installed (InstallEngineSystems belongs in start-up)\n",
                     kNames[static_cast<size_t>(slot)]);
        std::abort();
    }
    return *s;
}

void Engine::RemoveSystem(EngineSystem* system) {
    for (auto& s : systems_)
        if (s.get() == system) s.reset();
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------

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

Engine::AwakeBatch::AwakeBatch() { ++Get().awakeBatchDepth_; }
Engine::AwakeBatch::~AwakeBatch() {
    if (--Get().awakeBatchDepth_ == 0) Get().WakePending();
}

void Engine::OnComponentAdded(Component* c) {
    c->creationSeq_ = ++creationSeq_;
    GameObject* g = c->gameObject_;
    if (!g->scene_ || !g->scene_->isLive() || !g->activeInHierarchy_) return;
    if (awakeBatchDepth_ > 0) pendingAwake_.push_back(c);
    else Wake(c);
}

void Engine::WakePending() {
    while (!pendingAwake_.empty()) {
        std::vector<Component*> batch = std::move(pendingAwake_);
        pendingAwake_.clear();
        std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
            int oa = a->executionOrder(), ob = b->executionOrder();
            return oa != ob ? oa < ob : a->creationSeq_ < b->creationSeq_;
        });
        for (Component* c : batch)
            if (c->gameObject_->activeInHierarchy_) Wake(c);
    }
}

void Engine::Wake(Component* c) {
    if (c->awoken_ || c->removed_ || c->IsDestroying()) return;
    c->awoken_ = true;
    if (c == c->gameObject_->transform_) return;  // a transform has no callbacks
    c->Awake();
    unsigned mask = c->callbackMask();
    if (mask & kCallsUpdate) updateList_.push_back(c);
    if (mask & kCallsFixedUpdate) fixedList_.push_back(c);
    if (mask & kCallsLateUpdate) lateList_.push_back(c);
    startQueue_.push_back(c);
    startsPending_ = true;
    if (c->isActiveAndEnabled() && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
}

void Engine::ActivationChanged(GameObject* root, bool nowActive) {
    startsPending_ = true;
    // Update the cached flags of the subtree first, then call out, so callbacks see a settled tree.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        Transform* p = g->transform_->parent();
        bool active = g->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
        if (active == g->activeInHierarchy_ && g != root) continue;
        g->activeInHierarchy_ = active;
        changed.push_back(g);
        const auto& ch = g->transform_->children();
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
    if (!c->awoken_) return;
    if (c->isActiveAndEnabled() && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    } else if (!c->enabled_ && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------------------------

void Engine::DestroyObject(GameObject* object, float delay) {
    if (!object) return;
    Engine& e = *this;
    if (delay > 0.0f) {
        e.timedDestroys_.push_back({object->handle(), Time::time() + delay});
        return;
    }
    e.MarkDestroyed(object);
}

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
    component->destroying_ = true;
    e.componentDestroyQueue_.push_back(component);
}

void Engine::RemoveComponentNow(Component* c) {
    if (!c || c->removed_ || c == c->transform()) return;
    Engine& e = *this;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->StopAllCoroutines();
    c->CancelInvoke();
    c->destroying_ = true;
    c->removed_ = true;
    auto& comps = c->gameObject_->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            e.removedComponents_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
    ObjectTable::Release(c->handle_);  // its Refs read null from now on
    e.listsDirty_ = true;
}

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
        if (now + 1e-5 < timedDestroys_[i].due) {
            ++i;
            continue;
        }
        Handle h = timedDestroys_[i].target;
        timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
        Object* o = ObjectTable::Lookup(h);
        if (auto* g = dynamic_cast<GameObject*>(o)) DestroyObject(g, 0);
        else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponent(c, 0);
    }
}

void Engine::RemoveDestroyed() {
    std::vector<std::unique_ptr<GameObject>> dead;
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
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
            siblings.erase(std::remove(siblings.begin(), siblings.end(), root->transform_), siblings.end());
            for (GameObject* g : subtree) {
                for (auto& c : g->components_) ObjectTable::Release(c->handle_);
                ObjectTable::Release(g->handle_);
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
        auto quiet = [](Component* c) { return c->removed_ || c->ticksStopped_; };
        std::erase_if(startQueue_, gone);
        std::erase_if(updateList_, quiet);
        std::erase_if(fixedList_, quiet);
        std::erase_if(lateList_, quiet);
        std::erase_if(pendingAwake_, gone);
        listsDirty_ = false;
    }
    dead.clear();
}

void Engine::FlushRemoved() { removedComponents_.clear(); }

// ---------------------------------------------------------------------------------------------
// Template copies
// ---------------------------------------------------------------------------------------------

namespace {
struct TreeRemap : ref_detail::Remap {
    std::vector<std::pair<Handle, Handle>> pairs;  // old -> new, sorted by old index
    Handle Map(Handle h) const override {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), h.index,
                                   [](const std::pair<Handle, Handle>& p, uint32_t i) { return p.first.index < i; });
        if (it != pairs.end() && it->first == h) return it->second;
        return h;
    }
};
struct RemapScope {
    explicit RemapScope(const ref_detail::Remap* r) { ref_detail::activeRemap = r; }
    ~RemapScope() { ref_detail::activeRemap = nullptr; }
};
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    Transform* t = original->transform();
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
    Scene* scene = parent ? parent->gameObject()->scene() : e.active_.get();

    // The source tree in pre-order, and a handle reserved for every object and component in it.
    std::vector<const GameObject*> src;
    std::vector<const GameObject*> stack{original};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        src.push_back(g);
        const auto& ch = g->transform()->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    TreeRemap remap;
    for (const GameObject* g : src) {
        remap.pairs.push_back({g->handle(), ObjectTable::Reserve()});
        for (auto& c : g->components()) remap.pairs.push_back({c->handle(), ObjectTable::Reserve()});
    }
    std::vector<std::pair<Handle, Handle>> order = remap.pairs;  // creation order
    std::sort(remap.pairs.begin(), remap.pairs.end(),
              [](const auto& a, const auto& b) { return a.first.index < b.first.index; });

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
            n->ownerIndex_ = e.objects_.size();
            e.objects_.push_back(std::move(owned));
            for (auto& c : g->components()) {
                ObjectTable::AdoptNext(order[k++].second);
                std::unique_ptr<Component> cc = c->Clone();
                cc->gameObject_ = n;
                added.push_back(cc.get());
                n->components_.push_back(std::move(cc));
            }
            n->transform_ = static_cast<Transform*>(n->components_.front().get());
            // Hook into the copied hierarchy (parents come before children in pre-order).
            if (g == original) {
                n->transform_->parent_ = parent;
                (parent ? parent->children_ : scene->roots_).push_back(n->transform_);
            } else {
                Transform* srcParent = g->transform()->parent();
                auto* p = static_cast<Transform*>(ObjectTable::Lookup(remap.Map(srcParent->handle())));
                n->transform_->parent_ = p;
                p->children_.push_back(n->transform_);
            }
            made.push_back(n);
        }
        GameObject* root = made.front();
        root->transform_->setPosition(position);
        root->transform_->setRotation(rotation);
        for (GameObject* n : made) {
            Transform* p = n->transform_->parent_;
            n->activeInHierarchy_ = n->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
        }
        // Register the copies with the engine only once the references are final.
        ref_detail::activeRemap = nullptr;
        for (Component* c : added) e.OnComponentAdded(c);
    }
    return made.front();
}

// ---------------------------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------------------------

void Engine::KeepAcrossLoads(GameObject* object) {
    if (!object) return;
    Engine& e = *this;
    Transform* root = object->transform()->root();
    if (root->gameObject()->scene_ == e.persistent_.get()) return;
    auto& roots = root->gameObject()->scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    e.MoveToScene(root, e.persistent_.get());
    e.persistent_->roots_.push_back(root);
}

void Engine::MoveToScene(Transform* t, Scene* scene) {
    std::vector<Transform*> stack{t};
    while (!stack.empty()) {
        Transform* x = stack.back();
        stack.pop_back();
        x->gameObject()->scene_ = scene;
        for (Transform* c : x->children_) stack.push_back(c);
    }
}

void Engine::UnloadScene(Scene& scene) {
    for (auto& s : systems_)
        if (s) s->OnSceneUnloading(scene);
    for (Transform* root : std::vector<Transform*>(scene.roots_)) MarkDestroyed(root->gameObject());
    RemoveDestroyed();
    FlushRemoved();
}

void Engine::LoadNow(const std::string& name) {
    if (active_) UnloadScene(*active_);
    active_ = std::make_unique<Scene>(name, Scene::Kind::Level);
    {
        AwakeBatch batch;
        SceneManager::Build(name, *active_);
        Time::setFixedDeltaTime(active_->settings.fixedDeltaTime);
    }
    Trace::Emit("scene_loaded", {{"name", name}});
    SceneManager::NotifyLoaded(*active_);
}

void Engine::ResetForTests() {
    RoutineScheduler::Get().Clear();
    DeferredCalls::Get().Clear();
    startQueue_.clear();
    updateList_.clear();
    fixedList_.clear();
    lateList_.clear();
    pendingAwake_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    timedDestroys_.clear();
    asyncLoads_.clear();
    pendingLoad_.clear();
    for (auto& s : systems_)
        if (s) s->OnEngineReset();
    objects_.clear();
    removedComponents_.clear();
    active_ = std::make_unique<Scene>("Untitled", Scene::Kind::Level);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", Scene::Kind::Persistent);
    templates_ = std::make_unique<Scene>("Templates", Scene::Kind::Templates);
    fixedAccumulator_ = 0;
    startsPending_ = true;
    awakeBatchDepth_ = 0;
    inFrame_ = false;
    Time::Reset();
}

// The scene-graph operations game code calls.
void Destroy(GameObject* object, float delay) { Engine::Get().DestroyObject(object, delay); }
void Destroy(Component* component, float delay) { Engine::Get().DestroyComponent(component, delay); }
void DestroyImmediate(Component* component) { Engine::Get().RemoveComponentNow(component); }
void DontDestroyOnLoad(GameObject* object) { Engine::Get().KeepAcrossLoads(object); }
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return Engine::Get().Copy(original, position, rotation, parent);
}
