// HapticPacing: how often a phone's vibration motor may be asked to pulse. A phone turns every
// request into a real motor pulse, and a level asks for a light tap on every cut, catch and
// placed log (up to twenty a second at its busiest): felt in the hand, that is one steady buzz.
// The pacer lets a light pulse through only when the last one felt is far enough back, and
// always lets a strong one through (they are rare and mean something), as well as any stop.
// What the game asked for is traced above this (Haptics); this only decides what is felt.
#pragma once

#include <cstdint>

class HapticPacing {
public:
    // At most this many light pulses a second reach the motor.
    static constexpr double kLightGapMs = 250;
    // From this motor strength (0..1) up a pulse is strong: felt whatever came just before.
    static constexpr float kStrong = 0.6f;

    // True when a pulse of `strength` (the stronger motor, 0..1) lasting `ms` asked at `nowMs`
    // should be felt. A zero strength (a stop) always passes and does not count as a pulse.
    bool Allow(double nowMs, float strength, uint32_t ms) {
        if (strength <= 0 || ms == 0) return true;
        if (strength < kStrong && felt_ && nowMs - lastMs_ < kLightGapMs) return false;
        felt_ = true;
        lastMs_ = nowMs;
        return true;
    }

private:
    bool felt_ = false;
    double lastMs_ = 0;
};
