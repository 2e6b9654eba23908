// What scene and template files may say about the item, the hand, building pieces and hidden
// items, and the methods controls and animation events may call on them.
#include "engine/anim/Animator.h"
#include "engine/render/MaterialField.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/building/Hand.h"
#include "game/building/Item.h"
#include "game/building/ItemHidden.h"
#include "game/building/LogItemBuildingPiece.h"

void RegisterBuildingComponents(ComponentRegistry& r) {
    // bulkAmount is how many reference points the hand-driven build passes in a frame. The build
    // raises its counter before comparing, so 0 or less acts like 1. The file's value lasts until
    // StopBuild sets 2 or a finished speed-up ramp sets 3 or 7.
    r.Add<Item>("Item")
        .Field("bulkAmount", &Item::bulkAmount, kNoLowerBound, kMaxLogs)
        .Field("sourceheight", &Item::sourceheight)
        .Field("heightStep", &Item::heightStep)
        .Field("logsParent", &Item::logsParent)
        .Field("transparentModel", &Item::transparentModel)
        .Field("realModel", &Item::realModel)
        .Field("confittiEffect", &Item::confittiEffect)
        .Field("handTemplate", &Item::handTemplate)
        .Method("Complete", &Item::Complete)
        .Method("PlayConfitti", &Item::PlayConfitti)
        .Method("ShootAndDestroyLogs", &Item::ShootAndDestroyLogs)
        .Method("ShowRealModel", &Item::ShowRealModel)
        .Method("StartBuild", &Item::StartBuild)
        .Method("StopBuild", &Item::StopBuild)
        .Method("NotEnoughBalls", &Item::NotEnoughBalls);

    // Item::TakeHand looks for this component on its copy of handTemplate and destroys a copy
    // without one, so no build starts. Hand::Start overwrites anim with the animator on the hand's
    // own object, and a handSpeed left at 0 keeps the hand where it was placed.
    r.Add<Hand>("Hand")
        .Field("anim", &Hand::anim)
        .Field("handSpeed", &Hand::handSpeed)
        .Method("CloseHand", &Hand::CloseHand);

    // Files refer to members by the quoted names, odd spellings included, so changing one here
    // means changing the files that use it.
    r.Add<LogItemBuildingPiece>("LogItemBuildingPiece")
        .Field("speed", &LogItemBuildingPiece::speed)
        .Field("destination", &LogItemBuildingPiece::destination)
        .Field("isreachedDestination", &LogItemBuildingPiece::isreachedDestination)
        .Field("ball", &LogItemBuildingPiece::ball)
        .Field("anim", &LogItemBuildingPiece::anim)
        .Field("whiteMaterial", &LogItemBuildingPiece::whiteMaterial)
        .Method("DestryAfterTime", &LogItemBuildingPiece::DestryAfterTime)
        .Method("DisableAnimator", &LogItemBuildingPiece::DisableAnimator);

    // The step counts are registered without a range, unlike bulkAmount above.
    r.Add<ItemHidden>("ItemHidden")
        .Field("maxY", &ItemHidden::maxY)
        .Field("maxSteps", &ItemHidden::maxSteps)
        .Field("currentStep", &ItemHidden::currentStep)
        .Field("isComplete", &ItemHidden::isComplete)
        .Field("invisableObject", &ItemHidden::invisableObject)
        .Method("UpdateItemProgression", &ItemHidden::UpdateItemProgression);
}
