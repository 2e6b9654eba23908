// UIManager: the screens of a level scene (main menu, HUD, pre-win and win panels, lose screen)
// and the HUD's counters. The other parts tell it what to show; it decides nothing. Each screen
// shown is marked in the trace (`screen`).
//
//   Fields      the screens, labels, switch pictures and grown-in controls the scene sets
//   Controls    the four handlers bound to the scene's buttons, and the switch pictures
//   Screens     pre-win, win, lose, and the phase changes of the HUD
//   Counters    logs in the truck and the stack, item progress, tower height and best
//   Prompt      the "TAP!" hand over truck two while it waits for the player's second touch
//
// A scene may leave any reference empty (fixture scenes do): that part is then skipped.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/ui/Image.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextLabel.h"

class UIManager : public ComponentBase<UIManager>, public SharedInstance<UIManager> {
public:
    static constexpr int kExecutionOrder = -250;

    // --- Fields ---------------------------------------------------------------------------------
    Ref<GameObject> mainMenu;
    Ref<GameObject> hud;
    Ref<GameObject> lose;
    Ref<GameObject> win;  // shown together with the pre-win panel
    Ref<GameObject> input;  // the touch area
    Ref<TextLabel> levelnum;
    Ref<TextLabel> playerAllMoney;
    Ref<Image> hapticStatus;
    AssetRef<Picture> hapticOn, hapticOff;
    Ref<Image> audioStatus;
    AssetRef<Picture> audioOn, audioOff;
    Ref<TextLabel> playerWoodRemainning;
    Ref<TextLabel> secondStackWood;
    Ref<TextLabel> itemWoodRemainning;
    Ref<TextLabel> levelnumLose;
    Ref<Transform> restartButton;
    Ref<Transform> loseLogo;
    Ref<GameObject> preWinPanel;
    Ref<GameObject> winPanel;
    Ref<TextLabel> levelnumWin;
    Ref<TextLabel> height;
    Ref<TextLabel> bestheight;
    Ref<Transform> heightPanel;
    Ref<Transform> continueButton;
    Ref<Transform> winLogo;
    // The second-touch prompt: a canvas element anchored at the canvas's lower left, which
    // stands over `tapPromptTarget` (truck two) wherever the camera shows it.
    Ref<GameObject> tapPrompt;
    Ref<Transform> tapPromptTarget;
    // The end screens' own words: why the level was lost, the score counting up, a new best.
    Ref<TextLabel> loseReason;
    Ref<TextLabel> winScore;
    Ref<Transform> newBest;            // shown, grown in, when the tower beat the saved best
    float scoreCountTime = 1.2f;       // s the win's score takes to count up
    float treasureShowTime = 1.6f;     // s a found treasure is seen before the win panel covers it

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    // --- Controls (bound in the scene) ------------------------------------------------------
    void OnClickStartGame();
    void OnClickRestart();
    void OnClickNextLevel();
    void OnClickSwitchHapticStatus();
    void OnClickSwitchAudioStatus();
    void SwitchHapticStatusImage(bool status);
    void SwitchAudioStatusImage(bool status);

    // --- Screens --------------------------------------------------------------------------------
    void ShowPreWinScreen();
    void ShowWinScreen();
    void ShowLoseScreen();
    void SwitchToFirstPhase();
    void SwitchToSecondPhase();

    // --- Counters -------------------------------------------------------------------------------
    void UpdateWoodRemaining();
    void UpdateStackWood();
    void UpdateItemWoodRemaining(bool isStart);
    void Updateheight(int heightNum);
    void PlayHigherThanBestEffect();
    // A hidden item has no log places: the HUD counts its steps, done of needed.
    void UpdateHiddenItemProgress(int step, int maxSteps);
    // The tower has passed the saved best: the pre-win panel's best follows it up.
    void UpdateBestHeight(int best);

    // --- Prompt ---------------------------------------------------------------------------------
    void ShowTapPrompt();
    void HideTapPrompt();

private:
    void PlaceTapPrompt();
    void OpenWinPanel();

    int countTo_ = 0;          // the score the win panel counts up to
    float countAge_ = -1.0f;   // s since the count began; below 0: not counting
};
