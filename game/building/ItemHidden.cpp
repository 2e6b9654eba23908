#include "game/building/ItemHidden.h"

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/GameEvents.h"
#include "game/building/Item.h"
#include "game/flow/GameManager.h"
#include "game/logs/WoodPiece.h"
#include "game/ui/FeedbackManager.h"
#include "game/ui/UIManager.h"

namespace {
// In a level whose item area is a hidden item there is no item builder to count logs: the HUD
// counts the hidden item's steps instead. A hidden item that only crowns an item builder's work
// (the hand-built cabin's flag) leaves the builder's count alone.
void ShowProgress(const ItemHidden& hidden) {
    GameManager* gm = GameManager::sharedInstance.get();
    if (gm && gm->levelItem) return;
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->UpdateHiddenItemProgress(hidden.currentStep, hidden.maxSteps);
}
}  // namespace

void ItemHidden::Start() {
    currentStep = 0;
    // Where the item area is this hidden item, it is the level's item: the game flow counts its
    // steps as the logs needed and sends the logs left on to the tower once it is complete.
    GameManager* gm = GameManager::sharedInstance.get();
    if (gm && !gm->levelItem) {
        gm->hiddenItem = this;
        // The gathered count shows what the hidden item needs beside it from the start.
        if (UIManager* ui = UIManager::sharedInstance.get()) ui->UpdateStackWood();
    }
    ShowProgress(*this);
}

void ItemHidden::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    // A burning log passes through; so does everything once the hidden item is complete.
    if (!log || isComplete || log->isFired) return;
    log->MakeBuildEffect();
    UpdateItemProgression();
}

void ItemHidden::UpdateItemProgression() {
    currentStep += 1;
    if (Transform* hidden = invisableObject.get()) {
        const Vector3 p = hidden->localPosition();
        hidden->setLocalPosition({p.x, (maxY / static_cast<float>(maxSteps)) * static_cast<float>(currentStep), p.z});
    }
    ShowProgress(*this);
    Trace::Emit(GameEvents::kHiddenItem, {{"step", currentStep}, {"maxSteps", maxSteps}});
    if (currentStep == maxSteps) {
        isComplete = true;
        if (FeedbackManager* answers = FeedbackManager::sharedInstance.get()) {
            const Transform* treasure = invisableObject ? invisableObject.get() : transform();
            answers->ItemFinished(treasure->position(), "FOUND!");
        }
        if (GameManager* gm = GameManager::sharedInstance.get()) gm->HiddenItemComplete(*this);
    }
}
