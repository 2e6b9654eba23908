// UIManager: the screens of a level scene (main menu, HUD, pre-win and win panels, lose screen)
// and the HUD's counters. The other parts tell it what to show; it decides nothing.
//
// For now it only marks, in the trace, where a screen is shown; the labels, panels and tweens come
// with the screens themselves.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class UIManager : public ComponentBase<UIManager> {
public:
    static constexpr int kExecutionOrder = -250;

    static Ref<UIManager> sharedInstance;

    void Awake() override;
    void Start() override;

    // Controls bound in the scene.
    void OnClickStartGame();
    void OnClickRestart();
    void OnClickNextLevel();
    void OnClickSwitchHapticStatus();
    void OnClickSwitchAudioStatus();
    void SwitchHapticStatusImage(bool status);
    void SwitchAudioStatusImage(bool status);

    // Screens.
    void ShowPreWinScreen();
    void ShowWinScreen();
    void ShowLoseScreen();
    void SwitchToFirstPhase();
    void SwitchToSecondPhase();

    // HUD counters.
    void UpdateWoodRemaining();
    void UpdateStackWood();
    void UpdateItemWoodRemaining(bool isStart);
    void Updateheight(int heightNum);
    void PlayHigherThanBestEffect();
};
