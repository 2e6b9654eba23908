#include "game/audio/HapticManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"

Ref<HapticManager> HapticManager::sharedInstance;

namespace {
void Played(const char* kind) { Trace::Emit("haptic", {{"kind", kind}}); }
}  // namespace

void HapticManager::Awake() {
    if (sharedInstance && sharedInstance.get() != this) {
        Destroy(gameObject());
        return;
    }
    sharedInstance = this;
    DontDestroyOnLoad(gameObject());
}

void HapticManager::SwitchHapticStatus() { isHapticOn = !isHapticOn; }

void HapticManager::PlayWeakHaptic() {
    if (isHapticOn) Played("light");
}
void HapticManager::PlayMidHaptic() {
    if (isHapticOn) Played("medium");
}
void HapticManager::PlayHeavyHaptic() {
    if (isHapticOn) Played("heavy");
}
void HapticManager::PlayNativeHaptic() {
    if (isHapticOn) Played("native");
}

void HapticManager::SwitchContinousVacuumHaptic(bool state) {
    if (!isHapticOn) return;
    if (state) {
        if (isContinousHapticOn) return;
        isContinousHapticOn = true;
        Played("continuous_start");
    } else {
        isContinousHapticOn = false;
        Played("continuous_stop");
    }
}
