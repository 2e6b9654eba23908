#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/progress/GameData.h"

void RegisterProgressComponents(ComponentRegistry& r) {
    r.Add<GameData>("GameData");
}
