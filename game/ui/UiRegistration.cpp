#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/ui/UIManager.h"

void RegisterGameUiComponents(ComponentRegistry& r) {
    r.Add<UIManager>("UIManager")
        .Method("OnClickStartGame", &UIManager::OnClickStartGame)
        .Method("OnClickRestart", &UIManager::OnClickRestart)
        .Method("OnClickNextLevel", &UIManager::OnClickNextLevel)
        .Method("OnClickSwitchHapticStatus", &UIManager::OnClickSwitchHapticStatus)
        .Method("OnClickSwitchAudioStatus", &UIManager::OnClickSwitchAudioStatus);
}
