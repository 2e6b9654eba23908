#include "game/ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"

Ref<UIManager> UIManager::sharedInstance;

namespace {
void ScreenShown(const char* name) { Trace::Emit("screen", {{"name", name}}); }
}  // namespace

void UIManager::Awake() {
    if (sharedInstance && sharedInstance.get() != this) {
        Destroy(gameObject());
        return;
    }
    sharedInstance = this;
}

void UIManager::Start() { ScreenShown("MainMenu"); }

void UIManager::OnClickStartGame() { ScreenShown("Hud"); }
void UIManager::OnClickRestart() {}
void UIManager::OnClickNextLevel() {}
void UIManager::OnClickSwitchHapticStatus() {}
void UIManager::OnClickSwitchAudioStatus() {}
void UIManager::SwitchHapticStatusImage(bool) {}
void UIManager::SwitchAudioStatusImage(bool) {}

void UIManager::ShowPreWinScreen() { ScreenShown("PreWin"); }
void UIManager::ShowWinScreen() { ScreenShown("Win"); }
void UIManager::ShowLoseScreen() { ScreenShown("Lose"); }
void UIManager::SwitchToFirstPhase() {}
void UIManager::SwitchToSecondPhase() {}

void UIManager::UpdateWoodRemaining() {}
void UIManager::UpdateStackWood() {}
void UIManager::UpdateItemWoodRemaining(bool) {}
void UIManager::Updateheight(int) {}
void UIManager::PlayHigherThanBestEffect() {}
