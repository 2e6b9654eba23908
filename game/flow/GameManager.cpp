// GameManager: set-up, the flow operations, the layout choice and the watchers.
//
//   Registration and set-up    Awake, Start
//   End camera                 Update
//   Flow                       Startgame ... ResetStuckTime, LogCaught
//   Layouts                    CreateLevelElementsPhase1 / Phase2
//   Watchers                   the Check... operations and their routines
#include "game/flow/GameManager.h"

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Transposer.h"
#include "engine/render/VirtualCamera.h"
#include "game/GameEvents.h"
#include "game/audio/HapticManager.h"
#include "game/building/Item.h"
#include "game/building/ItemHidden.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodStack.h"
#include "game/progress/GameData.h"
#include "game/tower/FinalTower.h"
#include "game/ui/FeedbackManager.h"
#include "game/ui/UIManager.h"

namespace {

// The level number the player sees; a scene played without the splash's GameData counts as the
// first level.
int LevelNumber() {
    if (GameData* d = GameData::sharedInstance.get()) return d->playerDataInstance.fakeLevelNumber;
    return PlayerData{}.fakeLevelNumber;
}

void SetActive(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}

void DeactivateChildren(Transform* root) {
    for (Transform* child : root->children()) child->gameObject()->SetActive(false);
}

// Phase-one layouts by level number: the first levels each have their own few variants, the
// rest draw from everything but variant 0.
std::pair<int, int> Phase1Range(int level) {
    switch (level) {
        case 1: case 2: case 3: return {0, 3};
        case 4: case 5: case 6: return {3, 8};
        case 7: case 8: return {8, 11};
        case 9: case 10: return {11, 14};
        case 11: return {14, 16};
        case 12: return {16, 18};
        default: return {1, 18};
    }
}

}  // namespace

// =============================================================================================
// Registration and set-up
// =============================================================================================

void GameManager::Awake() { ClaimSharedInstance(); }

void GameManager::Start() {
    if (!IsSharedInstance()) return;  // a duplicate on its way out
    Trace::Emit(GameEvents::kState, {{"value", GameStateName(gameState)}});

    // The hand-driven build and the screenshot tool change the global time scale, and it
    // outlives the scene that changed it.
    Time::setTimeScale(1.0f);

    SetActive(camPhase1, true);
    SetActive(camPhase2, false);

    VirtualCamera* towerCam = camPhase3 ? camPhase3->GetComponent<VirtualCamera>() : nullptr;
    if (towerCam && finalTower) {
        towerCam->follow = finalTower->bottomGround;
        towerCam->lookAt = finalTower->bottomGround;
    }

    CreateLevelElementsPhase1();

    endCam = towerCam;
    endCamTransposer = towerCam ? towerCam->GetTransposer() : nullptr;
    if (endCamTransposer) targetEndZCam = endCamTransposer->followOffset.z;
}

// =============================================================================================
// End camera
// =============================================================================================

void GameManager::Update() {
    // The last logs of phase one lie stuck for good (or burn away): nothing more can come, so the
    // truck goes over to phase two without waiting out the stuck-wood limit.
    if (phase == GamePhase::First && gameState == GameState::InGame)
        if (PlayerManager* pm = PlayerManager::sharedInstance.get(); pm && pm->NothingMoreCanArrive())
            SwitchToSecondPhase();

    // Each bonus line lowers the target; the tower camera eases back a share of the way each frame.
    Transposer* body = endCamTransposer.get();
    if (!body) return;
    float z = body->followOffset.z;
    if (z != targetEndZCam) body->followOffset.z = Mathf::Lerp(z, targetEndZCam, 0.5f * Time::deltaTime());
}

// =============================================================================================
// Flow
// =============================================================================================

