/*
 * Turns haptic requests into trace events and, while haptics are enabled, into rumble on one SDL
 * game controller. Each request passes through Request, which records it and tells the caller
 * whether to go on; Feel then picks the controller and drives its two motors. All state lives in
 * the HapticsSystem held by the engine, so an engine reset also clears it. No controller is looked
 * for until UseGameControllers(true) has succeeded.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace {
// How each request feels on a controller: motor strengths 0..1 and how long, in milliseconds.
struct Rumble {
    // In the order SDL takes them: the low-frequency motor, then the high-frequency one.
    float low, high;
    uint32_t ms;
};
constexpr Rumble kLight{0.20f, 0.45f, 35};
constexpr Rumble kMedium{0.45f, 0.60f, 55};
constexpr Rumble kHeavy{0.90f, 0.80f, 80};
constexpr Rumble kVibrate{0.80f, 0.80f, 400};
// Without full intensity a continuous haptic stays in the gentle half of the motor's range.
constexpr float kReducedIntensity = 0.5f;

struct State {
    bool enabled = false;
    bool continuous = false;
    double continuousEnds = 0;  // unscaled seconds
    bool useControllers = false;
    // True only when UseGameControllers started SDL's controller subsystem itself; otherwise it is
    // left running for whoever did.
    bool ownsSubsystem = false;
    SDL_GameController* controller = nullptr;
};
// The haptics system owns the switch, the continuous haptic and the controller; an engine reset
// puts them back to the start-up state.
class HapticsSystem : public EngineSystem {
public:
    SystemSlot slot() const override { return SystemSlot::Haptics; }
    void OnEngineReset() override { Haptics::Reset(); }
    State state;
};

// The cast relies on the Haptics slot holding a HapticsSystem, as slot() above declares.
State& S() { return static_cast<HapticsSystem&>(Engine::Get().Installed(SystemSlot::Haptics)).state; }

SDL_GameController* Controller() {
    State& s = S();
    if (!s.useControllers) return nullptr;
    // An unplugged controller is closed first, so the scan below can pick up another one or the
    // same one plugged in again.
    if (s.controller && !SDL_GameControllerGetAttached(s.controller)) {
        SDL_GameControllerClose(s.controller);
        s.controller = nullptr;
    }
    // The first controller that opens is kept. If none does, the result is null and the next
    // request scans again.
    if (!s.controller)
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i) && (s.controller = SDL_GameControllerOpen(i))) break;
    return s.controller;
}

// Clamped first because converting an out-of-range float to uint16_t is undefined. 0.45 gives
// 29490 and 1 gives 65535.
uint16_t Motor(float strength) { return static_cast<uint16_t>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF); }

void Feel(const Rumble& r) {
    if (SDL_GameController* c = Controller()) SDL_GameControllerRumble(c, Motor(r.low), Motor(r.high), r.ms);
}

// Traces the request; true when it should be felt.
bool Request(const char* kind, nlohmann::json extra = nlohmann::json::object()) {
    extra["kind"] = kind;
    if (!S().enabled) extra["muted"] = true;
    Trace::Emit(EngineEvents::kHaptic, std::move(extra));
    return S().enabled;
}
}  // namespace

void Haptics::SetEnabled(bool enabled) { S().enabled = enabled; }
bool Haptics::IsEnabled() { return S().enabled; }

void Haptics::PlayImpact(HapticImpact preset) {
    static constexpr const char* kNames[] = {"light", "medium", "heavy"};
    static constexpr Rumble kFeel[] = {kLight, kMedium, kHeavy};
    // Both tables are indexed by the enum's value, so they must keep the order Light, Medium,
    // Heavy.
    const int i = static_cast<int>(preset);
    if (Request(kNames[i])) Feel(kFeel[i]);
}

void Haptics::Vibrate() {
    if (Request("native")) Feel(kVibrate);
}

void Haptics::StartContinuous(const ContinuousHapticDesc& d) {
    // A negative duration counts as zero, in the trace as well as in the rumble.
    const float duration = std::max(d.duration, 0.0f);
    if (!Request("continuous_start", {{"intensity", d.intensity}, {"sharpness", d.sharpness}, {"duration", duration}}))
        return;
    State& s = S();
    s.continuous = true;
    s.continuousEnds = Time::unscaledTime() + duration;
    const float scale = d.fullIntensity ? 1.0f : kReducedIntensity;
    // Capped before the cast, as a longer time would not fit in 32 bits; 1.5 s becomes 1500.
    const double ms = std::min<double>(duration * 1000.0, UINT32_MAX);
    Feel({d.intensity * scale, d.sharpness * scale, static_cast<uint32_t>(ms)});
}

void Haptics::StopContinuous() {
    if (!Request("continuous_stop")) return;
    S().continuous = false;
    // Zero strength cancels the rumble SDL is still playing.
    if (SDL_GameController* c = Controller()) SDL_GameControllerRumble(c, 0, 0, 0);
}

// Nothing clears the flag when the time runs out; the comparison with the end time does that job.
bool Haptics::IsContinuousPlaying() { return S().continuous && Time::unscaledTime() < S().continuousEnds; }

void Haptics::UseGameControllers(bool use) {
    State& s = S();
    if (use == s.useControllers) return;
    // On failure the switch stays off, so a later call tries again.
    if (use && !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) < 0) {
            Debug::LogDeviceWarning(std::string("haptics: no game controller support (") + SDL_GetError() + ")");
            return;
        }
        s.ownsSubsystem = true;
    }
    s.useControllers = use;
    if (!use) {
        // The controller is closed before its subsystem is shut down.
        if (s.controller) SDL_GameControllerClose(s.controller);
        s.controller = nullptr;
        if (s.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        s.ownsSubsystem = false;
    }
}

void Haptics::Reset() {
    // Must come before the state is overwritten, or the open controller and the note of who
    // started the subsystem would be lost.
    UseGameControllers(false);
    S() = State{};
}

void InstallHapticsSystem() { Engine::Get().Install<HapticsSystem>(); }
