// What scene and template files may say about the launcher, the drag input, the log and the log
// stacks. Lists filled at run time (a stack's slots and logs, a log's gates) are not file data.
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/TextLabel.h"
#include "game/GameRegistration.h"
#include "game/logs/InputManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/logs/WoodStack.h"

// Binds the strings used in scene and template files to members of four component types, one
// chained Add per type. The string is the file's key and the member pointer is where the value
// lands, so renaming a C++ member leaves the format alone while changing a string does not;
// LevelChecks also looks up "PlayerManager", "maxX" and "initialNumberOfWoodPieces" by these
// spellings. Log counts carry kMaxLogs as an upper bound and no lower one. Run-time state is
// registered beside the settings: PlayerManager::Start overwrites currentWoodPieces, but a file
// that sets isCreating makes StartCreateAndShootWood return before it starts the routine.
void RegisterLogsComponents(ComponentRegistry& r) {
    r.Add<PlayerManager>("PlayerManager")
        .Field("gamePlayControlIsAiming", &PlayerManager::gamePlayControlIsAiming)
        .Field("isReadyForPhase2", &PlayerManager::isReadyForPhase2)
        .Field("movementSpeed", &PlayerManager::movementSpeed)
        .Field("maxX", &PlayerManager::maxX)
        .Field("minX", &PlayerManager::minX)
        .Field("initialNumberOfWoodPieces", &PlayerManager::initialNumberOfWoodPieces, kNoLowerBound, kMaxLogs)
        .Field("creationRate", &PlayerManager::creationRate)
        .Field("rotationSpeed", &PlayerManager::rotationSpeed)
        .Field("shootingPower", &PlayerManager::shootingPower)
        .Field("timeBeforeShooting", &PlayerManager::timeBeforeShooting)
        .Field("woodTemplate", &PlayerManager::woodTemplate)
        .Field("woodParent", &PlayerManager::woodParent)
        .Field("woodCreationPoint", &PlayerManager::woodCreationPoint)
        .Field("arrow", &PlayerManager::arrow)
        .Field("woodCreationPoint2", &PlayerManager::woodCreationPoint2)
        .Field("arrow2", &PlayerManager::arrow2)
        .Field("firstStack", &PlayerManager::firstStack)
        .Field("secondStack", &PlayerManager::secondStack)
        .Field("truck1", &PlayerManager::truck1)
        .Field("truck2", &PlayerManager::truck2)
        .Field("truckCounterLogText1", &PlayerManager::truckCounterLogText1)
        .Field("truckCounterLogText2", &PlayerManager::truckCounterLogText2)
        .Field("secondTruckEffect", &PlayerManager::secondTruckEffect)
        .Field("currentWoodPieces", &PlayerManager::currentWoodPieces, kNoLowerBound, kMaxLogs)
        .Field("isCreating", &PlayerManager::isCreating);

    // The touch area is in fractions and dragThreshold in raw pixels: on a screen 1000 pixels
    // wide, a touchAreaMax.x of 0.5 ends the area at pixel 500, edge included. The two drag
    // positions are not registered and both start at zero, so a file that sets dragging gives
    // FixedUpdate a move of 0 until a drag event arrives.
    r.Add<InputManager>("InputManager")
        .Field("dragging", &InputManager::dragging)
        .Field("touchAreaMin", &InputManager::touchAreaMin)
        .Field("touchAreaMax", &InputManager::touchAreaMax)
        .Field("dragThreshold", &InputManager::dragThreshold);

    // Besides fields, this type registers four member functions by name. Names count exactly as
    // spelled here, "isreachedDestination" and "DestryAfterTime" included.
    r.Add<WoodPiece>("WoodPiece")
        .Field("speed", &WoodPiece::speed)
        .Field("fireSpeed", &WoodPiece::fireSpeed)
        .Field("littlePushPower", &WoodPiece::littlePushPower)
        .Field("pushTime", &WoodPiece::pushTime)
        .Field("isBuilding", &WoodPiece::isBuilding)
        .Field("isPushed", &WoodPiece::isPushed)
        .Field("isreachedDestination", &WoodPiece::isreachedDestination)
        .Field("isFired", &WoodPiece::isFired)
        .Field("isReal", &WoodPiece::isReal)
        .Field("isMakingBuildAnimation", &WoodPiece::isMakingBuildAnimation)
        .Field("pushTimer", &WoodPiece::pushTimer)
        .Field("lastPosition", &WoodPiece::lastPosition)
        .Field("positionDestination", &WoodPiece::positionDestination)
        .Field("rotationDestination", &WoodPiece::rotationDestination)
        .Field("scaleDestination", &WoodPiece::scaleDestination)
        .Field("initialVelocity", &WoodPiece::initialVelocity)
        .Field("fireEffect", &WoodPiece::fireEffect)
        .Field("rig", &WoodPiece::rig)
        .Field("myCollider", &WoodPiece::myCollider)
        .Field("anim", &WoodPiece::anim)
        .Field("woodBuildingEffect", &WoodPiece::woodBuildingEffect)
        .Method("SwitchOnCollider", &WoodPiece::SwitchOnCollider)
        .Method("DisableAnimator", &WoodPiece::DisableAnimator)
        .Method("DestryAfterTime", &WoodPiece::DestryAfterTime)
        .Method("DestroyWood", &WoodPiece::DestroyWood);

    // On the stack set as PlayerManager's firstStack, Start replaces initialNumber with
    // initialNumberOfWoodPieces: 10 here and 30 there gives 30. Without myCollider on the
    // secondStack, SwitchToSecondPhase skips turning its collider off.
    r.Add<WoodStack>("WoodStack")
        .Field("heightStep", &WoodStack::heightStep)
        .Field("initialNumber", &WoodStack::initialNumber, kNoLowerBound, kMaxLogs)
        .Field("heightCounter", &WoodStack::heightCounter)
        .Field("ringCounterIndex", &WoodStack::ringCounterIndex)
        .Field("currentWoodIndex", &WoodStack::currentWoodIndex)
        .Field("myCollider", &WoodStack::myCollider);
}
