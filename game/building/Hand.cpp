#include "game/building/Hand.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "game/GameEvents.h"

void Hand::Start() { anim = GetComponent<Animator>(); }

void Hand::CloseHand() {
    Animator* a = anim.get();
    if (!a) return;
    a->SetTrigger("stop");
    // Long enough for the fingers to close and the hand to shrink away.
    Destroy(gameObject(), 1.0f);
    Trace::Emit(GameEvents::kHand, {{"action", "close"}});
}
