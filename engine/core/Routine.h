// Timed routines as C++20 coroutines, owned by a component.
//
//   Routine Blink() {
//       for (;;) {
//           light->SetActive(!light->activeSelf());
//           co_await WaitForSeconds(0.5f);   // scaled seconds
//       }
//   }
//   StartCoroutine("Blink", Blink());        // the first step runs here, inside the call
//
// A returned Routine starts suspended; StartCoroutine files it under its owner and resumes it once.
// Waits: WaitForSeconds (scaled time, so nothing passes at time scale 0), NextFrame, EndOfFrame
// (after drawing; runs at time scale 0 too) and WaitUntil. Stopping destroys the coroutine frame.
// A routine written as a lambda must take what it uses as parameters: its captures live in the
// lambda object, which is gone once the StartCoroutine call returns.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

struct RoutineEntry;

class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // the game raises nothing of its own
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

enum class RoutineWait : uint8_t { None, NextFrame, Seconds, EndOfFrame, Until };

// Awaitables. Each records what its routine waits for; the engine resumes it in the frame phase
// that wait belongs to.
struct RoutineAwait {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct WaitForSeconds : RoutineAwait {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct NextFrame : RoutineAwait {
    void await_suspend(Routine::Handle h) const;
};
struct EndOfFrame : RoutineAwait {
    void await_suspend(Routine::Handle h) const;
};
struct WaitUntil : RoutineAwait {
    std::function<bool()> condition;  // checked once a frame, with the NextFrame waits
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    void await_suspend(Routine::Handle h) const;
};
