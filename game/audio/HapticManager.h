// HapticManager: short vibrations as feedback, and the player's vibration switch. One instance
// lives for the whole run and survives scene loads.
//
// For now each vibration is only marked in the trace; the haptics backend and the stored switch
// come with the haptics themselves.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class HapticManager : public ComponentBase<HapticManager> {
public:
    static Ref<HapticManager> sharedInstance;

    bool isHapticOn = true;
    bool isContinousHapticOn = false;

    void Awake() override;

    void SwitchHapticStatus();
    bool GetHapticStatus() const { return isHapticOn; }
    void PlayWeakHaptic();
    void PlayMidHaptic();
    void PlayHeavyHaptic();
    void PlayNativeHaptic();
    void SwitchContinousVacuumHaptic(bool state);
};
