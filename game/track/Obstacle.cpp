/*
 * Each log that enters the block's trigger unlit is set alight, counted as lost and taken off the
 * block's count. The entry that brings the count to exactly zero also runs the burn-down, which
 * ends in a delayed call that destroys the object.
 */
#include "game/track/Obstacle.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Tween.h"
#include "game/GameEvents.h"
#include "game/flow/GameManager.h"
#include "game/logs/WoodPiece.h"
#include "game/ui/FeedbackManager.h"

void Obstacle::Start() {
    if (smokeEffect) smokeEffect->SetActive(false);
    ShowCount();
}

void Obstacle::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    // A log already on fire is neither counted as lost again nor taken off the count.
    if (!log || log->isFired) return;
    log->GetFire();
    Trace::Emit(GameEvents::kLogLost, {{"by", "fire"}, {"obstacle", gameObject()->name}});
    if (GameManager* gm = GameManager::sharedInstance.get()) gm->logsLostToFire += 1;
    if (FeedbackManager* answers = FeedbackManager::sharedInstance.get())
        answers->LogLostToFire(log->transform()->position());
    amountToBurn -= 1;
    ShowCount();
    // Only the step from one to zero burns the block down; logs that still reach it afterwards
    // (through another volume of its own) burn too and take the count below zero.
    if (amountToBurn != 0) return;
    if (smokeEffect) {
        // Detached before the shrink and the destruction, since a child would go with the block.
        smokeEffect->transform()->SetParent(nullptr, true);
        smokeEffect->SetActive(true);
    }
    if (myCollider) myCollider->setEnabled(false);
    DOScale(transform(), 0.0f, 0.5f);
    // Two seconds outlast the 0.5 s shrink, so the block has shrunk away before it is destroyed.
    Invoke("DestroyObstacle", 2.0f, [this] { DestroyObstacle(); });
    if (FeedbackManager* answers = FeedbackManager::sharedInstance.get()) answers->ObstacleBurntDown(transform()->position());
    Trace::Emit(GameEvents::kObstacleBurnt, {{"obstacle", gameObject()->name}});
}

void Obstacle::DestroyObstacle() { Destroy(gameObject()); }

void Obstacle::ShowCount() {
    if (remainingAmountToBurnText) remainingAmountToBurnText->text = std::to_string(amountToBurn);
}