void GameManager::Startgame() {
    Analytics::LevelStarted(std::to_string(LevelNumber()));
    SetGameState(GameState::InGame);
    phase = GamePhase::First;
    Trace::Emit(GameEvents::kPhase, {{"value", GamePhaseName(phase)}});
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->OnClickStartGame();
    StartCoroutine("CheckFirstPhaseFinishedRoutine",
                   CheckPhaseFinishedRoutine(&GameManager::CheckFirstPhaseFinished));
}

void GameManager::SwitchToSecondPhase() {
    if (phase != GamePhase::First) return;
    StopStuckWoodChecker();
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    // The second truck takes its logs from the top of the gathered pile.
    if (pm && pm->secondStack)
        pm->secondStack->currentWoodIndex = static_cast<int>(pm->secondStack->woodPieces.size()) - 1;
    gatheredForTruckTwo = pm && pm->secondStack ? static_cast<int>(pm->secondStack->woodPieces.size()) : 0;
    StopCoroutine("CheckFirstPhaseFinishedRoutine");
    SetPhase(GamePhase::Second);
    SetActive(camPhase1, false);
    SetActive(camPhase2, true);
    if (pm) pm->SwitchToSecondPhase();
    // Its first check runs now: a level whose stack gathered nothing is lost right here.
    StartCoroutine("CheckSecondPhaseFinishedRoutine",
                   CheckPhaseFinishedRoutine(&GameManager::CheckSecondPhaseFinished));
}

void GameManager::SwitchToThirdPhase() {
    if (phase != GamePhase::Second) return;
    StopCoroutine("CheckSecondPhaseFinishedRoutine");
    SetPhase(GamePhase::Third);
    StartStuckWoodChecker();
    SetActive(camPhase2, false);
    SetActive(camPhase3, true);
    if (PlayerManager* pm = PlayerManager::sharedInstance.get()) pm->SwitchToThirdPhase();
    if (FinalTower* tower = finalTower.get()) {
        tower->SwitchOnCollider();
        // The finished item rides on top of the rising tower.
        if (levelItem && tower->bottomGround) levelItem->transform()->SetParent(tower->bottomGround.get());
    }
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->ShowPreWinScreen();
    StartCoroutine("CheckThirdPhaseFinishedRoutine",
                   CheckPhaseFinishedRoutine(&GameManager::CheckThirdPhaseFinished));
}

void GameManager::Win() {
    if (gameState == GameState::Win) return;
    const float score = finalTower ? static_cast<float>(finalTower->score) : 0.0f;
    Analytics::LevelFinished(true, score, std::to_string(LevelNumber()));
    if (GameData* d = GameData::sharedInstance.get()) d->AdvanceLevel();
    SetGameState(GameState::Win);
    // The win screen says the level is won: where the save takes a moment to be kept (a
    // browser's storage), it waits for that, so a page closed on the win screen keeps the win.
    if (!DataFolder::Stored()) {
        StartCoroutine("ShowWinScreenWhenStored", ShowWinScreenWhenStored());
        return;
    }
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->ShowWinScreen();
}

Routine GameManager::ShowWinScreenWhenStored() {
    // A storage that never answers still lets the player go on after a second.
    const double giveUp = Time::unscaledTime() + 1.0;
    co_await WaitUntil([giveUp] { return DataFolder::Stored() || Time::unscaledTime() >= giveUp; });
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->ShowWinScreen();
    if (FeedbackManager* answers = FeedbackManager::sharedInstance.get()) answers->Won();
}

void GameManager::Lose() {
    // A won level stays won. A hidden item wins in phase two while that phase's watchers are
    // still running: once the truck is spent they would call for a loss, replace the win screen,
    // report the level as failed and let RETRY replay it under the next level's number.
    if (gameState == GameState::Lose || gameState == GameState::Win) return;
    SetGameState(GameState::Lose);
    // A level lost at the hand-over (nothing gathered) stays on the track where the logs went,
    // rather than flying on to a yard with nothing in it.
    if (phase == GamePhase::Second && gatheredForTruckTwo == 0) {
        SetActive(camPhase2, false);
        SetActive(camPhase1, true);
    }
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->ShowLoseScreen();
    Analytics::LevelFinished(false, 0.0f, std::to_string(LevelNumber()));
}

