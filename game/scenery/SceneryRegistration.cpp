// What scene files may say about the scenery movers, the capture tool and the building-scene tools.
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/scenery/BuildManager.h"
#include "game/scenery/CenterRotator.h"
#include "game/scenery/Cloud.h"
#include "game/scenery/HiResScreenShots.h"
#include "game/scenery/LookAtCamera.h"
#include "game/scenery/MovingForward.h"
#include "game/scenery/MovingObject.h"
#include "game/scenery/PrinterRaycast.h"
#include "game/scenery/RoofMovments.h"
#include "game/scenery/Rotator.h"

namespace {
// T is the concrete mover, registered under its own name; a T without one of these four members
// fails to compile.
template <class T> void AddSideToSide(ComponentRegistry& r, const char* name) {
    // SideToSideMover::Start takes speed and range as upper bounds and replaces them with its
    // random picks: a speed of 5 ends up between 2 and 5.
    r.Add<T>(name)
        .Field("speed", &T::speed)
        .Field("range", &T::range)
        .Field("centerPointX", &T::centerPointX)
        .Field("dirRight", &T::dirRight);
}
}  // namespace

// The quoted names are what scene files refer to, so a C++ member can be renamed freely while its
// string, odd spelling included, must stay.
void RegisterSceneryComponents(ComponentRegistry& r) {
    AddSideToSide<Cloud>(r, "Cloud");
    AddSideToSide<MovingObject>(r, "MovingObject");
    r.Add<MovingForward>("MovingForward")
        .Field("moveDirection", &MovingForward::moveDirection)
        .Field("speed", &MovingForward::speed);
    // rotateVector and speed multiply and both default to zero, so a prop turns only if the scene
    // sets both: (0, 0, 90) with speed 2 gives 180 degrees a second about z.
    r.Add<Rotator>("Rotator")
        .Field("rotateVector", &Rotator::rotateVector)
        .Field("speed", &Rotator::speed)
        .Field("selfRotation", &Rotator::selfRotation)
        .Field("isActive", &Rotator::isActive);
    // No fields: a scene can name this component but has nothing to set on it.
    r.Add<LookAtCamera>("LookAtCamera");

    r.Add<HiResScreenShots>("HiResScreenShots");

    r.Add<BuildManager>("BuildManager")
        .Field("buildParent", &BuildManager::buildParent)
        .Field("stage1", &BuildManager::stage1)
        .Field("stage2", &BuildManager::stage2);
    // Of these fields ballCount alone carries bounds: open below, kMaxLogs above.
    r.Add<PrinterRaycast>("PrinterRaycast")
        .Field("buildingLayer", &PrinterRaycast::buildingLayer)
        .Field("ballTemplate", &PrinterRaycast::ballTemplate)
        .Field("ballCount", &PrinterRaycast::ballCount, kNoLowerBound, kMaxLogs)
        .Field("spawnTimer", &PrinterRaycast::spawnTimer)
        .Field("spawnTime", &PrinterRaycast::spawnTime);
    r.Add<RoofMovments>("RoofMovments")
        .Field("minX", &RoofMovments::minX)
        .Field("maxX", &RoofMovments::maxX)
        .Field("moveSpeed", &RoofMovments::moveSpeed)
        .Field("dir", &RoofMovments::dir)
        .Field("movingright", &RoofMovments::movingright)
        .Field("stepAmount", &RoofMovments::stepAmount);
    r.Add<CenterRotator>("CenterRotator")
        .Field("rotatSpeed", &CenterRotator::rotatSpeed)
        .Field("stepAmount", &CenterRotator::stepAmount);
}
