// Component: the base of everything attached to a scene object, engine parts and game code alike.
//
// The engine calls, in the frame order of Engine::Frame:
//   Awake        when the object is created (or first activated, if it is created inactive)
//   OnEnable     after Awake, and whenever the component becomes live again
//   Start        once, before the component's first frame tick (execution order, then creation)
//   FixedUpdate  every fixed step;   Update every frame;   LateUpdate after every Update
//   OnTriggerEnter / OnTriggerExit   after the physics step, on both objects of the contact
//   OnDisable    when it stops being live;   OnDestroy when it is removed at the end of the frame
//
// Derive through ComponentBase<Self> (or ComponentBase<Self, EngineBase>): it gives the copy used by
// template copying and lets the engine skip the callbacks a class does not override.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class GameObject;
class Transform;
class Collider;

enum ComponentCallback : unsigned {
    kCallsUpdate = 1u << 0,
    kCallsFixedUpdate = 1u << 1,
    kCallsLateUpdate = 1u << 2,
};

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // Components that can be switched off (bodies, colliders, renderers, behaviours) honour this.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }
    // For a component whose Update, FixedUpdate and LateUpdate have nothing left to do, ever (a log
    // frozen in a stack): the engine stops calling them from now on. Its other callbacks, routines
    // and deferred calls go on as before.
    void StopTicking();
    bool ticking() const { return !ticksStopped_; }

    template <class T> T* GetComponent() const;

    // --- Lifecycle, overridden by subclasses -------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}

    // --- Timed routines ------------------------------------------------------------------------
    // Files the routine under `name` and runs its first step now. Always a new instance.
    void StartCoroutine(std::string name, Routine routine);
    // Stops every running instance of that name on this component.
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();
    int RunningCoroutines(std::string_view name) const;

    // --- Deferred calls ------------------------------------------------------------------------
    // Calls `call` once after `delay` scaled seconds (at the earliest in the next frame).
    void Invoke(std::string name, float delay, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // --- For the engine and template copying ---------------------------------------------------
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual unsigned callbackMask() const = 0;
    virtual int executionOrder() const = 0;

protected:
    Component() = default;
    Component(const Component& other);  // copies the settings, not the engine's bookkeeping

private:
    friend class GameObject;
    friend class Engine;
    friend struct RoutineScheduler;
    friend struct DeferredCalls;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered, OnDisable pending
    bool removed_ = false;        // taken off its object; memory freed at the end of the frame
    bool ticksStopped_ = false;   // off the tick lists for good (StopTicking)
    int routineCount_ = 0;
    int invokeCount_ = 0;
    uint64_t creationSeq_ = 0;
};

// Give a class an execution order for Start (and Awake in a scene load) by declaring
//   static constexpr int kExecutionOrder = -100;   // lower runs first; default 0
template <class Self, class Base = Component>
class ComponentBase : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    unsigned callbackMask() const override {
        unsigned mask = 0;
        if constexpr (!std::is_same_v<decltype(&Self::Update), void (Component::*)()>) mask |= kCallsUpdate;
        if constexpr (!std::is_same_v<decltype(&Self::FixedUpdate), void (Component::*)()>) mask |= kCallsFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&Self::LateUpdate), void (Component::*)()>) mask |= kCallsLateUpdate;
        return mask;
    }
    int executionOrder() const override {
        if constexpr (requires { Self::kExecutionOrder; }) return Self::kExecutionOrder;
        else return 0;
    }
};
