/*
 * Keeps the registry of scene sources by name and turns load requests into work for the Engine. A
 * request is checked against the registry first, then run at once, left pending or queued as an
 * asynchronous load. Prepare, Build and NotifyLoaded look up the source or listeners again when
 * called, so they see the registry as it is then.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void SceneSettings::SetLayersCollide(int a, int b, bool on) {
    // Wraps the index into 0..31 (33 becomes 1), keeping the array access and the shift in range.
    a &= 31;
    b &= 31;
    if (on) {
        // Both rows are written, so the table gives the same answer for (a, b) and (b, a).
        collides[a] |= 1u << b;
        collides[b] |= 1u << a;
    } else {
        collides[a] &= ~(1u << b);
        collides[b] &= ~(1u << a);
    }
}

namespace {
struct Registry {
    std::map<std::string, SceneSource> sources;
    std::vector<std::function<void(Scene&)>> listeners;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

void SceneManager::Register(const std::string& name, SceneSource source) { R().sources[name] = std::move(source); }

bool SceneManager::Has(const std::string& name) { return R().sources.count(name) != 0; }

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& [name, src] : R().sources) out.push_back(name);
    return out;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!Has(name)) {
        Debug::LogError("Scene '" + name + "' cannot be loaded: no scene of that name is registered");
        return false;
    }
    Engine& e = Engine::Get();
    // During a frame only the name is stored, and a later request overwrites one still pending.
    if (e.inFrame()) e.pendingLoad_ = name;
    else e.LoadNow(name);
    return true;
}

void SceneManager::ReloadActiveScene() { LoadScene(activeSceneName()); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Has(name)) {
        Debug::LogError("Scene '" + name + "' cannot be loaded: no scene of that name is registered");
        // Marked done so that a caller polling the operation does not wait forever; the flag does
        // not mean success.
        op->isDone = true;
        return op;
    }
    Engine::Get().asyncLoads_.push_back({name, op, false});
    return op;
}

Scene* SceneManager::activeScene() { return Engine::Get().activeScene(); }

std::string SceneManager::activeSceneName() {
    Scene* s = activeScene();
    return s ? s->name() : std::string{};
}

void SceneManager::AddLoadedListener(std::function<void(Scene&)> listener) {
    R().listeners.push_back(std::move(listener));
}

void SceneManager::ClearForTests() { R() = Registry{}; }

void SceneManager::Prepare(const std::string& name) {
    auto it = R().sources.find(name);
    if (it != R().sources.end() && it->second.prepare) it->second.prepare();
}

void SceneManager::Build(const std::string& name, Scene& scene) {
    auto it = R().sources.find(name);
    if (it == R().sources.end()) return;
    if (it->second.prepare) it->second.prepare();  // cheap when a background load already read it
    if (it->second.build) it->second.build(scene);
}

void SceneManager::NotifyLoaded(Scene& scene) {
    // Iterates over a copy, so a listener may add others without invalidating the loop; those are
    // first called on the next notification.
    auto listeners = R().listeners;
    for (auto& l : listeners) l(scene);
}
