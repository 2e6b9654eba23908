/*
 * Filters each trigger contact down to logs not yet pushed, before any impulse, animation or log
 * line happens.
 */
#include "game/track/Pusher.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/logs/WoodPiece.h"

void Pusher::Start() { anim = GetComponent<Animator>(); }

void Pusher::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log || log->isPushed) return;
    log->PushForward(transform()->up() * pow);
    // The animation is optional: a pad without an Animator still pushes.
    if (anim) anim->SetTrigger("open");
    Debug::Log("Pushhhhhhhhhhhhhhh");
}