void GameManager::DelayedWin(float amount) {
    Invoke("Win", amount, [this] { Win(); });
}

void GameManager::FarCam3() { targetEndZCam -= 5.0f; }

void GameManager::ResetStuckTime() { stuckTimer = 0.0f; }

void GameManager::LogCaught(const CaughtLog& log) {
    GameManager* gm = sharedInstance.get();
    UIManager* ui = UIManager::sharedInstance.get();
    HapticManager* haptics = HapticManager::sharedInstance.get();
    switch (log.by) {
        case LogCatcher::Stack:
            if (haptics) haptics->PlayWeakHaptic();
            // Truck two shows the pile it will shoot.
            if (PlayerManager* pm = PlayerManager::sharedInstance.get()) pm->UpdateSecondWoodStack(log.count);
            if (ui) ui->UpdateStackWood();
            if (gm) {
                gm->ResetStuckTime();
                gm->CheckFirstPhaseFinished();
            }
            break;
        case LogCatcher::Item:
            if (ui) ui->UpdateItemWoodRemaining(false);
            if (haptics) haptics->PlayWeakHaptic();
            if (gm) {
                gm->ResetStuckTime();
                // The last reference point hands the level on to the tower.
                if (log.completesItem) gm->SwitchToThirdPhase();
                else gm->CheckSecondPhaseFinished();
            }
            break;
        case LogCatcher::Tower:
            if (ui) ui->Updateheight(log.count);
            if (gm) {
                gm->ResetStuckTime();
                gm->CheckThirdPhaseFinished();
            }
            break;
    }
}

void GameManager::ItemReady() {
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->UpdateItemWoodRemaining(true);
}

void GameManager::HiddenItemProgress(const ItemHidden& hidden, bool started) {
    UIManager* ui = UIManager::sharedInstance.get();
    if (!ui) return;
    GameManager* gm = sharedInstance.get();
    // A hidden item that only crowns an item builder's work (the hand-built cabin's flag) leaves
    // the builder's count alone.
    if (gm && gm->levelItem) return;
    if (started) ui->UpdateStackWood();
    ui->UpdateHiddenItemProgress(hidden.currentStep, hidden.maxSteps);
}

void GameManager::TowerAboveBest(int score, bool first) {
    UIManager* ui = UIManager::sharedInstance.get();
    if (!ui) return;
    if (first) ui->PlayHigherThanBestEffect();
    ui->UpdateBestHeight(score);
}

float GameManager::TowerHeightStep() const { return levelItem ? levelItem->heightStep : 1.0f; }

void GameManager::HiddenItemComplete(ItemHidden& hidden) {
    FinalTower* tower = finalTower.get();
    if (phase != GamePhase::Second || gameState != GameState::InGame || levelItem || !tower) {
        Win();
        return;
    }
    winNotBefore = Time::time() + kTreasureShowSeconds;
    SwitchToThirdPhase();
    // The treasure, now fully out, rides up on the tower as a built item does.
    if (Transform* treasure = hidden.invisableObject.get())
        if (tower->bottomGround) treasure->SetParent(tower->bottomGround.get());
}

int GameManager::LogsNeeded() const {
    if (Item* item = levelItem.get())
        return item->logsParent ? item->logsParent->childCount() : static_cast<int>(item->logsRefrence.size());
    if (ItemHidden* hidden = hiddenItem.get()) return hidden->maxSteps;
    return 0;
}

void GameManager::SetGameState(GameState s) {
    if (gameState == s) return;
    gameState = s;
    Trace::Emit(GameEvents::kState, {{"value", GameStateName(s)}});
}

void GameManager::SetPhase(GamePhase p) {
    if (phase == p) return;
    phase = p;
    Trace::Emit(GameEvents::kPhase, {{"value", GamePhaseName(p)}});
}

