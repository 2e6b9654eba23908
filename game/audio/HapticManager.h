// HapticManager: short vibrations as feedback, and the player's vibration switch. One instance
// lives for the whole run: it comes with the splash scene and survives every scene load; copies in
// later scenes remove themselves. The switch is kept in the preferences under "HAPTIC_STATUS".
//
// The game plays only the light impact: a gate cuts a log, a stack or the item takes a log, a
// bonus line is reached. With the switch off nothing plays, and a continuous haptic can be neither
// started nor stopped (one started before runs on until its 1000 s are over).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"

class HapticManager : public ComponentBase<HapticManager>, public SharedInstance<HapticManager> {
public:
    // Set up before a level's managers: when a level loads in the same frame as the splash scene
    // (a run started with --scene), the screens already read the stored switch.
    static constexpr int kExecutionOrder = -400;

    bool isHapticOn = true;  // replaced by the stored switch before the first frame
    bool isContinousHapticOn = false;

    void Awake() override;
    void Start() override;

    // The vibration button: flips the switch and stores it.
    void SwitchHapticStatus();
    bool GetHapticStatus() const { return isHapticOn; }
    void PlayWeakHaptic();
    void PlayMidHaptic();
    void PlayHeavyHaptic();
    void PlayNativeHaptic();
    void SwitchContinousVacuumHaptic(bool state);
};
