// UIManager: set-up, the bound controls, the screens, the counters and the second-touch prompt.
#include "game/ui/UIManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"
#include "game/GameEvents.h"
#include "game/audio/AudioManager.h"
#include "game/audio/HapticManager.h"
#include "game/building/Item.h"
#include "game/flow/GameManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodStack.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelManager.h"
#include "game/building/ItemHidden.h"
#include "game/tower/FinalTower.h"
#include "game/ui/LoseReason.h"

namespace {
void ScreenShown(const char* name) { Trace::Emit(GameEvents::kScreen, {{"name", name}}); }

void SetActive(const Ref<GameObject>& object, bool on) {
    if (GameObject* g = object.get()) g->SetActive(on);
}
void SetLabelObjectActive(const Ref<TextLabel>& label, bool on) {
    if (TextLabel* l = label.get()) l->gameObject()->SetActive(on);
}
void SetText(const Ref<TextLabel>& label, const std::string& text) {
    if (TextLabel* l = label.get()) l->text = text;
}
void GrowIn(const Ref<Transform>& t) {
    if (Transform* target = t.get()) DOScale(target, 1.0f, 1.0f);
}

// The save record the labels read; a level played without the splash scene shows a new
// player's numbers.
const PlayerData& Record() {
    static const PlayerData fresh;
    GameData* data = GameData::sharedInstance.get();
    return data ? data->playerDataInstance : fresh;
}

std::string LevelText() { return "Level " + std::to_string(Record().fakeLevelNumber); }
}  // namespace

void UIManager::Awake() { ClaimSharedInstance(); }

void UIManager::Start() {
    SetActive(mainMenu, true);
    SetActive(input, true);
    for (const Ref<GameObject>* hidden : {&hud, &lose, &win, &preWinPanel, &winPanel, &tapPrompt})
        SetActive(*hidden, false);
    if (Transform* badge = newBest.get()) badge->gameObject()->SetActive(false);

    // Set once: a win advances the record, but these keep the number of the level being played.
    const std::string level = LevelText();
    SetText(levelnum, level);
    SetText(levelnumWin, level);
    SetText(levelnumLose, level);
    SetText(playerAllMoney, std::to_string(Record().money));

    SwitchToFirstPhase();

    if (HapticManager* haptics = HapticManager::sharedInstance.get()) SwitchHapticStatusImage(haptics->isHapticOn);
    if (AudioManager* audio = AudioManager::sharedInstance.get()) SwitchAudioStatusImage(audio->GetAudioStatus());
    ScreenShown("MainMenu");
}

// =============================================================================================
// Controls
// =============================================================================================

void UIManager::OnClickStartGame() {
    SetActive(mainMenu, false);
    SetActive(hud, true);
    UpdateStackWood();  // the item is chosen by now: the count shows what it needs
    ScreenShown("Hud");
}

void UIManager::OnClickRestart() { SceneManager::ReloadActiveScene(); }

void UIManager::OnClickNextLevel() {
    if (LevelManager* levels = LevelManager::sharedInstance.get()) {
        levels->LoadLevel();
        return;
    }
    // A level played on its own, without the splash scene's catalogue, has no next level to go
    // to: it is played again.
    SceneManager::ReloadActiveScene();
}

void UIManager::OnClickSwitchHapticStatus() {
    HapticManager* haptics = HapticManager::sharedInstance.get();
    if (!haptics) return;
    haptics->SwitchHapticStatus();
    SwitchHapticStatusImage(haptics->isHapticOn);
}

void UIManager::OnClickSwitchAudioStatus() {
    AudioManager* audio = AudioManager::sharedInstance.get();
    if (!audio) return;
    audio->SwitchAudioStatus();
    SwitchAudioStatusImage(audio->GetAudioStatus());
}

void UIManager::SwitchHapticStatusImage(bool status) {
    if (Image* image = hapticStatus.get()) image->sprite = (status ? hapticOn : hapticOff).name;
}

void UIManager::SwitchAudioStatusImage(bool status) {
    if (Image* image = audioStatus.get()) image->sprite = (status ? audioOn : audioOff).name;
}

// =============================================================================================
// Screens
// =============================================================================================

void UIManager::ShowPreWinScreen() {
    // From here on the tower rises by itself: the finger has nothing left to do.
    HideTapPrompt();
    SetActive(input, false);
    SetActive(hud, false);
    SetActive(win, true);
    SetActive(preWinPanel, true);
    SetText(bestheight, "Best: " + std::to_string(Record().bestScore));
    ScreenShown("PreWin");
}

