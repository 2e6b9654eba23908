// The player's saved progress: coins, the level number shown, where the player stands in the level
// order, the order itself, the best tower score and the player's name. GameData keeps one of these
// in memory for the whole run and PlayerDataFile writes it to "player.xr" as the record
// `GameData+PlayerData` of the binary object serializer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlayerDataFile;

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

    // Starts the progress of a new player with a catalogue of LEVELCOUNT levels, played in
    // catalogue order. resetLevelIndex is left as the default record has it.
    void CreateNewData(int levelCount);

    void SetBestScore(int best) { bestScore = best; }  // does not save
    int GetBestScore() const { return bestScore; }

    bool operator==(const PlayerData&) const = default;

private:
    friend class PlayerDataFile;
    int32_t tempNumber = 0;  // reserved: written to and read from the file, used by nothing
};
