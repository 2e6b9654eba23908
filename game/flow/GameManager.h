// GameManager: the spine of a level. It holds the game state and the phase, starts the level on
// the first touch, hands it from the track (First) to the item (Second) to the tower (Third),
// ends it with a win or a loss, switches the phase cameras and eases the tower camera back as
// bonus lines are reached. It also picks the track and item layouts before the first frame and
// runs the watchers that decide when a phase is over. The three catchers of logs (the gathering
// stack, the item, the tower) tell it of every log they take (LogCaught), and it passes the news on.
//
//   Fields             tuning, state, the level's item and tower, cameras, layout roots
//   Flow               Startgame, phase switches, Win, Lose, scene-bound calls, a caught log
//   Layouts            CreateLevelElementsPhase1 / Phase2
//   Watchers           phase-finished checks and the stuck-wood watcher
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SharedInstance.h"
#include "game/flow/GameTypes.h"

class Item;
class FinalTower;
class ItemHidden;
class VirtualCamera;
class Transposer;

// What took a log: the stack that gathers phase one's logs, the item of phase two, the tower of
// phase three.
enum class LogCatcher { Stack, Item, Tower };

// A log taken by a catcher, as the game flow hears of it.
struct CaughtLog {
    LogCatcher by = LogCatcher::Stack;
    int count = 0;               // the stack: the logs it holds now; the tower: its height score
    bool completesItem = false;  // the item: the log took its last reference point
};

class GameManager : public ComponentBase<GameManager>, public SharedInstance<GameManager> {
public:
    // Its Awake must run before the item and the tower write themselves into it.
    static constexpr int kExecutionOrder = -300;

    // --- Fields ---------------------------------------------------------------------------------
    float checkTimeInterval = 2.0f;   // s between two checks of a phase-finished watcher
    float checkTimeStuckWood = 3.0f;  // s without progress after which a phase is forced to end
    GameState gameState = GameState::MainMenu;
    GamePhase phase = GamePhase::First;
    float stuckTimer = 0.0f;          // s since the last sign of progress
    Ref<Item> levelItem;              // written by the item when it is created
    Ref<FinalTower> finalTower;       // written by the tower when it is created
    Ref<ItemHidden> hiddenItem;       // the level's item area when it is a hidden item (it says so)
    int randomPhase1LayoutIndex = 0;
    Ref<GameObject> camPhase1, camPhase2, camPhase3;
    Ref<Transform> LevelPhase1, LevelPhase2;
    Ref<VirtualCamera> endCam;          // the virtual camera on camPhase3
    Ref<Transposer> endCamTransposer;   // its follow-offset body
    float targetEndZCam = 0.0f;         // the offset z the end camera eases towards
    // Logs lost this level, by what took them: the lose screen names the worst.
    int logsLostToFire = 0;
    int logsLostToPits = 0;
    int logsLostOffTrack = 0;  // other dead zones: off the track's edge
    int gatheredForTruckTwo = -1;  // logs the stack held at the hand-over (-1: not there yet)

    // --- Engine callbacks ----------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;

    // --- Flow -----------------------------------------------------------------------------------
    void Startgame();
    void SwitchToSecondPhase();
    void SwitchToThirdPhase();
    void Win();
    void Lose();
    void DelayedWin(float amount);  // Win after `amount` scaled seconds (scene content calls it)
    void FarCam3();                 // backs the end camera away by one step
    void ResetStuckTime();
    // A catcher took a log. In this order it tells:
    //   Stack  haptics, truck two's counter, the HUD's stack count, the stuck timer, the phase-one check
    //   Item   the HUD's item count, haptics, the stuck timer, then the phase-two check, or, when
    //          the log completes the item, the hand-over to the tower (SwitchToThirdPhase)
    //   Tower  the HUD's height, the stuck timer, the phase-three check
    // Whichever of them is absent from the scene is left out.
    static void LogCaught(const CaughtLog& log);
    // The item has hidden its pieces: the HUD shows "0/" and the logs it needs.
    static void ItemReady();
    // The hidden item moved a step, or (started) took its place as the level's item: the HUD
    // counts its steps where it is the level's item, and shows beside the gathered count what
    // it needs from the start.
    static void HiddenItemProgress(const ItemHidden& hidden, bool started);
    // The tower rose above the player's best height (`first`: for the first time this level);
    // the HUD shows the new best.
    static void TowerAboveBest(int score, bool first);
    // How far a full ring of the tower lifts its platform: the level item's step, else 1.
    float TowerHeightStep() const;
    // The hidden item took its last log. Where it is the level's item and phase two is on, the
    // logs left go up the tower as after any item, the treasure riding on the platform, and the
    // win waits until the treasure has been in view for kTreasureShowSeconds. Anywhere else (a
    // hidden item crowning a built item, or one met outside phase two) it wins at once.
    void HiddenItemComplete(ItemHidden& hidden);
    static constexpr float kTreasureShowSeconds = 2.0f;
    // Logs the level's item needs (its reference points, or the hidden item's steps); 0 while
    // the level has neither. The HUD shows it beside the count gathered in phase one.
    int LogsNeeded() const;

    // --- Layouts --------------------------------------------------------------------------------
    void CreateLevelElementsPhase1();
    void CreateLevelElementsPhase2();

    // --- Watchers -------------------------------------------------------------------------------
    void CheckFirstPhaseFinished();
    void CheckSecondPhaseFinished();
    void CheckThirdPhaseFinished();
    void StartStuckWoodChecker();
    void StopStuckWoodChecker();

private:
    bool breakLayoutLogic = false;  // lets a layout repeat; nothing in the game sets it
    double winNotBefore = 0.0;      // game time before which phase three's end waits (a treasure in view)

    // A phase-finished watcher: CHECK now, then again every checkTimeInterval seconds. Each phase
    // files its own under the name of its check with "Routine" added.
    Routine CheckPhaseFinishedRoutine(void (GameManager::*check)());
    Routine CheckStuckWood();
    Routine ShowWinScreenWhenStored();

    void SetGameState(GameState s);
    void SetPhase(GamePhase p);
};
