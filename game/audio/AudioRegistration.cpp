#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/audio/HapticManager.h"

void RegisterGameAudioComponents(ComponentRegistry& r) {
    r.Add<HapticManager>("HapticManager")
        .Field("isHapticOn", &HapticManager::isHapticOn)
        .Method("SwitchHapticStatus", &HapticManager::SwitchHapticStatus)
        .Method("PlayWeakHaptic", &HapticManager::PlayWeakHaptic)
        .Method("PlayMidHaptic", &HapticManager::PlayMidHaptic)
        .Method("PlayHeavyHaptic", &HapticManager::PlayHeavyHaptic)
        .Method("PlayNativeHaptic", &HapticManager::PlayNativeHaptic);
}
