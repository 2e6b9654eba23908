// The engine: owns every object, runs the frame, and offers the scene-graph operations game code
// calls as free functions (Instantiate, Destroy, DontDestroyOnLoad).
//
// Engine modules (physics, tweens, the renderer, input) plug into the frame as EngineSystems.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Diagnostics.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"

// The place of an engine system in the frame. Each slot holds at most one system, and every hook
// runs the systems in this order, whatever order they were installed in (Engine::Frame says when
// each hook runs).
enum class SystemSlot {
    Input,      // this frame's pointer and key events, delivered to their listeners
    Ui,         // pointer routing to canvases; the canvas overlay of the renderer
    Physics,    // the physics worlds, stepped inside every fixed step
    Animators,  // animator clips and events, after the routines
    Tweens,     // tweens, last of the routines step
    Audio,      // playing sources moved on by real time
    Drawables,  // what is live to draw, headless too: no frame work of its own
    Render,     // the window's renderer (window runs only)
    Haptics,    // the device's vibration: no frame work, here so that a reset clears it
    Preferences,  // the preferences read from the data folder: no frame work, a reset forgets them
    Count
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual SystemSlot slot() const = 0;
    virtual void OnInput() {}                  // frame step 2
    virtual void OnFixedStep(float /*dt*/) {}  // frame step 3, after every FixedUpdate
    virtual void OnAfterRoutines() {}          // frame step 5, after routines, deferred calls and timed destroys
    virtual void OnRender() {}                 // frame step 7
    virtual void OnAudio() {}                  // frame step 7, after drawing
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    virtual void OnEngineReset() {}
};

// Copies of a template tree: the copy and its children get fresh handles, and every Ref inside the
// copied tree that pointed into the original now points at the matching part of the copy.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
template <class T> T* Instantiate(const T* component, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// Marks the object (with its children) or component for removal at the end of this frame, or
// after `delay` scaled seconds. Until removed, it still counts among its parent's children and
// its Refs still read it; afterwards they read null.
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
// Takes a component off its object at once (a log frozen in a stack loses its body this way).
void DestroyImmediate(Component* component);
// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* object);

class Engine {
public:
    static Engine& Get();

    // One whole frame; see EngineFrame.cpp for the order and why it is so.
    void Frame(double realDeltaSeconds);
    bool inFrame() const { return inFrame_; }

    // Puts the system in its slot, in place of any there before. The engine's own systems are
    // installed once at start-up (InstallEngineSystems, beside the component registration); the
    // renderer comes and goes with the window.
    void AddSystem(std::shared_ptr<EngineSystem> system);
    void RemoveSystem(EngineSystem* system);
    // The system in `slot`, which start-up must have installed: a program that skipped it stops
    // here, naming the slot, rather than run a frame without it.
    EngineSystem& Installed(SystemSlot slot) const;
    // The system in `slot`, or null while none is there (the renderer outside window runs).
    EngineSystem* InSlot(SystemSlot slot) const { return systems_[static_cast<size_t>(slot)].get(); }
    template <class S> S* FindSystem() const {
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<S*>(s.get())) return p;
        return nullptr;
    }
    // The S already installed, or a new one put in its slot.
    template <class S> S& Install() {
        if (S* s = FindSystem<S>()) return *s;
        auto s = std::make_shared<S>();
        S& installed = *s;
        AddSystem(std::move(s));
        return installed;
    }

    Scene& templateScene() { return *templates_; }
    Scene& persistentScene() { return *persistent_; }
    Scene* activeScene() { return active_.get(); }
    size_t objectCount() const { return objects_.size(); }

    // The one reset: drops every object, scene, routine and deferred call, resets the clock, has
    // every system clear what it keeps (input, the UI's press and event system, tweens,
    // animators, audio, haptics, the physics worlds, the material library) through
    // OnEngineReset, and forgets the trace's and the debug log's listeners. Systems stay
    // installed; the trace and log files stay open. Every test starts from it
    // (tests/support/EngineTest.h).
    void ResetForTests();
    // At the end of a run: the reset, so nothing the game had in flight is left for the exit to
    // drop (and leak checkers see only real leaks), then the trace and the debug log closed.
    void Shutdown();

    // The trace's and the debug log's files, switches and listeners (Trace and Debug use them).
    Diagnostics& diagnostics() { return diagnostics_; }
    // The routines waiting for their next step and the calls waiting for their time (the frame
    // runs them at steps 5 and 8; components file them through StartCoroutine and Invoke).
    RoutineScheduler& routines() { return routines_; }
    DeferredCalls& deferredCalls() { return deferred_; }

    // While held, components added to new objects wait to be woken together (scene loads and
    // template copies wake a whole tree at once, in execution order).
    struct AwakeBatch {
        AwakeBatch();
        ~AwakeBatch();
    };

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    Engine();

public:  // behind the free functions above
    void DestroyObject(GameObject* object, float delay);
    void DestroyComponent(Component* component, float delay);
    void RemoveComponentNow(Component* component);
    void KeepAcrossLoads(GameObject* object);
    GameObject* Copy(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent);

private:

    GameObject* NewObject(std::string name, Scene* scene);
    void OnComponentAdded(Component* c);
    void Wake(Component* c);
    void WakePending();
    void ActivationChanged(GameObject* root, bool nowActive);
    void ComponentEnabledChanged(Component* c);
    void TicksStopped() { listsDirty_ = true; }  // the lists drop it at the end of the frame
    void MarkDestroyed(GameObject* g);
    void RunStarts();
    void RunCallbacks(std::vector<Component*>& list, void (Component::*fn)());
    void TimedDestroys();
    template <class... A> void RunSystems(void (EngineSystem::*hook)(A...), A... args);
    void RunFixedSteps();
    void ChangeScene();
    void RemoveDestroyed();
    void FlushRemoved();
    void UnloadScene(Scene& scene);
    void LoadNow(const std::string& name);
    void MoveToScene(Transform* t, Scene* scene);

    // First, so that whatever the systems and objects write as they go at exit still lands.
    Diagnostics diagnostics_;
    // Before the objects, so that at exit the systems outlive every object still there.
    std::array<std::shared_ptr<EngineSystem>, static_cast<size_t>(SystemSlot::Count)> systems_;
    // Before the objects too: a component going at exit may still stop its routines and calls.
    RoutineScheduler routines_;
    DeferredCalls deferred_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Component>> removedComponents_;  // freed at the end of the frame
    std::vector<Component*> startQueue_, updateList_, fixedList_, lateList_;
    std::vector<Component*> pendingAwake_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    struct TimedDestroy {
        Handle target;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::unique_ptr<Scene> active_, persistent_, templates_;
    std::string pendingLoad_;
    struct PendingAsync {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        bool prepared = false;
    };
    std::vector<PendingAsync> asyncLoads_;
    double fixedAccumulator_ = 0;
    uint64_t creationSeq_ = 0;
    int awakeBatchDepth_ = 0;
    bool inFrame_ = false;
    bool listsDirty_ = false;
    // Something may have become ready to start since the last pass (a component woken, enabled or
    // activated): the start queue is looked at again only then.
    bool startsPending_ = true;
};

template <class T> T* Instantiate(const T* component, Vector3 position, Quaternion rotation, Transform* parent) {
    // The copy of the very component given: same index on the copied object.
    const GameObject* source = component->gameObject();
    GameObject* copy = Instantiate(source, position, rotation, parent);
    if (!copy) return nullptr;
    const auto& from = source->components();
    for (size_t i = 0; i < from.size(); ++i)
        if (from[i].get() == component) return static_cast<T*>(copy->components()[i].get());
    return nullptr;
}
