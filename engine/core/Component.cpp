/*
 * Decides whether a component is live and passes its requests to the engine, the routine scheduler
 * and the deferred calls, naming itself as the owner. For stopping and cancelling, a null name
 * stands for all of the owner's entries.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scheduler.h"

// Everything not listed takes its default, so a copy has no object yet, has not been woken, and
// ticks even if the original had stopped.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && gameObject_ && gameObject_->activeInHierarchy() && !IsDestroying();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // The flag changes before the engine is told, so isActiveAndEnabled already gives the new
    // answer during that call.
    enabled_ = on;
    Engine::Get().ComponentEnabledChanged(this);
}

void Component::StopTicking() {
    if (ticksStopped_) return;
    ticksStopped_ = true;
    Engine::Get().TicksStopped();
}

void Component::StartCoroutine(std::string name, Routine routine) {
    // An inactive or dying owner cannot run routines; the routine is dropped unstarted.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || IsDestroying() || removed_) return;
    RoutineScheduler::Get().Start(this, std::move(name), std::move(routine));
}

void Component::StopCoroutine(std::string_view name) { RoutineScheduler::Get().Stop(this, &name); }
void Component::StopAllCoroutines() { RoutineScheduler::Get().Stop(this, nullptr); }
int Component::RunningCoroutines(std::string_view name) const { return RoutineScheduler::Get().Count(this, name); }

void Component::Invoke(std::string name, float delay, std::function<void()> call) {
    // Unlike StartCoroutine, this accepts a call while the object is inactive.
    if (IsDestroying() || removed_) return;
    DeferredCalls::Get().Add(this, std::move(name), delay, std::move(call));
}
void Component::CancelInvoke(std::string_view name) { DeferredCalls::Get().Cancel(this, &name); }
void Component::CancelInvoke() { DeferredCalls::Get().Cancel(this, nullptr); }
bool Component::IsInvoking(std::string_view name) const { return DeferredCalls::Get().Has(this, name); }
