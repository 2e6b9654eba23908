#include "game/ui/PauseMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"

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
    if (panel) panel->SetActive(true);
    Trace::Emit("pause", {{"action", "pause"}});
}

void PauseMenu::OnClickResume() {
    if (!paused_) return;
    paused_ = false;
    Time::setTimeScale(timeScaleBefore_);
    if (panel) panel->SetActive(false);
    Trace::Emit("pause", {{"action", "resume"}});
}

void PauseMenu::OnClickRestart() {
    // The level sets its own time scale as it starts; the menu only has to get out of the way.
    OnClickResume();
    Trace::Emit("pause", {{"action", "restart"}});
    SceneManager::ReloadActiveScene();
}

void PauseMenu::OnClickQuit() {
    Trace::Emit("pause", {{"action", "quit"}});
    Application::Quit();
}
