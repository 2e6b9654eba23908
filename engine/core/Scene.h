// Scenes and the scene manager.
//
// A Scene holds the root objects of one level (or of the objects kept across loads, or of stored
// templates, which never run). Its settings are the scene-wide values that files give: gravity,
// fixed step, which layers collide, the camera blend time.
//
// SceneManager knows scenes by name (each a source that builds it), loads one in place of the
// current scene, reloads it, or loads it in the background with a progress value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"

class GameObject;
class Transform;

struct SceneSettings {
    Vector3 gravity{0, -9.81f, 0};     // m/s^2
    float fixedDeltaTime = 0.02f;      // s
    float cameraBlendTime = 2.0f;      // s, between virtual cameras
    // collides[a] bit b: layers a and b touch. Everything touches everything by default.
    std::array<uint32_t, 32> collides;
    SceneSettings() { collides.fill(0xFFFFFFFFu); }
    bool LayersCollide(int a, int b) const { return (collides[a & 31] >> (b & 31)) & 1u; }
    void SetLayersCollide(int a, int b, bool on);
};

// Per-scene state that an engine module keeps (a physics world, ...), created on first use.
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
};

class Scene {
public:
    enum class Kind { Level, Persistent, Templates };
    Scene(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {}

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }
    // Templates are stored, never run: their components get no callbacks.
    bool isLive() const { return kind_ != Kind::Templates; }
    const std::vector<Transform*>& rootObjects() const { return roots_; }
    SceneSettings settings;

    template <class E> E& Extension() {
        auto& slot = extensions_[&typeid(E)];
        if (!slot) slot = std::make_unique<E>(*this);
        return static_cast<E&>(*slot);
    }
    template <class E> E* FindExtension() const {
        auto it = extensions_.find(&typeid(E));
        return it == extensions_.end() ? nullptr : static_cast<E*>(it->second.get());
    }

private:
    friend class Transform;
    friend class Engine;
    friend class GameObject;
    std::string name_;
    Kind kind_;
    std::vector<Transform*> roots_;
    std::map<const std::type_info*, std::unique_ptr<SceneExtension>> extensions_;
};

// What a scene is made from. `prepare` reads the data (it may take a while and is what a
// background load waits for); `build` creates the objects into the fresh scene.
struct SceneSource {
    std::function<void()> prepare;
    std::function<void(Scene&)> build;
};

struct AsyncOperation {
    float progress = 0;        // stands at 0.9 once the data is read, 1 when the scene is live
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    static void Register(const std::string& name, SceneSource source);
    static bool Has(const std::string& name);
    static std::vector<std::string> RegisteredNames();
    // Replaces the active scene. Called during a frame, it happens at the end of that frame, after
    // the frame's removals, so the caller's own objects finish their step; outside a frame, at once.
    // Returns false (and logs) for an unknown name.
    static bool LoadScene(const std::string& name);
    static void ReloadActiveScene();
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene* activeScene();
    static std::string activeSceneName();
    // Called after each load, once the new scene's objects are awake.
    static void AddLoadedListener(std::function<void(Scene&)> listener);
    static void ClearForTests();  // forgets every registered scene and listener

private:
    friend class Engine;
    static void Prepare(const std::string& name);
    static void Build(const std::string& name, Scene& scene);
    static void NotifyLoaded(Scene& scene);
};
