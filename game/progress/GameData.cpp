#include "game/progress/GameData.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataFolder.h"

Ref<GameData> GameData::sharedInstance;

void GameData::Awake() {
    if (sharedInstance && sharedInstance.get() != this) {
        Destroy(gameObject());
    } else {
        sharedInstance = this;
    }
    DontDestroyOnLoad(gameObject());
}

void GameData::AdvanceLevel() {
    PlayerData& d = playerDataInstance;
    d.fakeLevelNumber += 1;
    d.realLevelIndex += 1;
    // Past the end of the order, play carries on where the order says it resumes.
    if (!d.levelsOrder.empty() && d.realLevelIndex >= static_cast<int>(d.levelsOrder.size()))
        d.realLevelIndex = d.resetLevelIndex;
    Trace::Emit("save", {{"path", DataFolder::File("player.xr")},
                         {"money", d.money},
                         {"fakeLevelNumber", d.fakeLevelNumber},
                         {"realLevelIndex", d.realLevelIndex},
                         {"bestScore", d.bestScore},
                         {"resetLevelIndex", d.resetLevelIndex},
                         {"levelsOrder", d.levelsOrder},
                         {"playerName", d.playerName}});
}
