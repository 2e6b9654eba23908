// The save record's operations: see PlayerData.h.
//
//   catalogue       how many levels the order has to cover
//   new record
//   current level   growing the order behind a shuffle
//   moving on       advance, shuffle, back
//   other saves
#include "game/progress/PlayerData.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelManager.h"

namespace {

// ---- catalogue ----

// The number of levels the record's order has to cover. In the game this is the LevelManager's
// catalogue; a record kept without one (a level scene played on its own) takes its own order's
// length, so it never grows, and play wraps at the order's end.
int CatalogueSize(const PlayerData& record) {
    if (LevelManager* catalogue = LevelManager::Catalogue())
        return static_cast<int>(std::min<size_t>(catalogue->levels.size(), INT32_MAX));
    return static_cast<int>(record.levelsOrder.size());
}

int32_t SaturatingAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- new record ----

void PlayerData::CreateNewData() { CreateNewData(CatalogueSize(*this)); }

void PlayerData::CreateNewData(int levelCount) {
    money = 50;
    fakeLevelNumber = 1;
    realLevelIndex = 0;
    bestScore = 0;
    levelsOrder.clear();
    for (int i = 0; i < levelCount; ++i) levelsOrder.push_back(i);
    playerName = "Player";
    nameIsNull_ = false;
    tempNumber = 0;
}

// ---- current level ----

int PlayerData::GetCurrentLevel() {
    if (levelsOrder.size() < static_cast<size_t>(CatalogueSize(*this))) UpdateLevelOrdersMaintainingShuffle();
    if (realLevelIndex < 0 || static_cast<size_t>(realLevelIndex) >= levelsOrder.size()) return -1;
    return levelsOrder[static_cast<size_t>(realLevelIndex)];
}

void PlayerData::UpdateLevelOrdersMaintainingShuffle() {
    const size_t n = static_cast<size_t>(CatalogueSize(*this));
    // New levels join behind the saved order in catalogue order; the next save writes them.
    for (size_t k = levelsOrder.size(); k < n; ++k) levelsOrder.push_back(static_cast<int32_t>(k));
}

// ---- moving on ----

void PlayerData::ShuffleLevelsOrder() {
    const int length = static_cast<int>(levelsOrder.size());
    if (length > 0) {
        // Every position, the ones before the reset position included, swaps with one drawn from
        // [resetLevelIndex, length): the levels before it come back only late in the next pass.
        // A reset position outside the order (bad scene content) draws from the whole order.
        const int low = resetLevelIndex >= 0 && resetLevelIndex < length ? resetLevelIndex : 0;
        for (int i = 0; i < length; ++i) {
            const int j = Random::Range(low, length);
            std::swap(levelsOrder[static_cast<size_t>(i)], levelsOrder[static_cast<size_t>(j)]);
        }
    }
    Save();
}

void PlayerData::AdvanceLevel() {
    // The shown number stops at the largest number the file can hold rather than turning negative.
    fakeLevelNumber = SaturatingAdd(fakeLevelNumber, 1);
    realLevelIndex = SaturatingAdd(realLevelIndex, 1);
    if (realLevelIndex >= CatalogueSize(*this)) {
        // A new pass: the order that is shuffled is the one GameData writes (this one, in the game).
        GameData* data = GameData::sharedInstance.get();
        (data ? data->playerDataInstance : *this).ShuffleLevelsOrder();
        realLevelIndex = resetLevelIndex;
        const bool outside = realLevelIndex < 0 || static_cast<size_t>(realLevelIndex) >= levelsOrder.size();
        if (outside && !levelsOrder.empty()) {
            Debug::LogWarning("resetLevelIndex " + std::to_string(resetLevelIndex) + " is outside the level order (" +
                              std::to_string(levelsOrder.size()) + " entries); play resumes at its first position");
            realLevelIndex = 0;
        }
    }
    Save();
}

void PlayerData::StartAtLevelNumber(int32_t levelNumber) {
    if (levelsOrder.size() < static_cast<size_t>(CatalogueSize(*this))) UpdateLevelOrdersMaintainingShuffle();
    fakeLevelNumber = levelNumber;
    const int64_t length = static_cast<int64_t>(levelsOrder.size());
    const int64_t wins = std::max<int64_t>(0, int64_t{levelNumber} - 1);
    if (length == 0 || wins < length) {
        realLevelIndex = static_cast<int32_t>(length == 0 ? 0 : wins);
        return;
    }
    // Past the first pass every pass runs from the reset position to the end of the order.
    const int64_t reset = resetLevelIndex >= 0 && resetLevelIndex < length ? resetLevelIndex : 0;
    realLevelIndex = static_cast<int32_t>(reset + (wins - length) % (length - reset));
}

void PlayerData::BackLevel() {
    realLevelIndex = std::max(0, SaturatingAdd(realLevelIndex, -1));
    Save();
}

// ---- other saves ----

void PlayerData::AddCoin(int amount) {
    money = SaturatingAdd(money, amount);
    Save();
}

void PlayerData::SaveName(std::string newName) {
    playerName = std::move(newName);
    nameIsNull_ = false;
    Save();
}

void PlayerData::Save() {
    if (GameData* data = GameData::sharedInstance.get()) data->SavePlayerData();
}