void UIManager::ShowWinScreen() {
    // A hidden item wins in phase two, before the pre-win screen was ever up: the win takes the
    // finger and the HUD, and covers a loss shown before it.
    HideTapPrompt();
    SetActive(input, false);
    SetActive(hud, false);
    SetActive(lose, false);
    SetActive(win, true);
    FinalTower* tower = nullptr;
    if (GameManager* gm = GameManager::sharedInstance.get()) tower = gm->finalTower.get();
    if (tower && tower->updatebestScore) {
        if (TextLabel* best = bestheight.get())
            if (Transform* panel = best->transform()->parent()) DOPunchScale(panel, {1.05f, 1.05f, 1.05f}, 1.0f, 10, 1.0f);
        SetText(bestheight, "Best: " + std::to_string(tower->score));
    }
    countTo_ = tower ? tower->score : 0;
    // A treasure found in phase two is left in view, risen in full, before the panel covers it.
    GameManager* gm = GameManager::sharedInstance.get();
    if (gm && gm->phase == GamePhase::Second && treasureShowTime > 0.0f) {
        Invoke("OpenWinPanel", treasureShowTime, [this] { OpenWinPanel(); });
        return;
    }
    OpenWinPanel();
}

void UIManager::OpenWinPanel() {
    GrowIn(winLogo);
    GrowIn(continueButton);
    SetActive(winPanel, true);
    GameManager* gm = GameManager::sharedInstance.get();
    FinalTower* tower = gm ? gm->finalTower.get() : nullptr;
    if (TextLabel* score = winScore.get()) {
        // A treasure win has no tower: the panel says what was found instead of a height.
        const bool towerBuilt = gm && gm->phase == GamePhase::Third;
        score->gameObject()->SetActive(towerBuilt);
        score->text = "0 ft";
        countAge_ = towerBuilt ? 0.0f : -1.0f;
    }
    if (Transform* badge = newBest.get()) {
        const bool beaten = tower && tower->updatebestScore;
        badge->gameObject()->SetActive(beaten);
        if (beaten) {
            badge->setLocalScale({0, 0, 0});
            DOScale(badge, 1.0f, 0.6f);
        }
    }
    ScreenShown("Win");
}

void UIManager::ShowLoseScreen() {
    HideTapPrompt();
    if (TextLabel* reason = loseReason.get()) {
        LossTally tally;
        if (GameManager* gm = GameManager::sharedInstance.get()) {
            tally.gathered = gm->gatheredForTruckTwo;
            tally.fire = gm->logsLostToFire;
            tally.pits = gm->logsLostToPits;
            tally.offTrack = gm->logsLostOffTrack;
            if (Item* item = gm->levelItem.get()) {
                tally.needed = static_cast<int>(item->logsRefrence.size());
                tally.placed = item->lastBallBulitIndex;
                tally.item = ItemDisplayName(item->gameObject()->name);
            } else if (ItemHidden* hidden = gm->hiddenItem.get()) {
                tally.needed = hidden->maxSteps;
                tally.placed = hidden->currentStep;
                tally.hidden = true;
            }
        }
        reason->text = LoseReasonText(tally);
    }
    GrowIn(loseLogo);
    GrowIn(restartButton);
    SetActive(input, false);
    SetActive(hud, false);
    SetActive(lose, true);
    ScreenShown("Lose");
}

void UIManager::SwitchToFirstPhase() {
    SetLabelObjectActive(itemWoodRemainning, false);
    UpdateStackWood();
}

void UIManager::SwitchToSecondPhase() {
    SetLabelObjectActive(secondStackWood, false);
    SetLabelObjectActive(itemWoodRemainning, true);
    UpdateWoodRemaining();
}

// =============================================================================================
// Counters
// =============================================================================================

void UIManager::UpdateWoodRemaining() {
    if (PlayerManager* pm = PlayerManager::sharedInstance.get()) SetText(playerWoodRemainning, std::to_string(pm->currentWoodPieces));
}

void UIManager::UpdateStackWood() {
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    WoodStack* stack = pm ? pm->secondStack.get() : nullptr;
    if (!stack) return;
    // Beside the logs gathered, the logs the item will need ("12/30"): the player sees in phase one
    // whether the run is on its way to a win.
    std::string shown = std::to_string(stack->woodPieces.size());
    GameManager* gm = GameManager::sharedInstance.get();
    if (const int needed = gm ? gm->LogsNeeded() : 0; needed > 0) shown += "/" + std::to_string(needed);
    SetText(secondStackWood, shown);
}

