// The engine's shared random generator. One sequence for the whole game, so a run with a fixed
// seed (--seed) plays identically every time.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

class Random {
public:
    static void InitState(uint64_t seed);
    // An integer in [low, high); the empty range gives low (so [0, 0) gives 0).
    static int Range(int low, int high);
    // A float in [low, high], both ends included.
    static float Range(float low, float high);
    // A float in [0, 1], both ends included.
    static float value();
    static Vector3 insideUnitSphere();
    // Raw 32 bits, for engine systems that need their own stream seeded from the shared one.
    static uint32_t NextBits();
    // How many times the generator has been drawn from since the program started.
    static uint64_t draws();
};
