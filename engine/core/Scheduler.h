// The engine's schedulers for timed routines and deferred calls. Component's StartCoroutine and
// Invoke file work here; Engine::Frame steps it at frame steps 5 and 8.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

class Component;

struct RoutineEntry {
    Component* owner = nullptr;
    std::string name;
    Routine::Handle handle;
    RoutineWait wait = RoutineWait::None;
    double wakeTime = 0;
    int64_t issuedFrame = 0;
    uint64_t issuedEndPass = 0;
    std::function<bool()> until;
    bool running = false;
    bool finished = false;
};

struct RoutineScheduler {
    static RoutineScheduler& Get();

    void Start(Component* owner, std::string name, Routine routine);
    // Stops the routines of `owner` named `name`, or all of them when name is null.
    void Stop(Component* owner, const std::string_view* name);
    int Count(const Component* owner, std::string_view name) const;
    void RunFrameWaits();  // next frame, elapsed seconds, conditions
    void RunEndOfFrame();
    void Compact();
    void Clear();
    size_t size() const { return entries_.size(); }

    uint64_t endPass = 0;

private:
    void Resume(RoutineEntry& e);
    void Finish(RoutineEntry& e);
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
};

struct DeferredCalls {
    static DeferredCalls& Get();
    struct Call {
        Component* owner;
        std::string name;
        double due;
        int64_t issuedFrame;
        std::function<void()> fn;
        bool done = false;
    };
    void Add(Component* owner, std::string name, float delay, std::function<void()> fn);
    void Cancel(Component* owner, const std::string_view* name);
    bool Has(const Component* owner, std::string_view name) const;
    void RunDue();
    void Compact();
    void Clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};
