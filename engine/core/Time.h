// The engine's clock. Game code reads it; only the engine's frame (Engine.cpp) advances it.
//
// Scaled time is what waits, movements and physics use; the time scale is global and survives
// scene loads. Inside a fixed step deltaTime() is the fixed step.
#pragma once

#include <cstdint>

class Time {
public:
    static float deltaTime();           // scaled frame delta (the fixed step inside a fixed step)
    static float unscaledDeltaTime();   // real frame delta, clamped to maximumDeltaTime
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float timeScale();
    static void setTimeScale(float scale);  // negative values are treated as 0
    static float maximumDeltaTime();
    static double time();               // scaled seconds since start, at the start of this frame
    static double unscaledTime();
    static int64_t frameCount();
    static int targetFrameRate();       // -1: as fast as the display allows
    static void setTargetFrameRate(int fps);
    static bool inFixedStep();

private:
    friend class Engine;
    static void BeginFrame(double realDelta);
    static void SetInFixedStep(bool inside);
    static void Reset();
};
