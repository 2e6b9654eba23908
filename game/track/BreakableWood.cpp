#include "game/track/BreakableWood.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Tween.h"
#include "game/GameEvents.h"
#include "game/logs/WoodPiece.h"
#include "game/ui/FeedbackManager.h"

void BreakableWood::Start() {
    anim = GetComponent<Animator>();
    isActive = true;
    if (numberTobreakText) numberTobreakText->text = std::to_string(numberTobreak);
}

void BreakableWood::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log || Holds(log)) return;
    currentWood.push_back(log);
    currentWoodNumber += 1;
    if (isActive) log->wallsHolding += 1;
    AdjustAnimation();
    if (numberTobreak == currentWoodNumber) Break();
}

void BreakableWood::OnTriggerExit(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log || !Holds(log)) return;
    if (isActive) log->wallsHolding -= 1;
    std::erase_if(currentWood, [log](const Ref<WoodPiece>& w) { return w.handle() == log->handle(); });
    currentWoodNumber -= 1;
    AdjustAnimation();
}

// The wall bends further the closer the logs inside come to its number.
void BreakableWood::AdjustAnimation() {
    // Dividing as floats keeps the fraction, 3 logs of 4 giving 0.75, and turns a zero
    // numberTobreak into infinity or NaN, which the check below catches.
    float amount = static_cast<float>(currentWoodNumber) / static_cast<float>(numberTobreak);
    // A wall without a number never breaks; its animation stays at rest rather than posing an
    // infinite fraction.
    if (!std::isfinite(amount)) amount = 0.0f;
    if (anim) anim->SetFloat("amount", amount);
}

void BreakableWood::Break() {
    // The logs waiting at the wall are free to go on.
    if (isActive)
        for (const Ref<WoodPiece>& log : currentWood)
            if (log) log->wallsHolding -= 1;
    isActive = false;
    if (BoxCollider* own = GetComponent<BoxCollider>()) own->setEnabled(false);
    for (const Ref<BoxCollider>& c : boxColliders)
        if (c) c->setEnabled(false);
    for (const Ref<CapsuleCollider>& c : capsuleColliders)
        if (c) c->setEnabled(false);
    for (const Ref<GameObject>& effect : breakEffects)
        if (effect) effect->SetActive(true);
    if (anim) anim->SetTrigger("break");
    if (numberTobreakText)
        if (Transform* label = numberTobreakText->transform()->parent()) DOScale(label, 0.0f, 0.5f);
    if (FeedbackManager* answers = FeedbackManager::sharedInstance.get()) answers->WallBroken(transform()->position());
    Trace::Emit(GameEvents::kWallBroken, {{"wall", gameObject()->name}, {"logs", currentWoodNumber}});
}

// By identity: a log that is gone never matches a new one.
bool BreakableWood::Holds(const WoodPiece* log) const {
    return std::any_of(currentWood.begin(), currentWood.end(),
                       [log](const Ref<WoodPiece>& w) { return w.handle() == log->handle(); });
}
