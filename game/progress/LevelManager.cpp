/*
 * Turns the record's position into a level in two lookups: position to catalogue index through the
 * record's order, then index to an entry of `levels`. A failed lookup logs its own error and gives
 * null, on which LoadLevel requests no scene change.
 */
#include "game/progress/LevelManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/progress/GameData.h"

void LevelManager::Awake() { ClaimSharedInstance(); }

LevelManager* LevelManager::Catalogue() {
    // The result is null when neither source has a catalogue, so callers must check it.
    if (GameData* data = GameData::sharedInstance.get())
        if (auto* beside = data->GetComponent<LevelManager>()) return beside;
    return sharedInstance.get();
}

const LevelSOS* LevelManager::CurrentEntry(PlayerData& record, int catalogueSize) const {
    // This call may lengthen the record's order, so it must precede the size test below.
    const int index = record.GetCurrentLevel(catalogueSize);
    const std::string failed = "Cannot load the current level: ";
    // A negative index alone is ambiguous: with order {0, 1}, position 2 gives -1 and is reported
    // here, while a negative entry stored at a valid position falls through to the catalogue
    // check.
    if (index < 0 && (record.realLevelIndex < 0 || static_cast<size_t>(record.realLevelIndex) >= record.levelsOrder.size())) {
        Debug::LogError(failed + "position " + std::to_string(record.realLevelIndex) + " is outside the level order (" +
                        std::to_string(record.levelsOrder.size()) + " entries); no level loaded");
        return nullptr;
    }
    // The size passed in need not equal this list's length, so the index is checked against the
    // list itself.
    if (index < 0 || static_cast<size_t>(index) >= levels.size()) {
        Debug::LogError(failed + "catalogue index " + std::to_string(index) + " is outside the catalogue (" +
                        std::to_string(levels.size()) + " levels); no level loaded");
        return nullptr;
    }
    const AssetRef<LevelSOS>& entry = levels[static_cast<size_t>(index)];
    const LevelSOS* level = entry.get();
    if (!level) {
        Debug::LogError(failed + "the level record '" + entry.name + "' at catalogue index " + std::to_string(index) +
                        " cannot be found; no level loaded");
        return nullptr;
    }
    return level;
}

void LevelManager::LoadLevel() {
    GameData* data = GameData::sharedInstance.get();
    if (!data) {
        Debug::LogError("Cannot load the current level: there is no save record (no GameData); no level loaded");
        return;
    }
    if (const LevelSOS* level = CurrentEntry(data->playerDataInstance, data->CatalogueSize()))
        SceneManager::LoadScene(level->sceneName);
}
