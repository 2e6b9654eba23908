// What scene and template files may say about the gates, the obstacles and the travel of moving
// hazards. Lists filled at run time (waypoint positions, the logs inside a wall) are written back
// but rarely set.
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/TextLabel.h"
#include "game/GameRegistration.h"
#include "game/logs/WoodPiece.h"
#include "game/track/BreakableWood.h"
#include "game/track/DeadZone.h"
#include "game/track/Multiplier.h"
#include "game/track/Obstacle.h"
#include "game/track/Pusher.h"
#include "game/track/Shuttle.h"
#include "game/track/TrackElement.h"

// Each quoted name is what files use for the member beside it, so odd spellings such as
// "muliplierText" must stay as existing files have them, even if the member is renamed. Two
// numbers after a member are its lowest and highest value.
void RegisterTrackComponents(ComponentRegistry& r) {
    // The bounds on multiplyValue apply to the base, before Start re-rolls it: a base of 1 rolls
    // -1 to 3, where -1 and 0 remove the gate and 1 becomes 2. A maxMultiplyAmount of 0 gives a
    // gate that never cuts.
    r.Add<Multiplier>("Multiplier")
        .Enum("type", &Multiplier::type, {{"Static", MultiplierTypes::Static}, {"Moving", MultiplierTypes::Moving}})
        .Field("multiplyValue", &Multiplier::multiplyValue, 1, kMaxLogs)
        .Field("maxMultiplyAmount", &Multiplier::maxMultiplyAmount, 0, kMaxLogs)
        .Field("muliplierText", &Multiplier::muliplierText)
        .Field("cutsLeftText", &Multiplier::cutsLeftText)
        .Field("sawBlade", &Multiplier::sawBlade)
        .Field("woodCutEffect", &Multiplier::woodCutEffect)
        .Field("speed", &Multiplier::speed)
        .Field("isWaiting", &Multiplier::isWaiting)
        .Field("waitingTime", &Multiplier::waitingTime)
        .Field("currentWaypointIndex", &Multiplier::currentWaypointIndex)
        .Field("wayPointsParent", &Multiplier::wayPointsParent)
        .Field("wayPoints", &Multiplier::wayPoints)
        .Field("currentMultipyNumber", &Multiplier::currentMultipyNumber)
        .Method("RandomValue", &Multiplier::RandomValue)
        .Method("InializeWayPoints", &Multiplier::InializeWayPoints)
        .Method("MoveBetweenWaypoints", &Multiplier::MoveBetweenWaypoints)
        .Method("PlayWoodCutEffect", &Multiplier::PlayWoodCutEffect);

    // The count starts at 1 or more because the burn-down waits for exactly zero: from 0, the
    // first log would take it to -1 and the block would never burn down.
    r.Add<Obstacle>("Obstacle")
        .Field("amountToBurn", &Obstacle::amountToBurn, 1, kMaxLogs)
        .Field("remainingAmountToBurnText", &Obstacle::remainingAmountToBurnText)
        .Field("myCollider", &Obstacle::myCollider)
        .Field("smokeEffect", &Obstacle::smokeEffect)
        .Method("DestroyObstacle", &Obstacle::DestroyObstacle);

    // At least 1, since the bend divides by numberTobreak and the break needs the count to equal
    // it just after a log enters. A file that sets currentWood must set currentWoodNumber to its
    // length, as the code changes the two together and never recounts.
    r.Add<BreakableWood>("BreakableWood")
        .Field("numberTobreak", &BreakableWood::numberTobreak, 1, kMaxLogs)
        .Field("isActive", &BreakableWood::isActive)
        .Field("currentWoodNumber", &BreakableWood::currentWoodNumber)
        .Field("boxColliders", &BreakableWood::boxColliders)
        .Field("capsuleColliders", &BreakableWood::capsuleColliders)
        .Field("currentWood", &BreakableWood::currentWood)
        .Field("breakEffects", &BreakableWood::breakEffects)
        .Field("numberTobreakText", &BreakableWood::numberTobreakText)
        .Method("AdjustAnimation", &BreakableWood::AdjustAnimation)
        .Method("Break", &BreakableWood::Break);

    r.Add<Pusher>("Pusher").Field("pow", &Pusher::pow);

    // No fields: whether a zone is a pit is read from its object's tag.
    r.Add<DeadZone>("DeadZone");

    // These names repeat those in TrackElement::EffectName; a new effect needs an entry in both.
    r.Add<TrackElement>("TrackElement")
        .Field("kind", &TrackElement::kind)
        .Enum("effect", &TrackElement::effect,
              {{"Multiply", TrackEffect::Multiply}, {"Burn", TrackEffect::Burn}, {"Block", TrackEffect::Block},
               {"Remove", TrackEffect::Remove}, {"Push", TrackEffect::Push}})
        .Field("footprint", &TrackElement::footprint)
        .Field("shown", &TrackElement::shown)
        .Field("run", &TrackElement::run);

    // Zero is valid for both: no speed keeps it from travelling, no waitingTime skips the rests.
    // waitLeft and headingOut are not offered to files, so a shuttle loaded with isWaiting set has
    // 0 s left to rest and moves on in its first step, heading out.
    r.Add<Shuttle>("Shuttle")
        .Field("speed", &Shuttle::speed, 0.0f, 100.0f)
        .Field("waitingTime", &Shuttle::waitingTime, 0.0f, 3600.0f)
        .Field("wayPointsParent", &Shuttle::wayPointsParent)
        .Field("wayPoints", &Shuttle::wayPoints)
        .Field("currentWaypointIndex", &Shuttle::currentWaypointIndex)
        .Field("isWaiting", &Shuttle::isWaiting)
        .Method("InitializeWayPoints", &Shuttle::InitializeWayPoints);
}
