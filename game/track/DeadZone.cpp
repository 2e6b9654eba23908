#include "game/track/DeadZone.h"

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "game/GameEvents.h"
#include "game/flow/GameManager.h"
#include "game/logs/WoodPiece.h"
#include "game/ui/FeedbackManager.h"

void DeadZone::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log) return;
    // A log counts as lost once: not again when it was already burning away, already taken, or
    // touched two zones in the same step.
    if (!log->isFired && !log->isBuilding && !log->gameObject()->IsDestroying()) {
        const bool pit = gameObject()->CompareTag(kPitTag);
        Trace::Emit(GameEvents::kLogLost, {{"by", pit ? "pit" : "deadzone"}, {"zone", gameObject()->name}});
        if (GameManager* gm = GameManager::sharedInstance.get()) (pit ? gm->logsLostToPits : gm->logsLostOffTrack) += 1;
        if (FeedbackManager* answers = FeedbackManager::sharedInstance.get())
            answers->LogLostToPit(log->transform()->position());
    }
    log->DestroyWood();
}
