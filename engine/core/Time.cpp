/*
 * Holds the timing state in one Clock, which BeginFrame moves on by one frame. Both running times
 * then stand still until the next BeginFrame, while deltaTime switches to the fixed step for as
 * long as the in-fixed flag is set. A new time scale shows in the frame delta from the next
 * BeginFrame on.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace {
struct Clock {
    float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, scale = 1, maxDelta = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0;
    int64_t frame = 0;
    int targetFps = -1;
    bool inFixed = false;
};
Clock& C() {
    static Clock c;
    return c;
}
}  // namespace

float Time::deltaTime() { return C().inFixed ? C().fixedDelta : C().delta; }
float Time::unscaledDeltaTime() { return C().unscaledDelta; }
float Time::fixedDeltaTime() { return C().fixedDelta; }
void Time::setFixedDeltaTime(float s) { C().fixedDelta = std::max(s, 1e-4f); }
float Time::timeScale() { return C().scale; }
void Time::setTimeScale(float s) { C().scale = std::max(s, 0.0f); }
float Time::maximumDeltaTime() { return C().maxDelta; }
double Time::time() { return C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
int64_t Time::frameCount() { return C().frame; }
int Time::targetFrameRate() { return C().targetFps; }
void Time::setTargetFrameRate(int fps) { C().targetFps = fps; }
bool Time::inFixedStep() { return C().inFixed; }

void Time::BeginFrame(double realDelta) {
    Clock& c = C();
    // A 0.5 s stall counts as 1/3 s, and at time scale 0.5 moves scaled time by 1/6 s. A negative
    // delta counts as 0, so time cannot run backwards.
    c.unscaledDelta = static_cast<float>(std::min<double>(std::max(realDelta, 0.0), c.maxDelta));
    c.delta = c.unscaledDelta * c.scale;
    c.time += c.delta;
    c.unscaledTime += c.unscaledDelta;
    ++c.frame;
}

void Time::SetInFixedStep(bool inside) { C().inFixed = inside; }

void Time::Reset() {
    // The frame rate target alone outlives a reset.
    int fps = C().targetFps;
    C() = Clock{};
    C().targetFps = fps;
}
