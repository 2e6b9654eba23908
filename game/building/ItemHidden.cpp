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

void ItemHidden::Start() {
    currentStep = 0;
    // Where the item area is this hidden item, it is the level's item: the game flow counts its
    // steps as the logs needed (the HUD counts them, there being no item builder) and sends the
    // logs left on to the tower once it is complete.
    GameManager* gm = GameManager::sharedInstance.get();
    const bool levelsItem = gm && !gm->levelItem;
    if (levelsItem) gm->hiddenItem = this;
    GameManager::HiddenItemProgress(*this, levelsItem);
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
    GameManager::HiddenItemProgress(*this, false);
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
