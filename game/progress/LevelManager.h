// LevelManager: the level catalogue, the ordered list of level records (content/levels/NAME.json),
// each naming one level scene. A level's catalogue index is its position in the list; the save
// record's order says which index is played when. It sits on GameData's object in the splash scene
// and lives as long as it does.
//
// The win screen's continue control calls LoadLevel, which loads the scene of the (already
// advanced) current level.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/LevelCatalogue.h"

class PlayerData;

class LevelManager : public ComponentBase<LevelManager>, public SharedInstance<LevelManager> {
public:
    std::vector<AssetRef<LevelSOS>> levels;  // filled in the scene

    void Awake() override;

    // Loads the current level's scene at once, in place of the level scene. A current level that
    // is not in the catalogue loads nothing (one error line says why).
    void LoadLevel();

    // The catalogue the save record indexes: the one beside GameData, else the registered one.
    static LevelManager* Catalogue();
    // The record of RECORD's current level (the order grows to CATALOGUESIZE first, as
    // GameData::CatalogueSize gives it), or null with one error line saying why there is none.
    const LevelSOS* CurrentEntry(PlayerData& record, int catalogueSize) const;
};
