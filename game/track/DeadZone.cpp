#include "game/track/DeadZone.h"

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "game/GameEvents.h"
#include "game/logs/WoodPiece.h"

void DeadZone::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log) return;
    // A log counts as lost once: not again when it was already burning away, already taken, or
    // touched two zones in the same step.
    if (!log->isFired && !log->isBuilding && !log->gameObject()->IsDestroying())
        Trace::Emit(GameEvents::kLogLost, {{"by", gameObject()->CompareTag(kPitTag) ? "pit" : "deadzone"},
                                 {"zone", gameObject()->name}});
    log->DestroyWood();
}
