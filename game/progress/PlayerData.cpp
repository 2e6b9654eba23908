#include "game/progress/PlayerData.h"

void PlayerData::CreateNewData(int levelCount) {
    money = 50;
    fakeLevelNumber = 1;
    realLevelIndex = 0;
    bestScore = 0;
    levelsOrder.clear();
    for (int i = 0; i < levelCount; ++i) levelsOrder.push_back(i);
    playerName = "Player";
    tempNumber = 0;
}
