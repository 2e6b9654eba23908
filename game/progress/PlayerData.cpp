// The save record's operations: see PlayerData.h.
//
//   new record
//   current level   growing the order behind a shuffle
//   moving on       advance, a new pass, shuffle, a chosen level number, back
//   other changes
#include "game/progress/PlayerData.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

int32_t SaturatingAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- new record ----

void PlayerData::CreateNewData(int levelCount) {
    money = 50;
    fakeLevelNumber = 1;
    realLevelIndex = 0;
    bestScore = 0;
    levelsOrder.clear();
    for (int i = 0; i < levelCount; ++i) levelsOrder.push_back(i);
    playerName = "Player";
    nameIsNull = false;
    tempNumber = 0;
}

// ---- current level ----

int PlayerData::GetCurrentLevel(int catalogueSize) {
    if (levelsOrder.size() < static_cast<size_t>(catalogueSize)) UpdateLevelOrdersMaintainingShuffle(catalogueSize);
    if (realLevelIndex < 0 || static_cast<size_t>(realLevelIndex) >= levelsOrder.size()) return -1;
    return levelsOrder[static_cast<size_t>(realLevelIndex)];
}

void PlayerData::UpdateLevelOrdersMaintainingShuffle(int catalogueSize) {
    const size_t n = static_cast<size_t>(catalogueSize);
    // New levels join behind the saved order in catalogue order; the next save writes them.
    for (size_t k = levelsOrder.size(); k < n; ++k) levelsOrder.push_back(static_cast<int32_t>(k));
}

// ---- moving on ----

bool PlayerData::AdvanceLevel(int catalogueSize) {
    // The shown number stops at the largest number the file can hold rather than turning negative.
    fakeLevelNumber = SaturatingAdd(fakeLevelNumber, 1);
    realLevelIndex = SaturatingAdd(realLevelIndex, 1);
    return realLevelIndex >= catalogueSize;
}

void PlayerData::StartNextPass() {
    realLevelIndex = resetLevelIndex;
    const bool outside = realLevelIndex < 0 || static_cast<size_t>(realLevelIndex) >= levelsOrder.size();
    if (outside && !levelsOrder.empty()) {
        Debug::LogWarning("resetLevelIndex " + std::to_string(resetLevelIndex) + " is outside the level order (" +
                          std::to_string(levelsOrder.size()) + " entries); play resumes at its first position");
        realLevelIndex = 0;
    }
}

void PlayerData::ShuffleLevelsOrder() {
    const int length = static_cast<int>(levelsOrder.size());
    if (length == 0) return;
    // Every position, the ones before the reset position included, swaps with one drawn from
    // [resetLevelIndex, length): the levels before it come back only late in the next pass.
    // A reset position outside the order (bad scene content) draws from the whole order.
    const int low = resetLevelIndex >= 0 && resetLevelIndex < length ? resetLevelIndex : 0;
    for (int i = 0; i < length; ++i) {
        const int j = Random::Range(low, length);
        std::swap(levelsOrder[static_cast<size_t>(i)], levelsOrder[static_cast<size_t>(j)]);
    }
}

void PlayerData::StartAtLevelNumber(int32_t levelNumber, int catalogueSize) {
    if (levelsOrder.size() < static_cast<size_t>(catalogueSize)) UpdateLevelOrdersMaintainingShuffle(catalogueSize);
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

void PlayerData::BackLevel() { realLevelIndex = std::max(0, SaturatingAdd(realLevelIndex, -1)); }

// ---- other changes ----

void PlayerData::AddCoin(int amount) { money = SaturatingAdd(money, amount); }

void PlayerData::SetName(std::string newName) {
    playerName = std::move(newName);
    nameIsNull = false;
}
