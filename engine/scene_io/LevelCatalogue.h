// The level catalogue's records. Each level record names one level scene; the catalogue itself is
// the ordered list of records a component in the splash scene holds
// (std::vector<AssetRef<LevelSOS>>, written in the file as a list of record names). Two records
// may name the same scene, and a list may hold the same record twice: each is an entry of its own.
//
// Files: content/levels/NAME.json, e.g. {"sceneName": "Level1"}. The validator checks that the
// scene exists.
#pragma once

#include <string>

#include "engine/scene_io/ComponentRegistry.h"

struct LevelSOS {
    static constexpr const char* kAssetKind = "level";
    std::string sceneName;  // the level's scene, as the scene loader knows it
};

// Registers the record kind: files under content/levels/, named in fields as "level" assets.
inline void RegisterLevelRecords(ComponentRegistry& r) {
    r.AddData<LevelSOS>("LevelSOS", "levels").SceneNameField("sceneName", &LevelSOS::sceneName);
}
