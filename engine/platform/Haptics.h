// Haptics: the device's vibration, as a phone's haptics library offers it: a global enable, three
// impact presets, a continuous haptic with intensity and sharpness, and the plain vibration.
//
// On a desktop the "device" is a connected game controller: once a window run turns on
// UseGameControllers(true), each request rumbles the first game controller SDL knows (no
// controller: nothing is felt). Headless runs and tests feel nothing.
//
// Every request goes to the trace as a `haptic` event {kind: light|medium|heavy|native|
// continuous_start|continuous_stop}; a continuous start adds intensity, sharpness and duration,
// and a request made while haptics are globally disabled adds "muted": true (nothing is felt).
//
// Main thread only; nothing here runs on a thread of its own.
#pragma once

enum class HapticImpact { Light, Medium, Heavy };

// A continuous haptic: one steady vibration until stopped or its duration runs out.
struct ContinuousHapticDesc {
    float intensity = 1.0f;   // 0..1: strength (the controller's low-frequency motor)
    float sharpness = 1.0f;   // 0..1: crispness (the controller's high-frequency motor)
    float duration = 1.0f;    // s, real time
    bool fullIntensity = true;  // false: the strength is scaled down to the device's comfortable range
};

class Haptics {
public:
    // The library's global switch (off until enabled; requests while off are traced, not felt).
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // A short impact preset. Devices without haptics feel nothing (there is no fallback to the
    // plain vibration).
    static void PlayImpact(HapticImpact preset);
    // The platform's plain vibration (about 0.4 s at full strength).
    static void Vibrate();

    // Starts a continuous haptic, replacing one that is running.
    static void StartContinuous(const ContinuousHapticDesc& desc);
    static void StopContinuous();
    // A continuous haptic was started and has been neither stopped nor run out (real time).
    static bool IsContinuousPlaying();

    // Desktop window runs: rumble a game controller for each request.
    static void UseGameControllers(bool use);

    // Back to the start-up state: disabled, nothing running, no controller (every engine reset).
    static void Reset();
};

// Registers the haptics system with the engine (idempotent; start-up installs it).
void InstallHapticsSystem();
