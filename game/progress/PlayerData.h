// The player's saved progress: coins, the level number shown, where the player stands in the level
// order, the order itself, the best tower score and the player's name. GameData keeps one of these
// in memory for the whole run and PlayerDataFile writes it to "player.xr" as the record
// `GameData+PlayerData` of the binary object serializer.
//
// Every operation that "saves" writes GameData::sharedInstance's record through GameData (nothing
// is written without a live GameData). The level catalogue the record indexes is the LevelManager
// beside GameData in the splash scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlayerDataFile;
class GameData;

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

    // Starts the progress of a new player, playing the catalogue in its own order.
    // resetLevelIndex is left as the default record has it.
    void CreateNewData();
    // The same for a catalogue of LEVELCOUNT levels (the save file uses this when it has to start
    // over without asking the catalogue again).
    void CreateNewData(int levelCount);

    // The catalogue index of the level to play now. Levels added to the catalogue since the order
    // was saved are first appended to it (not saved until the next save). -1 when the position lies
    // outside the order, which a loaded record never does.
    int GetCurrentLevel();
    // Shuffles the order for the next pass, then saves.
    void ShuffleLevelsOrder();
    // After a win: the shown number grows, play moves one position on (and past the last position
    // of the order, reshuffles and resumes at resetLevelIndex), then saves.
    void AdvanceLevel();
    // Puts the record where a player stands after LEVELNUMBER - 1 wins: the shown number is
    // LEVELNUMBER and the position is the one those wins lead to in this order (the first pass in
    // order, later passes from resetLevelIndex on). The order itself is kept: the reshuffles of
    // the skipped passes are not replayed. Does not save. Level numbers below 1 stand at the first
    // position.
    void StartAtLevelNumber(int32_t levelNumber);
    // One position back (never before the first), then saves. The shown number stays.
    void BackLevel();
    void AddCoin(int amount);  // then saves
    void SaveName(std::string newName);  // then saves
    void Save();
    void SetBestScore(int best) { bestScore = best; }  // does not save
    int GetBestScore() const { return bestScore; }

    bool operator==(const PlayerData&) const = default;

private:
    friend class PlayerDataFile;
    friend class GameData;
    // Grows the order to the catalogue's size, keeping the saved (maybe shuffled) part in front.
    void UpdateLevelOrdersMaintainingShuffle();

    int32_t tempNumber = 0;  // reserved: written to and read from the file, used by nothing
    // The file held no name at all (the serializer's null), which is written back as such while
    // the name stays empty.
    bool nameIsNull_ = false;
};
