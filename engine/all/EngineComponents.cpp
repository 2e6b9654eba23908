// Every engine module's components in one registry. This lives apart from engine_scene_io so the
// loader itself needs no physics, rendering or audio.
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/LevelCatalogue.h"

void RegisterEngineComponents(ComponentRegistry& r) {
    RegisterPhysicsComponents(r);
    RegisterAnimComponents(r);
    RegisterRenderComponents(r);
    RegisterUiComponents(r);
    RegisterAudioComponents(r);
    // The level records under content/levels/, so every program reads the catalogue the same way.
    RegisterLevelRecords(r);
}
