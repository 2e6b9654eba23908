// Scenes: keeping objects across loads, unloading, and loading a scene in place.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

// Whole trees are kept, so the object's topmost ancestor moves with everything under it. A tree
// already in the persistent scene returns early, which avoids a second root entry.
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

// Rewrites only the scene pointers; the caller must update both root lists.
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
    // Systems hear of the unload while the scene's objects still exist.
    for (auto& s : systems_)
        if (s) s->OnSceneUnloading(scene);
    for (Transform* root : std::vector<Transform*>(scene.roots_)) MarkDestroyed(root->gameObject());
    RemoveDestroyed();
    FlushRemoved();
}

void Engine::LoadNow(const std::string& name) {
    // The old scene is removed completely, callbacks included, before the new one is made.
    if (active_) UnloadScene(*active_);
    active_ = std::make_unique<Scene>(name, Scene::Kind::Level);
    {
        // Waking waits for the closing brace, so every Awake sees the complete scene and its fixed
        // step. The loaded event and notice come after that.
        AwakeBatch batch;
        SceneManager::Build(name, *active_);
        Time::setFixedDeltaTime(active_->settings.fixedDeltaTime);
    }
    Trace::Emit(EngineEvents::kSceneLoaded, {{"name", name}});
    SceneManager::NotifyLoaded(*active_);
}

void DontDestroyOnLoad(GameObject* object) { Engine::Get().KeepAcrossLoads(object); }
