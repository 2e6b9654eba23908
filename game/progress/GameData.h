// GameData: the player's progress for the whole run. It keeps the save record in memory and
// survives every scene load.
//
// For now it keeps the default record and advances it in memory only; loading and writing the
// save file come with the progress screens and loader.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/progress/PlayerData.h"

class GameData : public ComponentBase<GameData> {
public:
    static Ref<GameData> sharedInstance;

    PlayerData playerDataInstance;

    void Awake() override;

    // Moves the record to the next level (the level number shown grows by one) and saves it.
    void AdvanceLevel();
};
