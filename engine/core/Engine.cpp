// The engine as a whole: the one instance, its systems in their frame slots, and the reset that
// leaves a clean engine. The rest of the engine's work is in files named for each concept:
//
//   EngineFrame.cpp        the whole frame, in order (read this first)
//   EngineObjects.cpp      creation, waking (Awake/OnEnable), activation
//   EngineDestruction.cpp  Destroy, DestroyImmediate, the end-of-frame removal
//   EngineCopies.cpp       Instantiate with references remapped into the copy
//   EngineScenes.cpp       loading in place, in the background, keeping objects across loads
#include "engine/core/Engine.h"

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

void Engine::AddSystem(std::shared_ptr<EngineSystem> system) {
    const SystemSlot slot = system->slot();
    systems_[static_cast<size_t>(slot)] = std::move(system);
}

EngineSystem& Engine::Installed(SystemSlot slot) const {
    static constexpr const char* kNames[] = {"input", "ui", "physics", "animators", "tweens", "audio", "drawables", "render", "haptics", "preferences"};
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

void Engine::ResetForTests() {
    routines_.Clear();
    deferred_.Clear();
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
    // Last: what the systems said while they cleared up still reached whoever listened.
    diagnostics_.trace.listener = nullptr;
    diagnostics_.log.listener = nullptr;
}

void Engine::Shutdown() {
    ResetForTests();
    // A session closes its trace itself first, to report a trace that could not be written whole.
    (void)Trace::Close();
    Trace::SetPathAlias("", "");
    Debug::OpenLogFile("");
}
