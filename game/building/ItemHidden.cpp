#include "game/building/ItemHidden.h"

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/flow/GameManager.h"
#include "game/logs/WoodPiece.h"

void ItemHidden::Start() { currentStep = 0; }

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
    Trace::Emit("hidden_item", {{"step", currentStep}, {"maxSteps", maxSteps}});
    if (currentStep == maxSteps) {
        isComplete = true;
        if (GameManager* gm = GameManager::sharedInstance.get()) gm->Win();
    }
}
