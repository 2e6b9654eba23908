// The engine's frame: its slots in order, the fixed steps, the start queue and the tick lists.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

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
