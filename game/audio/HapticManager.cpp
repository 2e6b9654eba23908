#include "game/audio/HapticManager.h"

#include "engine/core/Engine.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"

namespace {
constexpr const char* kHapticStatusKey = "HAPTIC_STATUS";
}  // namespace

void HapticManager::Awake() {
    if (!ClaimSharedInstance()) return;
    DontDestroyOnLoad(gameObject());
}

void HapticManager::Start() {
    if (!IsSharedInstance()) return;  // a copy that gave way to the live manager
    // The library stays enabled whatever the player chooses; the switch only gates our requests.
    Haptics::SetEnabled(true);
    isHapticOn = Preferences::GetInt(kHapticStatusKey, 1) == 1;
}

void HapticManager::SwitchHapticStatus() {
    isHapticOn = !isHapticOn;
    Preferences::SetInt(kHapticStatusKey, isHapticOn ? 1 : 0);
}

void HapticManager::PlayWeakHaptic() {
    if (isHapticOn) Haptics::PlayImpact(HapticImpact::Light);
}

void HapticManager::PlayMidHaptic() {
    if (isHapticOn) Haptics::PlayImpact(HapticImpact::Medium);
}

void HapticManager::PlayHeavyHaptic() {
    if (isHapticOn) Haptics::PlayImpact(HapticImpact::Heavy);
}

void HapticManager::PlayNativeHaptic() {
    if (isHapticOn) Haptics::Vibrate();
}

void HapticManager::SwitchContinousVacuumHaptic(bool state) {
    if (!isHapticOn) return;
    if (state) {
        if (isContinousHapticOn) return;
        // A faint, soft hum meant to run for as long as the effect does.
        ContinuousHapticDesc hum;
        hum.intensity = 0.1f;
        hum.sharpness = 0.1f;
        hum.duration = 1000.0f;
        hum.fullIntensity = true;
        Haptics::StartContinuous(hum);
        isContinousHapticOn = true;
    } else {
        Haptics::StopContinuous();
        isContinousHapticOn = false;
    }
}
