// What scene files may say about the screens: every UIManager reference, the four controls the
// buttons bind, and the canvas fitting.
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/ui/CanvasScaleOnly.h"
#include "game/ui/FeedbackManager.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UIManager.h"

// Builds the table that ties the names written in scene files to C++ members, for four component
// types. Each `Add` call names a type, and the calls chained to it pair a string with a pointer to
// a data member (`Field`) or to a handler (`Method`). The compiler checks the pointers but not the
// strings, so renaming a member here leaves its string, and the scenes that use it, as they were.
// Odd spellings such as `playerWoodRemainning` are therefore part of the scene format and must
// change in both places together. Members left out, such as `ShowWinScreen` or the private count
// state, get no name here and are reached from code.
void RegisterGameUiComponents(ComponentRegistry& r) {
    r.Add<UIManager>("UIManager")
        .Field("mainMenu", &UIManager::mainMenu)
        .Field("hud", &UIManager::hud)
        .Field("lose", &UIManager::lose)
        .Field("win", &UIManager::win)
        .Field("input", &UIManager::input)
        .Field("levelnum", &UIManager::levelnum)
        .Field("playerAllMoney", &UIManager::playerAllMoney)
        .Field("hapticStatus", &UIManager::hapticStatus)
        .Field("hapticOn", &UIManager::hapticOn)
        .Field("hapticOff", &UIManager::hapticOff)
        .Field("audioStatus", &UIManager::audioStatus)
        .Field("audioOn", &UIManager::audioOn)
        .Field("audioOff", &UIManager::audioOff)
        .Field("playerWoodRemainning", &UIManager::playerWoodRemainning)
        .Field("secondStackWood", &UIManager::secondStackWood)
        .Field("itemWoodRemainning", &UIManager::itemWoodRemainning)
        .Field("levelnumLose", &UIManager::levelnumLose)
        .Field("restartButton", &UIManager::restartButton)
        .Field("loseLogo", &UIManager::loseLogo)
        .Field("preWinPanel", &UIManager::preWinPanel)
        .Field("winPanel", &UIManager::winPanel)
        .Field("levelnumWin", &UIManager::levelnumWin)
        .Field("height", &UIManager::height)
        .Field("bestheight", &UIManager::bestheight)
        .Field("heightPanel", &UIManager::heightPanel)
        .Field("continueButton", &UIManager::continueButton)
        .Field("winLogo", &UIManager::winLogo)
        .Field("tapPrompt", &UIManager::tapPrompt)
        .Field("tapPromptTarget", &UIManager::tapPromptTarget)
        .Field("loseReason", &UIManager::loseReason)
        .Field("winScore", &UIManager::winScore)
        .Field("newBest", &UIManager::newBest)
        .Field("scoreCountTime", &UIManager::scoreCountTime)
        .Field("treasureShowTime", &UIManager::treasureShowTime)
        .Method("OnClickStartGame", &UIManager::OnClickStartGame)
        .Method("OnClickRestart", &UIManager::OnClickRestart)
        .Method("OnClickNextLevel", &UIManager::OnClickNextLevel)
        .Method("OnClickSwitchHapticStatus", &UIManager::OnClickSwitchHapticStatus)
        .Method("OnClickSwitchAudioStatus", &UIManager::OnClickSwitchAudioStatus);
    // `OnClickRestart` is also a handler name under UIManager. Each entry holds a pointer to its
    // own class's member, so the same string leads to a different function depending on the
    // component a button is bound to.
    r.Add<PauseMenu>("PauseMenu")
        .Field("panel", &PauseMenu::panel)
        .Field("hint", &PauseMenu::hint)
        .Method("OnClickResume", &PauseMenu::OnClickResume)
        .Method("OnClickRestart", &PauseMenu::OnClickRestart)
        .Method("OnClickQuit", &PauseMenu::OnClickQuit);
    // Fields only: with no `Method` entry, this registration gives a scene button no handler to
    // bind on this type.
    r.Add<FeedbackManager>("FeedbackManager")
        .Field("popLabels", &FeedbackManager::popLabels)
        .Field("popShadows", &FeedbackManager::popShadows)
        .Field("flash", &FeedbackManager::flash)
        .Field("puff", &FeedbackManager::puff)
        .Field("smoke", &FeedbackManager::smoke)
        .Field("burst", &FeedbackManager::burst)
        .Field("sparkle", &FeedbackManager::sparkle)
        .Field("confetti", &FeedbackManager::confetti)
        .Field("popLife", &FeedbackManager::popLife)
        .Field("popRise", &FeedbackManager::popRise)
        .Field("daySkyTop", &FeedbackManager::daySkyTop)
        .Field("daySkyBottom", &FeedbackManager::daySkyBottom);
    // A new component type needs its own `Add` chain in this function, with its header included
    // above.
    r.Add<CanvasScaleOnly>("CanvasScaleOnly").Field("mainCanvas", &CanvasScaleOnly::mainCanvas);
}
