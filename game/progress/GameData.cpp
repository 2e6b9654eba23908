// GameData: see GameData.h.
//
//   set-up       registration, keep-alive, the first frame (load, then the splash's level)
//   the record   the catalogue's size and the operations that save
//   the file     save and load, with the `save` trace event
#include "game/progress/GameData.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataFolder.h"
#include "game/GameEvents.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SplashManager.h"

namespace {

void TraceRecord(TraceEvent ev, const std::string& path, const PlayerData& r, const char* source = nullptr) {
    nlohmann::json fields = {{"path", path},
                             {"money", r.money},
                             {"fakeLevelNumber", r.fakeLevelNumber},
                             {"realLevelIndex", r.realLevelIndex},
                             {"bestScore", r.bestScore},
                             {"resetLevelIndex", r.resetLevelIndex},
                             {"levelsOrder", r.levelsOrder},
                             {"playerName", r.playerName},
                             {"tempNumber", r.tempNumber}};
    if (source) fields["source"] = source;
    Trace::Emit(ev, std::move(fields));
}

void TraceSave(const std::string& path, const PlayerData& r) { TraceRecord(GameEvents::kSave, path, r); }

}  // namespace

// ---- set-up ----

void GameData::Awake() {
    ClaimSharedInstance();
    DontDestroyOnLoad(gameObject());
}

void GameData::Start() {
    Time::setTargetFrameRate(60);
    LoadPlayerData();
    // Without a catalogue (a level scene that brings its own GameData) there is nothing to load.
    LevelManager* catalogue = LevelManager::sharedInstance.get();
    if (!catalogue) return;
    const LevelSOS* level = catalogue->CurrentEntry(playerDataInstance, CatalogueSize());
    if (!level) return;
    // Started with --scene, the level has already replaced the splash and its splash manager.
    if (SplashManager* splash = SplashManager::sharedInstance.get()) splash->LoadLevel(level->sceneName);
}

// ---- the record ----

int GameData::CatalogueSize() const {
    if (LevelManager* catalogue = LevelManager::Catalogue())
        return static_cast<int>(std::min<size_t>(catalogue->levels.size(), INT32_MAX));
    return static_cast<int>(playerDataInstance.levelsOrder.size());
}

void GameData::SaveAllData() { SavePlayerData(); }

void GameData::AdvanceLevel() {
    if (playerDataInstance.AdvanceLevel(CatalogueSize())) {
        // The shuffled order is written while the position still stands past the order's end.
        ShuffleLevelsOrder();
        playerDataInstance.StartNextPass();
    }
    SavePlayerData();
}

void GameData::ShuffleLevelsOrder() {
    playerDataInstance.ShuffleLevelsOrder();
    SavePlayerData();
}

void GameData::BackLevel() {
    playerDataInstance.BackLevel();
    SavePlayerData();
}

void GameData::AddCoin(int amount) {
    playerDataInstance.AddCoin(amount);
    SavePlayerData();
}

void GameData::SaveName(std::string newName) {
    playerDataInstance.SetName(std::move(newName));
    SavePlayerData();
}

// ---- the file ----

PlayerDataFile& GameData::FileAt(const std::string& filePath) {
    if (!file_ || file_->path() != filePath)
        file_.emplace(filePath, [](const std::string& line) { Debug::LogWarning(line); });
    return *file_;
}

void GameData::SavePlayerData() {
    path = DataFolder::Path() + PLAYER_DATA_FILE_NAME;
    FileAt(path).Save(playerDataInstance);
    TraceSave(path, playerDataInstance);
}

void GameData::LoadPlayerData() {
    path = DataFolder::Path() + PLAYER_DATA_FILE_NAME;
    // The catalogue's size judges the saved positions; without a catalogue they are not judged.
    LevelManager* catalogue = LevelManager::Catalogue();
    const int levelCount = catalogue ? static_cast<int>(catalogue->levels.size()) : 0;
    // A new record keeps the scene's reset position, and a saved one outside the catalogue is
    // replaced by it: a bad one in the scene would reach every record the game writes.
    PlayerData& defaults = playerDataInstance;
    if (levelCount > 0 && (defaults.resetLevelIndex < 0 || defaults.resetLevelIndex >= levelCount)) {
        Debug::LogWarning("GameData: the stored resetLevelIndex " + std::to_string(defaults.resetLevelIndex) +
                          " is outside the " + std::to_string(levelCount) + " levels of the catalogue; using 0");
        defaults.resetLevelIndex = 0;
    }
    PlayerDataLoad load = FileAt(path).Load(defaults, levelCount);
    playerDataInstance = std::move(load.record);
    // Any record that did not come from the file itself (a new one, or the backup's) has just been
    // written under the save's name.
    if (load.source != PlayerDataLoad::Source::File) TraceSave(path, playerDataInstance);
    const char* source = load.source == PlayerDataLoad::Source::File     ? "file"
                         : load.source == PlayerDataLoad::Source::Backup ? "backup"
                                                                         : "new";
    TraceRecord(GameEvents::kLoad, path, playerDataInstance, source);
    if (startAtLevelNumber) {
        playerDataInstance.StartAtLevelNumber(*startAtLevelNumber, CatalogueSize());
        SavePlayerData();
    }
}
