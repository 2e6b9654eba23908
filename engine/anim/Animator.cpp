// Animator: the stepping system, parameters, transitions, clip time with its events, and the pose.
//
//   System       the live animators, stepped at frame step 5
//   Parameters   triggers and floats, laid out as the controller declares them
//   Step         transition, advance, events, pose
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

// ---------------------------------------------------------------------------------------------
// System
// ---------------------------------------------------------------------------------------------

// The pass steps the live animators in the order they were switched on. A dormant one (see
// Animator.h) is out of the pass: each pass notes its frame's time steps, and the sleeper adds
// the ones it missed when it is read, woken, switched off or taken away. Woken in the middle of a
// pass by an earlier animator's event, it is still stepped in that pass, at its own place.
class AnimatorSystem : public EngineSystem {
public:
    static AnimatorSystem& Get() { return static_cast<AnimatorSystem&>(Engine::Get().Installed(SystemSlot::Animators)); }
    static AnimatorSystem* Find() { return Engine::Get().FindSystem<AnimatorSystem>(); }
    SystemSlot slot() const override { return SystemSlot::Animators; }

    void Add(Animator* a) {
        a->run_.seq = nextSeq_++;
        live_.push_back({a->run_.seq, a});
    }
    void Remove(Animator* a) {
        if (a->run_.dormant) {
            CatchUp(*a);
            Forget(*a);
            return;
        }
        std::erase_if(live_, [a](const Entry& e) { return !e.ref || e.ref.get() == a; });
    }

    // Settled with nothing to hold, during its own step: out of the pass from the next step on.
    void Sleep(Animator* a) {
        if (a->run_.seq == 0 || a->run_.dormant || !a->controller) return;
        const uint64_t seq = a->run_.seq;
        auto it = std::lower_bound(live_.begin(), live_.end(), seq, [](const Entry& e, uint64_t s) { return e.seq < s; });
        if (it == live_.end() || it->seq != seq || it->ref.get() != a) return;
        live_.erase(it);
        a->run_.dormant = true;
        a->run_.dormantFrom = stepCount_;
        a->run_.dormantEpoch = epoch_;
        a->run_.dormantMode = a->updateMode;
        dormant_.push_back(a);
    }

    void Wake(Animator* a) {
        CatchUp(*a);
        Forget(*a);
        const Entry e{a->run_.seq, a};
        auto at = [](const Entry& x, const Entry& y) { return x.seq < y.seq; };
        live_.insert(std::upper_bound(live_.begin(), live_.end(), e, at), e);
        // Still in the pass under way when its place is yet to come, as it would have been had it
        // never slept.
        if (inPass_ && e.seq > passSeq_) woken_.insert(std::upper_bound(woken_.begin(), woken_.end(), e, at), e);
    }

    void CatchUp(Animator& a) const {
        Animator::Run& run = a.run_;
        if (!run.dormant || run.dormantEpoch != epoch_) return;
        // In a pass, this frame's step is owed only by those whose place the pass has passed.
        const uint64_t end = stepCount_ - ((inPass_ && run.seq > passSeq_) ? 1 : 0);
        const bool unscaled = run.dormantMode == AnimatorUpdateMode::UnscaledTime;
        for (uint64_t f = std::max(run.dormantFrom, stepsBase_); f < end; ++f) {
            const Steps& st = steps_[f - stepsBase_];
            const float dt = unscaled ? st.unscaled : st.scaled;
            if (dt > 0.0f) run.time += dt * run.settledSpeed;
        }
        run.dormantFrom = std::max(run.dormantFrom, end);
    }