void UIManager::UpdateItemWoodRemaining(bool isStart) {
    GameManager* gm = GameManager::sharedInstance.get();
    Item* item = gm ? gm->levelItem.get() : nullptr;
    if (!item) return;
    const int needed = static_cast<int>(item->logsRefrence.size());
    if (isStart) {
        SetText(itemWoodRemainning, "0/" + std::to_string(needed));
        return;
    }
    // The item counts the log before it calls, so the label runs one ahead and stops at N of N.
    int shown = item->lastBallBulitIndex + 1;
    if (shown > needed) shown = needed;
    SetText(itemWoodRemainning, std::to_string(shown) + "/" + std::to_string(needed));
}

void UIManager::Updateheight(int heightNum) {
    SetText(height, std::to_string(heightNum) + " ft");
    Transform* panel = heightPanel.get();
    if (!panel) return;
    // Each log swells the panel a little, up to a cap it then hovers at.
    const Vector3 s = panel->localScale();
    if (s.x > 1.45f) panel->setLocalScale({1.45f, 1.45f, 1.45f});
    else panel->setLocalScale(s + Vector3{0.005f, 0.005f, 0.005f});
}

void UIManager::PlayHigherThanBestEffect() {
    if (TextLabel* label = height.get()) DOColor(label, Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f), 1.0f);
}

void UIManager::UpdateHiddenItemProgress(int step, int maxSteps) {
    SetText(itemWoodRemainning, std::to_string(step) + "/" + std::to_string(maxSteps));
}

void UIManager::UpdateBestHeight(int best) { SetText(bestheight, "Best: " + std::to_string(best)); }

// =============================================================================================
// Prompt
// =============================================================================================

namespace {
// Canvas units the prompt keeps from the screen's edges; truck two may stand at the very bottom
// of the view, and the prompt must still read there.
constexpr float kPromptMargin = 40.0f;
constexpr float kPromptLowest = 220.0f;
}  // namespace

void UIManager::ShowTapPrompt() {
    GameObject* prompt = tapPrompt.get();
    if (!prompt || prompt->activeSelf()) return;
    prompt->SetActive(true);
    PlaceTapPrompt();  // in place before it is first drawn
    Trace::Emit(GameEvents::kTapPrompt, {{"action", "show"}});
}

void UIManager::HideTapPrompt() {
    GameObject* prompt = tapPrompt.get();
    if (!prompt || !prompt->activeSelf()) return;
    prompt->SetActive(false);
    Trace::Emit(GameEvents::kTapPrompt, {{"action", "hide"}});
}

// Every frame: the camera glides between the phase views, and the prompt keeps to truck two.
void UIManager::LateUpdate() {
    PlaceTapPrompt();
    if (countAge_ < 0.0f) return;
    // The win's score counts up fast and eases into its figure.
    countAge_ += Time::unscaledDeltaTime();
    const float f = scoreCountTime > 0.0f ? std::min(countAge_ / scoreCountTime, 1.0f) : 1.0f;
    const float eased = 1.0f - (1.0f - f) * (1.0f - f);
    if (TextLabel* score = winScore.get()) score->text = std::to_string(static_cast<int>(countTo_ * eased + 0.5f)) + " ft";
    if (f >= 1.0f) countAge_ = -1.0f;
}

void UIManager::PlaceTapPrompt() {
    // The prompt stands over truck two as the camera shows it, kept whole on the screen.
    GameObject* prompt = tapPrompt.get();
    Transform* target = tapPromptTarget.get();
    if (!prompt || !target || !prompt->activeSelf()) return;
    RectTransform* rect = prompt->GetComponent<RectTransform>();
    const Canvas* canvas = prompt->GetComponentInParent<Canvas>();
    const Camera* camera = Camera::main();
    if (!rect || !canvas || !camera) return;
    const float f = canvas->scaleFactor();
    if (f <= 0.0f) return;
    const Vector2 canvasSize{static_cast<float>(Input::screenWidth()) / f, static_cast<float>(Input::screenHeight()) / f};
    const Vector3 onScreen = camera->WorldToScreenPoint(target->position());
    // Behind the camera the projection means nothing: the prompt waits at the bottom centre.
    Vector2 at = onScreen.z > 0.0f ? Vector2{onScreen.x / f, onScreen.y / f} : Vector2{canvasSize.x * 0.5f, 0.0f};
    const Vector2 size = rect->sizeDelta;
    const float left = kPromptMargin + size.x * rect->pivot.x;
    const float right = canvasSize.x - kPromptMargin - size.x * (1.0f - rect->pivot.x);
    const float bottom = std::max(kPromptLowest, kPromptMargin + size.y * rect->pivot.y);
    const float top = canvasSize.y - kPromptMargin - size.y * (1.0f - rect->pivot.y);
    at.x = std::clamp(at.x, left, std::max(left, right));
    at.y = std::clamp(at.y, bottom, std::max(bottom, top));
    rect->anchorMin = rect->anchorMax = Vector2{0, 0};
    rect->anchoredPosition = at;
}
