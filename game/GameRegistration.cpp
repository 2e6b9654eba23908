/*
 * Passes one registry through each game folder's registration function in turn, then calls the
 * level checks' own registration, which takes no registry.
 */
#include "game/GameRegistration.h"

#include "game/flow/LevelChecks.h"

#include "engine/scene_io/ComponentRegistry.h"

void RegisterGameComponents(ComponentRegistry& r) {
    RegisterFlowComponents(r);
    RegisterLogsComponents(r);
    RegisterTrackComponents(r);
    RegisterBuildingComponents(r);
    RegisterTowerComponents(r);
    RegisterGameUiComponents(r);
    RegisterGameAudioComponents(r);
    RegisterProgressComponents(r);
    RegisterSceneryComponents(r);
    RegisterLevelChecks();
}