    void OnAfterRoutines() override {
        // A sleeper whose controller or update mode game code has changed since the last pass steps
        // again (its step would have noticed), with what it owes so far.
        for (size_t i = 0; i < dormant_.size();) {
            Animator* a = dormant_[i];
            if (a->controller.get() != a->run_.bound || a->updateMode != a->run_.dormantMode) Wake(a);
            else ++i;
        }
        if (dormant_.empty()) {
            steps_.clear();
            stepsBase_ = stepCount_;
        } else if (steps_.size() >= kKeptSteps) {
            for (Animator* a : dormant_) CatchUp(*a);
            steps_.clear();
            stepsBase_ = stepCount_;
        }
        const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
        steps_.push_back({scaled, unscaled});
        ++stepCount_;

        // A snapshot: events may enable, disable or remove animators while we go.
        snapshot_.assign(live_.begin(), live_.end());
        woken_.clear();
        inPass_ = true;
        size_t w = 0;
        auto step = [&](const Entry& e) {
            passSeq_ = e.seq;
            Animator* a = e.ref.get();
            if (!a || !a->isActiveAndEnabled()) return;
            a->Step(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
        };
        for (const Entry& e : snapshot_) {
            while (w < woken_.size() && woken_[w].seq < e.seq) step(woken_[w++]);
            step(e);
        }
        while (w < woken_.size()) step(woken_[w++]);
        inPass_ = false;
        snapshot_.clear();
        woken_.clear();
    }
    void OnEngineReset() override {
        live_.clear();
        dormant_.clear();
        steps_.clear();
        stepsBase_ = stepCount_;
        ++epoch_;  // animators that outlive the reset keep their time as it stands
    }

private:
    struct Entry {
        uint64_t seq;
        Ref<Animator> ref;
    };
    struct Steps {
        float scaled, unscaled;
    };
    // The steps noted for sleepers; past this many, every sleeper takes its share and the list
    // starts again (a window left open for hours keeps no more).
    static constexpr size_t kKeptSteps = 4096;

    void Forget(Animator& a) {
        a.run_.dormant = false;
        std::erase(dormant_, &a);
    }

    std::vector<Entry> live_, snapshot_, woken_;  // in order of seq
    std::vector<Animator*> dormant_;              // each leaves it when disabled or taken away
    std::vector<Steps> steps_;                    // the passes from stepsBase_ on
    uint64_t stepsBase_ = 0, stepCount_ = 0, nextSeq_ = 1, passSeq_ = 0, epoch_ = 1;
    bool inPass_ = false;
};

void InstallAnimatorSystem() { Engine::Get().Install<AnimatorSystem>(); }

void Animator::OnEnable() {
    // Every enable starts over: state -1 makes the next Step enter the default state.
    Rebind();
    AnimatorSystem::Get().Add(this);
}

void Animator::OnDisable() {
    if (auto* s = AnimatorSystem::Find()) s->Remove(this);
    run_.dormant = false;
}

void Animator::CatchUp() const {
    if (!run_.dormant) return;
    if (auto* s = AnimatorSystem::Find()) s->CatchUp(const_cast<Animator&>(*this));
}

void Animator::Wake() {
    if (!run_.dormant) return;
    if (auto* s = AnimatorSystem::Find()) s->Wake(this);
    run_.dormant = false;
}

// ---------------------------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------------------------

void Animator::Rebind() {
    run_.settled = false;
    run_.params.clear();
    run_.targets.clear();
    run_.state = -1;
    run_.time = 0;
    run_.fresh = true;
    // Tells a FireEvents call further up the stack that the state it was playing is gone.
    ++run_.serial;
    run_.bound = controller.get();
    if (!controller) return;
    // Declared parameters go in first and in the controller's order, because compiled conditions
    // and timeParameter index run_.params directly. Undeclared names are only ever appended after
    // them, which keeps those indices right.
    for (const AnimatorParameter& p : controller->parameters)
        run_.params.push_back({p.name, p.type == AnimatorParameterType::Float ? p.defaultValue : 0.0f,
                               p.type == AnimatorParameterType::Trigger, false});
}

Animator::Param* Animator::FindParam(std::string_view name) {
    for (Param& p : run_.params)
        if (p.name == name) return &p;
    return nullptr;
}
const Animator::Param* Animator::FindParam(std::string_view name) const {
    for (const Param& p : run_.params)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
    Wake();
    if (run_.bound != controller.get()) Rebind();
    run_.settled = false;
    Param* p = FindParam(name);
    if (!p) {
        run_.params.push_back({std::string(name), 0.0f, true, false});
        p = &run_.params.back();
    }
    p->set = true;
}

void Animator::ResetTrigger(std::string_view name) {
    // No wake-up is needed: a settled animator already waits on unset triggers, and clearing one
    // more cannot open a way out.
    if (Param* p = FindParam(name)) p->set = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Param* p = FindParam(name);
    return p && p->set;
}

void Animator::SetFloat(std::string_view name, float value) {
    Wake();
    if (run_.bound != controller.get()) Rebind();
    run_.settled = false;
    if (Param* p = FindParam(name)) {
        p->value = value;
        return;
    }
    run_.params.push_back({std::string(name), value, false, false});
}

float Animator::GetFloat(std::string_view name) const {
    const Param* p = FindParam(name);
    return p ? p->value : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Step
// ---------------------------------------------------------------------------------------------

std::string Animator::currentStateName() const {
    if (!controller || run_.state < 0 || run_.state >= static_cast<int>(controller->states.size())) return {};
    return controller->states[run_.state].name;
}

const AnimationClip* Animator::CurrentClip() const {
    if (!controller || run_.state < 0) return nullptr;
    const auto& comp = controller->compiled();
    if (run_.state >= static_cast<int>(comp.states.size())) return nullptr;
    int c = comp.states[run_.state].clip;
    return c < 0 ? nullptr : &controller->clips[c];
}

float Animator::normalizedTime() const {
    CatchUp();
    const AnimationClip* clip = CurrentClip();
    if (!clip || clip->length <= 0.0f) return run_.state < 0 ? 0.0f : 1.0f;
    return run_.time / clip->length;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    if (!controller) return false;
    Wake();
    if (run_.bound != controller.get()) Rebind();
    int s = controller->FindState(state);
    if (s < 0 || s >= static_cast<int>(controller->compiled().states.size())) return false;
    Enter(s, normalizedTime);
    return true;
}

void Animator::Enter(int state, float normalizedTime) {
    run_.settled = false;
    run_.state = state;
    ++run_.serial;
    const AnimationClip* clip = CurrentClip();
    float length = clip ? std::max(clip->length, 0.0f) : 0.0f;
    // Negative starts are raised to 0. Play at 0.5 on a 2 second clip starts at 1 second, and
    // fresh is then false, so events at time 0 are not called.
    run_.time = std::max(normalizedTime, 0.0f) * length;
    run_.fresh = run_.time <= 0.0f;
    run_.targets.clear();
    if (!clip) return;
    // Child paths are looked up once per entry. A path that finds nothing still takes a slot,
    // because targets and tracks are matched by index. A child added or renamed later is not
    // noticed until the state is entered again.
    Transform* self = transform();
    for (const AnimationTrack& t : clip->tracks)
        run_.targets.push_back(t.path.empty() ? self : (self ? self->Find(t.path) : nullptr));
}

bool Animator::Holds(const AnimatorController::CompiledTransition& t) const {
    for (const auto& c : t.conditions) {
        const Param& p = run_.params[c.parameter];
        switch (c.mode) {
            case AnimatorConditionMode::Trigger:
                if (!p.set) return false;
                break;
            case AnimatorConditionMode::Greater:
                if (!(p.value > c.threshold)) return false;
                break;
            case AnimatorConditionMode::Less:
                if (!(p.value < c.threshold)) return false;
                break;
        }
    }
    // The small slack lets a time that float rounding left just under the exit time, such as
    // 0.9999995 for 1, count as reached.
    return !t.waitsForExit || normalizedTime() >= t.exitTime - 1e-6f;
}

bool Animator::StillRunning() const {
    // `this` outlives a DestroyImmediate until the end of the frame, but its Refs read null.
    return Ref<Animator>(const_cast<Animator*>(this)) && isActiveAndEnabled();
}

void Animator::Step(float dt) {
    Wake();  // a step called from outside the pass: it adds to what was slept through
    if (!controller || dt <= 0.0f) return;
    if (run_.settled && run_.bound == controller.get()) {
        StepSettled(dt);
        return;
    }
    if (run_.bound != controller.get()) Rebind();
    const auto& comp = controller->compiled();
    if (comp.states.empty() || comp.defaultState < 0) return;
    if (run_.state < 0) Enter(comp.defaultState, 0.0f);

    // 1. The first transition that holds.
    for (const auto& t : comp.states[run_.state].transitions) {
        if (t.fromAnyState && t.to == run_.state && !t.hasTrigger) continue;
        if (!Holds(t)) continue;
        for (const auto& c : t.conditions)
            if (c.mode == AnimatorConditionMode::Trigger) run_.params[c.parameter].set = false;
        Enter(t.to, 0.0f);
        break;
    }

    // 2. Clip time, and the events it passes.
    const auto& state = comp.states[run_.state];
    const AnimationClip* clip = CurrentClip();
    if (clip && state.timeParameter >= 0) {
        run_.time = Mathf::Clamp01(run_.params[state.timeParameter].value) * clip->length;
        run_.fresh = false;
    } else {
        float from = run_.time;
        run_.time += dt * std::max(controller->states[run_.state].speed, 0.0f);
        if (clip && !clip->events.empty() && !FireEvents(from, run_.time)) return;
        run_.fresh = false;
    }

    // 3. The pose.
    const uint64_t serial = run_.serial;
    ApplyPose();
    if (run_.serial == serial && StillRunning()) Settle(state, clip);
}

void Animator::Settle(const AnimatorController::CompiledState& state, const AnimationClip* clip) {
    if (clip && (clip->loop || !clip->events.empty() || state.timeParameter >= 0 || !(run_.time >= clip->length) ||
                 clip->length < 0.0f))
        return;
    // Every way out waits for a trigger that is not set: nothing changes until one is.
    for (const auto& t : state.transitions) {
        if (t.fromAnyState && t.to == run_.state && !t.hasTrigger) continue;
        bool waits = false;
        for (const auto& c : t.conditions)
            if (c.mode == AnimatorConditionMode::Trigger && !run_.params[c.parameter].set) waits = true;
        if (!waits) return;
    }
    run_.held.clear();
    if (clip) {
        // The pose at the clip's end, as ApplyPose samples it.
        const float t = std::min(run_.time, std::max(clip->length, 0.0f));
        for (size_t i = 0; i < clip->tracks.size() && i < run_.targets.size(); ++i) {
            const AnimationTrack& track = clip->tracks[i];
            if (track.property == AnimatedProperty::Active) return;
            const Vector3 v = track.Sample(t);
            run_.held.push_back({i, track.property, v,
                                 track.property == AnimatedProperty::Rotation ? Quaternion::Euler(v) : Quaternion()});
        }
    }
    run_.settledSpeed = std::max(controller->states[run_.state].speed, 0.0f);
    run_.settled = true;
    if (run_.held.empty())
        if (auto* s = AnimatorSystem::Find()) s->Sleep(this);
}

namespace {
// Differing bits for equal values, such as 0 and -0, cost one extra write but never miss a change.
template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
}  // namespace

void Animator::StepSettled(float dt) {
    // Time keeps counting so that stateTime and normalizedTime go on rising as they would in a
    // full step.
    run_.time += dt * run_.settledSpeed;
    // Holding the last pose: written again only where something else has changed it since.
    for (const Run::HeldValue& h : run_.held) {
        Transform* target = run_.targets[h.track].get();
        if (!target) continue;
        switch (h.property) {
            case AnimatedProperty::Position:
                if (!SameBits(target->localPosition(), h.value)) target->setLocalPosition(h.value);
                break;
            case AnimatedProperty::Rotation:
                // Compared as a quaternion, but written as Euler angles through the same setter
                // ApplyPose uses.
                if (!SameBits(target->localRotation(), h.rotation)) target->setLocalEulerAngles(h.value);
                break;
            case AnimatedProperty::Scale:
                if (!SameBits(target->localScale(), h.value)) target->setLocalScale(h.value);
                break;
            case AnimatedProperty::Active: break;
        }
    }
}

bool Animator::FireEvents(float from, float to) {
    // The caller must have made sure there is a current clip.
    const AnimationClip& clip = *CurrentClip();
    const uint64_t serial = run_.serial;
    Ref<Animator> self(this);
    // Calls the events in the clip-time window (a, b], with the clip's start included when fresh.
    // The window is read a hair late, so frame deltas summed in floats that fall just short of an
    // event's time do not hold it back a whole frame; windows still tile, so none fires twice.
    constexpr float kHair = 1e-5f;
    auto fire = [&](float a, float b) {
        for (const AnimationEvent& e : clip.events) {
            // With an event at 0.5 and time summed to 0.499995, the window's end reads 0.500005
            // and the event is called now; the next window starts at 0.500005 and leaves it out.
            // Events in one window run in list order, not sorted by time.
            if (!(e.time > a + kHair && e.time <= b + kHair)) continue;
            e.call.InvokeOn(gameObject());
            if (!self || !isActiveAndEnabled() || run_.serial != serial) return false;
        }
        return true;
    };
    const float before = run_.fresh ? -std::numeric_limits<float>::infinity() : from;
    const float length = clip.length;
    // Both ends stop at the clip's length. For length 1, a step from 0.9 to 1.2 covers 0.9 to 1,
    // and every later window is 1 to 1, which is empty.
    if (!clip.loop || length <= 0.0f) return fire(std::min(before, length), std::min(to, length));

    // A looping clip: each pass through it, in order (a long step may cover several).
    int first = static_cast<int>(std::floor(std::max(from, 0.0f) / length));
    int last = static_cast<int>(std::floor(to / length));
    // Bounds the work of one step to 101 passes when the clip is tiny or the step huge.
    last = std::min(last, first + 100);
    for (int k = first; k <= last; ++k) {
        const float base = static_cast<float>(k) * length;
        // A later pass starts afresh: its events at time 0 fire as it begins.
        const float a = (k == first) ? before - base : -std::numeric_limits<float>::infinity();
        if (!fire(a, std::min(to - base, length))) return false;
    }
    return true;
}

void Animator::ApplyPose() {
    const AnimationClip* clip = CurrentClip();
    if (!clip || clip->tracks.empty()) return;
    float t = run_.time;
    // Only the sampling time wraps; run_.time keeps growing, as FireEvents needs it to number the
    // passes.
    if (clip->loop && clip->length > 0.0f) t = std::fmod(t, clip->length);
    else t = std::min(t, std::max(clip->length, 0.0f));
    // Both sizes are checked on each turn because SetActive below can lead to a state entry that
    // rebuilds targets.
    for (size_t i = 0; i < clip->tracks.size() && i < run_.targets.size(); ++i) {
        Transform* target = run_.targets[i].get();
        if (!target) continue;
        const AnimationTrack& track = clip->tracks[i];
        Vector3 v = track.Sample(t);
        switch (track.property) {
            case AnimatedProperty::Position: target->setLocalPosition(v); break;
            case AnimatedProperty::Rotation: target->setLocalEulerAngles(v); break;
            case AnimatedProperty::Scale: target->setLocalScale(v); break;
            case AnimatedProperty::Active: {
                bool on = v.x > 0.5f;
                // SetActive is called only on a real change, not on every frame the key is held.
                if (target->gameObject()->activeSelf() != on) {
                    target->gameObject()->SetActive(on);
                    if (!StillRunning()) return;  // it switched off the animator's own object
                }
                break;
            }
        }
    }
}
