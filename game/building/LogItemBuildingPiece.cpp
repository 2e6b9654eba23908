/*
 * Flies a piece straight towards its destination frame by frame, starts its build animation once
 * on arrival, and offers handlers that later freeze and recolour it or remove it.
 */
#include "game/building/LogItemBuildingPiece.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameEvents.h"

void LogItemBuildingPiece::Update() {
    if (isreachedDestination) {
        StopTicking();  // a piece in place never moves again
        return;
    }
    Transform* t = transform();
    // The step is capped at the distance left, so a long frame cannot overshoot: at speed 5, a 0.1
    // s frame covers at most 0.5 units.
    const Vector3 now = Vector3::MoveTowards(t->position(), destination, speed * Time::deltaTime());
    t->setPosition(now);
    // The piece is not snapped into place, so it can rest just under 0.1 units short of the
    // destination.
    if (Vector3::Distance(now, destination) < 0.1f) {
        isreachedDestination = true;
        if (Animator* a = anim.get()) a->SetTrigger("build");
        Trace::Emit(GameEvents::kPiece, {{"action", "arrived"}, {"name", gameObject()->name}});
    }
}

void LogItemBuildingPiece::DestryAfterTime(float amount) { Destroy(gameObject(), amount); }

void LogItemBuildingPiece::DisableAnimator() {
    if (Animator* a = anim.get()) a->setEnabled(false);
    // A piece without a white material keeps the one it has.
    if (MeshRenderer* r = ball.get(); r && whiteMaterial) r->setMaterial(whiteMaterial);
    Trace::Emit(GameEvents::kPiece, {{"action", "white"}, {"name", gameObject()->name}});
}
