// Animator: plays an object's keyframed clips through the state machine of its controller. Game
// code drives it with named triggers ("open", "build", "break") and float parameters ("amount");
// clip events call back into the object's components (a log's clip switching its own animator
// off at the end, a screen's clip asking for a delayed win).
//
//   Parameters   SetTrigger / ResetTrigger / SetFloat / GetFloat
//   Playing      the live state and its time; Play jumps to a state
//   Stepping     once a frame, after routines and deferred calls (frame step 5), on scaled time
//
// A step first takes the first transition of the live state whose conditions hold (triggers it
// uses are spent), then advances the clip, calling the events whose time it passes (each once per
// pass through the clip), then writes the clip's pose. Triggers no transition uses stay set until
// one does, or until ResetTrigger. At time scale 0 nothing moves and no event fires.
//
// An animator with nothing left to play (a state without a clip, or a played-out clip that does
// not loop and has no events) whose every way out waits for an unset trigger settles: its steps
// only count time and hold the last pose, until a trigger, a float or a jump wakes it.
//
// A disabled animator (or one on an inactive object) is not stepped and leaves the object where it
// is. Enabling it again starts over from the default state with the parameters at their defaults,
// as does copying it with its object. Removing it (DestroyImmediate) stops it at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public ComponentBase<Animator> {
public:
    std::shared_ptr<const AnimatorController> controller;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // --- Parameters ------------------------------------------------------------------------------
    // Names the controller does not declare are kept too (so a value set is a value read back),
    // but no transition looks at them.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;  // 0 for a name never set nor declared

    // --- Playing ---------------------------------------------------------------------------------
    // The live state's name ("" before the first step or without a controller).
    std::string currentStateName() const;
    // Seconds played in the live state, and that as a fraction of its clip (past 1 once a clip
    // that does not loop has played out).
    float stateTime() const {
        CatchUp();
        return run_.time;
    }
    float normalizedTime() const;
    // Jumps to a state now (its events from `normalizedTime` on will fire). False for an unknown name.
    bool Play(std::string_view state, float normalizedTime = 0.0f);

    // --- Stepping --------------------------------------------------------------------------------
    // One step of `dt` seconds (the engine calls this every frame for every live animator).
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorSystem;
    struct Param {
        std::string name;
        float value = 0;
        bool isTrigger = false;
        bool set = false;  // triggers
    };
    Param* FindParam(std::string_view name);
    const Param* FindParam(std::string_view name) const;
    void Rebind();
    void Enter(int state, float normalizedTime);
    bool Holds(const AnimatorController::CompiledTransition& t) const;
    bool FireEvents(float from, float to);  // false once the animator stopped running in a call
    bool StillRunning() const;
    void ApplyPose();
    const AnimationClip* CurrentClip() const;
    void Settle(const AnimatorController::CompiledState& state, const AnimationClip* clip);  // after a step
    void StepSettled(float dt);
    void CatchUp() const;  // a dormant animator's time, brought up to the steps it slept through
    void Wake();           // a dormant animator back among those stepped

    // What the animator is doing now. Copies start over (Run's copy is a fresh Run).
    struct Run {
        std::vector<Param> params;
        std::vector<Ref<Transform>> targets;  // per track of the live clip
        int state = -1;
        float time = 0;
        bool fresh = true;  // just entered: events at the clip's start are still to come
        uint64_t serial = 0;  // bumped on every state entry, so a callback's jump is noticed
        const AnimatorController* bound = nullptr;  // the controller `params` were laid out for
        // Settled: in a state that has nothing left to play (no clip, or a played-out clip that does
        // not loop, has no events and switches nothing on or off), from which no transition can
        // be taken until a trigger is set. A step then only counts time and holds the last pose.
        struct HeldValue {
            size_t track;  // and the target of the same index in `targets`
            AnimatedProperty property;
            Vector3 value;
            Quaternion rotation;  // the value as the rotation it writes
        };
        bool settled = false;
        float settledSpeed = 0;
        std::vector<HeldValue> held;
        // Dormant: settled with no pose to hold, so a step only adds to `time`. The system then
        // leaves it out of its pass and adds the steps it slept through when it is next looked at
        // (in the same order, so the sum comes out the same to the bit).
        uint64_t seq = 0;  // order among the system's animators (0: not in the system)
        bool dormant = false;
        uint64_t dormantFrom = 0;  // the first of the system's steps not yet added
        uint64_t dormantEpoch = 0;
        AnimatorUpdateMode dormantMode = AnimatorUpdateMode::Normal;
        Run() = default;
        Run(const Run&) {}
    };
    Run run_;
};

// The engine system that steps every live animator at frame step 5 (idempotent; start-up installs
// it).
void InstallAnimatorSystem();
