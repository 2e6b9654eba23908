/*
 * Keeps suspended coroutines and delayed calls in two lists and runs those that have come due. A
 * co_await writes its wait into the routine's entry, found through the promise; a later pass reads
 * the entry and resumes the routine for one more step. Ended work stays in its list until Compact
 * erases it, so the passes can walk by index. Counters on the owner let lookups for an idle
 * component return at once.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {
// Scaled time is summed from float deltas; a hair of slack keeps a 0.5 s wait from slipping a frame.
constexpr double kTimeSlack = 1e-5;

RoutineEntry& EntryOf(Routine::Handle h) {
    assert(h.promise().entry && "a routine waits only when started with StartCoroutine");
    return *h.promise().entry;
}
void Suspend(Routine::Handle h, RoutineWait wait) {
    RoutineEntry& e = EntryOf(h);
    e.wait = wait;
    // Both stamps are taken; RunFrameWaits compares the frame, RunEndOfFrame the pass number.
    e.issuedFrame = Time::frameCount();
    e.issuedEndPass = RoutineScheduler::Get().endPass;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    Suspend(h, RoutineWait::Seconds);
    EntryOf(h).wakeTime = Time::time() + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const { Suspend(h, RoutineWait::NextFrame); }
void EndOfFrame::await_suspend(Routine::Handle h) const { Suspend(h, RoutineWait::EndOfFrame); }
void WaitUntil::await_suspend(Routine::Handle h) const {
    Suspend(h, RoutineWait::Until);
    EntryOf(h).until = condition;
}

RoutineScheduler& RoutineScheduler::Get() { return Engine::Get().routines(); }

void RoutineScheduler::Start(Component* owner, std::string name, Routine routine) {
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry& e = *entry;
    e.owner = owner;
    e.name = std::move(name);
    e.handle = routine.Release();
    if (!e.handle) return;
    // Set before the first step, whose co_await looks the entry up here. The entry is on the heap,
    // so this pointer holds while entries_ grows.
    e.handle.promise().entry = &e;
    ++owner->routineCount_;
    entries_.push_back(std::move(entry));
    Resume(e);  // the first step runs inside the start call
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    e.wait = RoutineWait::None;
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.finished || e.handle.done()) Finish(e);
}

void RoutineScheduler::Finish(RoutineEntry& e) {
    if (e.running) {  // stopped from inside its own step: end it once the step returns
        e.finished = true;
        return;
    }
    // An empty handle means the entry has already ended, so the owner's count drops only once.
    if (!e.handle) return;
    e.handle.destroy();
    e.handle = {};
    e.finished = true;
    --e.owner->routineCount_;
}

void RoutineScheduler::Stop(Component* owner, const std::string_view* name) {
    if (owner->routineCount_ == 0) return;
    for (auto& e : entries_)
        if (e->owner == owner && e->handle && (!name || e->name == *name)) Finish(*e);
}

int RoutineScheduler::Count(const Component* owner, std::string_view name) const {
    if (owner->routineCount_ == 0) return 0;
    int n = 0;
    for (auto& e : entries_)
        if (e->owner == owner && e->handle && !e->finished && e->name == name) ++n;
    return n;
}

void RoutineScheduler::RunFrameWaits() {
    const int64_t frame = Time::frameCount();
    const double now = Time::time();
    // Routines started during this loop are appended and wait for a later frame.
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        // A wait filed in frame 10 ends in frame 11 at the earliest, even WaitForSeconds(0).
        if (!e.handle || e.finished || e.issuedFrame >= frame || e.owner->IsDestroying()) continue;
        bool due = false;
        switch (e.wait) {
            case RoutineWait::NextFrame: due = true; break;
            // For a wake time of 10.5, a summed clock of 10.499995 is already enough.
            case RoutineWait::Seconds: due = now + kTimeSlack >= e.wakeTime; break;
            case RoutineWait::Until: due = e.until && e.until(); break;
            default: break;
        }
        if (due) Resume(e);
    }
}

void RoutineScheduler::RunEndOfFrame() {
    // Raised before the loop so that a routine waiting again does not run twice. As the pass goes
    // from 4 to 5, waits stamped 4 run now, while one filed during the pass is stamped 5 and runs
    // in pass 6. Waits filed earlier in the same frame still run in it, which a frame stamp would
    // prevent.
    const uint64_t pass = ++endPass;
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        if (!e.handle || e.finished || e.wait != RoutineWait::EndOfFrame || e.issuedEndPass >= pass ||
            e.owner->IsDestroying())
            continue;
        Resume(e);
    }
}

// Reads the owner of each routine that still has a handle, so it must run before destroyed owners
// are freed, and outside the two passes, whose indices and references the erase would break.
void RoutineScheduler::Compact() {
    for (auto& e : entries_)
        if (e->handle && e->owner->IsDestroying()) Finish(*e);
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return !e->handle; });
}

// Destroys the coroutine frames without updating the owners' counts.
void RoutineScheduler::Clear() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
    entries_.clear();
}

DeferredCalls& DeferredCalls::Get() { return Engine::Get().deferredCalls(); }

void DeferredCalls::Add(Component* owner, std::string name, float delay, std::function<void()> fn) {
    ++owner->invokeCount_;
    // A negative delay counts as 0, and the frame stamp still holds the call back until a later
    // frame.
    calls_.push_back(Call{owner, std::move(name), Time::time() + std::max(delay, 0.0f), Time::frameCount(), std::move(fn)});
}

void DeferredCalls::Cancel(Component* owner, const std::string_view* name) {
    if (owner->invokeCount_ == 0) return;
    for (auto& c : calls_)
        if (!c.done && c.owner == owner && (!name || c.name == *name)) {
            c.done = true;
            --owner->invokeCount_;
        }
}

bool DeferredCalls::Has(const Component* owner, std::string_view name) const {
    if (owner->invokeCount_ == 0) return false;
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.done && c.owner == owner && c.name == name; });
}

void DeferredCalls::RunDue() {
    const int64_t frame = Time::frameCount();
    const double now = Time::time();
    for (size_t i = 0, n = calls_.size(); i < n; ++i) {
        Call& c = calls_[i];
        if (c.done || c.issuedFrame >= frame || now + kTimeSlack < c.due) continue;
        // Marked and uncounted before it runs, so a Cancel from inside the call cannot lower the
        // count twice, and a call that files itself again counts as new.
        c.done = true;
        --c.owner->invokeCount_;
        if (c.owner->IsDestroying()) continue;
        auto fn = std::move(c.fn);  // calls_ may grow while it runs
        fn();
    }
}

void DeferredCalls::Compact() {
    for (auto& c : calls_)
        if (!c.done && c.owner->IsDestroying()) {
            c.done = true;
            --c.owner->invokeCount_;
        }
    std::erase_if(calls_, [](const Call& c) { return c.done; });
}
