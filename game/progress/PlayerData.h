// The player's saved progress: coins, the level number shown, where the player stands in the level
// order, the order itself, the best tower score and the player's name. GameData keeps one of these
// in memory for the whole run and PlayerDataFile writes it to "player.xr" as the record
// `GameData+PlayerData` of the binary object serializer.
//
// A plain value: its operations change the record and nothing else. The operations that depend on
// the level catalogue take its size; GameData, which owns the record, passes it, and writes the
// record after every operation that saves (GameData.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlayerData {
public:
    // Fields in the order the save file lists them. The initial values are the default record a
    // scene starts from when it sets nothing.
    int32_t money = 50;            // coins, shown in the main menu
    int32_t fakeLevelNumber = 1;   // level number the player sees; grows by 1 per win
    int32_t realLevelIndex = 0;    // position in levelsOrder of the current level
    int32_t bestScore = 0;         // best final-tower height score
    int32_t resetLevelIndex = 0;   // where play resumes after the last position of the order
    std::vector<int32_t> levelsOrder;  // entry k: catalogue index of the level at position k
    std::string playerName = "Player";
    int32_t tempNumber = 0;  // reserved: written to and read from the file, used by nothing
    // The file held no name at all (the serializer's null), which is written back as such while
    // the name stays empty.
    bool nameIsNull = false;

    // Starts the progress of a new player, playing a catalogue of LEVELCOUNT levels in its own
    // order. resetLevelIndex is left as the default record has it.
    void CreateNewData(int levelCount);

    // The catalogue index of the level to play now, with a catalogue of CATALOGUESIZE levels.
    // Levels added to the catalogue since the order was saved are first appended to it (not saved
    // until the next save). -1 when the position lies outside the order, which a loaded record
    // never does.
    int GetCurrentLevel(int catalogueSize);
    // Shuffles the order for the next pass.
    void ShuffleLevelsOrder();
    // After a win: the shown number grows and play moves one position on. True when that passes
    // the last level of a catalogue of CATALOGUESIZE: a new pass is due, which the owner begins
    // (the shuffle, written, then StartNextPass).
    [[nodiscard]] bool AdvanceLevel(int catalogueSize);
    // The next pass resumes at resetLevelIndex (at the first position when that lies outside the
    // order).
    void StartNextPass();
    // Puts the record where a player stands after LEVELNUMBER - 1 wins: the shown number is
    // LEVELNUMBER and the position is the one those wins lead to in this order (the first pass in
    // order, later passes from resetLevelIndex on), with a catalogue of CATALOGUESIZE levels. The
    // order itself is kept: the reshuffles of the skipped passes are not replayed. Level numbers
    // below 1 stand at the first position.
    void StartAtLevelNumber(int32_t levelNumber, int catalogueSize);
    // One position back (never before the first). The shown number stays.
    void BackLevel();
    void AddCoin(int amount);
    void SetName(std::string newName);
    void SetBestScore(int best) { bestScore = best; }
    int GetBestScore() const { return bestScore; }

    bool operator==(const PlayerData&) const = default;

private:
    // Grows the order to CATALOGUESIZE, keeping the saved (maybe shuffled) part in front.
    void UpdateLevelOrdersMaintainingShuffle(int catalogueSize);
};