// =============================================================================================
// Layouts
// =============================================================================================

void GameManager::CreateLevelElementsPhase1() {
    GameObject* root = GameObject::FindWithTag("LevelPhase1");
    LevelPhase1 = root ? root->transform() : nullptr;
    if (root) DeactivateChildren(root->transform());

    // Never the layout of the level played last, so a restart looks different. Every range
    // holds at least two layouts, so this ends.
    const auto [low, high] = Phase1Range(LevelNumber());
    const int last = Preferences::GetInt("LAST_LAYOUT", -1);
    do {
        randomPhase1LayoutIndex = Random::Range(low, high);
    } while (randomPhase1LayoutIndex == last && !breakLayoutLogic);

    if (root)
        if (Transform* chosen = root->transform()->GetChild(randomPhase1LayoutIndex))
            chosen->gameObject()->SetActive(true);
    Preferences::SetInt("LAST_LAYOUT", randomPhase1LayoutIndex);
    CreateLevelElementsPhase2();
}

void GameManager::CreateLevelElementsPhase2() {
    GameObject* root = GameObject::FindWithTag("LevelPhase2");
    LevelPhase2 = root ? root->transform() : nullptr;
    nlohmann::json shown = {{"phase1", randomPhase1LayoutIndex}, {"phase2", nullptr}, {"level", LevelNumber()}};
    if (root) {
        DeactivateChildren(root->transform());
        // The item area always sits below the track layout's index (0 stays 0).
        const int index = Random::Range(0, randomPhase1LayoutIndex);
        if (Transform* chosen = root->transform()->GetChild(index)) chosen->gameObject()->SetActive(true);
        shown["phase2"] = index;
    }
    Trace::Emit(GameEvents::kLayout, shown);
}

// =============================================================================================
// Watchers
// =============================================================================================

namespace {
bool LogsSpent() {
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    return pm && pm->IsWoodFinished();
}
}  // namespace

void GameManager::CheckFirstPhaseFinished() {
    if (LogsSpent()) SwitchToSecondPhase();
}

void GameManager::CheckSecondPhaseFinished() {
    if (LogsSpent()) Lose();
}

void GameManager::CheckThirdPhaseFinished() {
    if (!LogsSpent()) return;
    // A bonus batch still being made is score on its way: its last log asks again as it lands.
    if (finalTower && finalTower->IsMakingBonusWood()) return;
    // A hidden item's treasure stays in view a moment before the win screen covers it.
    const double wait = winNotBefore - Time::time();
    if (wait > 0.0) {
        if (!IsInvoking("CheckThirdPhaseFinished"))
            Invoke("CheckThirdPhaseFinished", static_cast<float>(wait), [this] { CheckThirdPhaseFinished(); });
        return;
    }
    Win();
}

void GameManager::StartStuckWoodChecker() { StartCoroutine("CheckStuckWood", CheckStuckWood()); }

void GameManager::StopStuckWoodChecker() { StopCoroutine("CheckStuckWood"); }

Routine GameManager::CheckPhaseFinishedRoutine(void (GameManager::*check)()) {
    for (;;) {
        (this->*check)();
        co_await WaitForSeconds(checkTimeInterval);
    }
}

Routine GameManager::CheckStuckWood() {
    // Each watcher belongs to the phase it was started in and ends once that phase is over.
    const GamePhase startedIn = phase;
    stuckTimer = 0.0f;
    for (;;) {
        if (phase != startedIn) co_return;
        stuckTimer += Time::deltaTime();
        if (stuckTimer > checkTimeStuckWood) {
            // After firing it keeps firing every frame; Win and Lose ignore the repeats.
            switch (startedIn) {
                case GamePhase::Third: Win(); break;
                case GamePhase::Second: Lose(); break;
                case GamePhase::First: SwitchToSecondPhase(); break;
            }
        }
        co_await EndOfFrame{};
    }
}
