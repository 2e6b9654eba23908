// GameData: the player's progress for the whole run. It sits on one object of the splash scene with
// the level catalogue (LevelManager), survives every scene load, reads the save file once before
// its first frame (or starts and writes a new record), and writes the whole record whenever the
// progress changes through it. Before its first frame it also fixes the frame rate and has the
// splash screen load the current level.
//
// The record is a plain value (PlayerData.h); GameData owns it, tells it the catalogue's size and
// is the only part that writes it: each operation below that saves changes the record, then writes
// it whole.
//
// The save file is the data folder followed directly by PLAYER_DATA_FILE_NAME ("/player.xr"):
// written in one step with the previous file kept as a backup, and a damaged file set aside with
// one warning (PlayerDataFile.h). Each write sends a `save` trace event with the whole record.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataFile.h"

class ComponentRegistry;

class GameData : public ComponentBase<GameData>, public SharedInstance<GameData> {
public:
    using PlayerData = ::PlayerData;  // the record is GameData's own in the file: GameData+PlayerData

    // The save is loaded before any level's set-up reads it (GameManager is -300), also when a
    // level is loaded in place of the splash before the first frame.
    static constexpr int kExecutionOrder = -400;

    // The record in memory. Until the load it holds the default record stored in the scene, whose
    // resetLevelIndex a new record keeps.
    PlayerData playerDataInstance;

    // Set before the first frame to start this run at a chosen level number (a development run
    // option): right after the load the record is moved there (PlayerData::StartAtLevelNumber)
    // and written, so the level's layouts, labels and reports all see that number.
    std::optional<int32_t> startAtLevelNumber;

    void Awake() override;
    void Start() override;

    // The number of levels the record's order has to cover: the size of the level catalogue
    // (LevelManager::Catalogue). A record kept without one (a level scene played on its own) takes
    // its own order's length, so the order never grows and play wraps at its end.
    int CatalogueSize() const;

    // ---- operations that save ----
    // For controls: writes the record now.
    void SaveAllData();
    // The win's step (GameManager::Win): one position on, then written. Past the last position the
    // order is shuffled and written first, then play resumes at resetLevelIndex and the record is
    // written again.
    void AdvanceLevel();
    void ShuffleLevelsOrder();
    void BackLevel();
    void AddCoin(int amount);
    void SaveName(std::string newName);

private:
    friend void RegisterProgressComponents(ComponentRegistry& r);

    void SavePlayerData();
    void LoadPlayerData();
    PlayerDataFile& FileAt(const std::string& filePath);

    std::string PLAYER_DATA_FILE_NAME = "/player.xr";  // begins with the separator
    std::string path;                                  // the file last loaded or saved

    // Kept between saves so a folder that cannot be written is warned about once, not every win.
    std::optional<PlayerDataFile> file_;
};
