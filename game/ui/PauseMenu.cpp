#include "game/ui/PauseMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "game/GameEvents.h"

void PauseMenu::Awake() {
    if (!ClaimSharedInstance()) return;
    if (panel) panel->SetActive(false);
}

void PauseMenu::Update() {
    if (!Input::GetKeyDown("escape")) return;
    if (paused_) OnClickResume();
    else Pause();
}

void PauseMenu::Pause() {
    if (paused_) return;
    paused_ = true;
    timeScaleBefore_ = Time::timeScale();
    Time::setTimeScale(0);
    // A phone has no Escape key: the hint names what the player's own input can do.
    if (hint) hint->text = Input::lastPointerWasTouch() ? "Tap RESUME to play on" : "Esc to resume";
    if (panel) panel->SetActive(true);
    Trace::Emit(GameEvents::kPause, {{"action", "pause"}});
}

void PauseMenu::OnClickResume() {
    if (!paused_) return;
    paused_ = false;
    Time::setTimeScale(timeScaleBefore_);
    if (panel) panel->SetActive(false);
    Trace::Emit(GameEvents::kPause, {{"action", "resume"}});
}

void PauseMenu::OnClickRestart() {
    // The level sets its own time scale as it starts; the menu only has to get out of the way.
    OnClickResume();
    // From a paused game the trace reads "resume", then "restart", since OnClickResume emits its
    // own event first.
    Trace::Emit(GameEvents::kPause, {{"action", "restart"}});
    SceneManager::ReloadActiveScene();
}

void PauseMenu::OnClickQuit() {
    // Emitted before Quit is called; paused_ and the time scale stay as they are.
    Trace::Emit(GameEvents::kPause, {{"action", "quit"}});
    Application::Quit();
}
