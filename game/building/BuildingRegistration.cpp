#include "engine/render/ParticleSystem.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/building/Item.h"

void RegisterBuildingComponents(ComponentRegistry& r) {
    r.Add<Item>("Item")
        .Field("bulkAmount", &Item::bulkAmount)
        .Field("sourceheight", &Item::sourceheight)
        .Field("heightStep", &Item::heightStep)
        .Field("logsParent", &Item::logsParent)
        .Field("transparentModel", &Item::transparentModel)
        .Field("realModel", &Item::realModel)
        .Field("confittiEffect", &Item::confittiEffect)
        .Method("Complete", &Item::Complete)
        .Method("PlayConfitti", &Item::PlayConfitti)
        .Method("ShootAndDestroyLogs", &Item::ShootAndDestroyLogs)
        .Method("ShowRealModel", &Item::ShowRealModel);
}
