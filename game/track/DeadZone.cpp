#include "game/track/DeadZone.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/logs/WoodPiece.h"

void DeadZone::OnTriggerEnter(Collider* other) {
    if (WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>()) log->DestroyWood();
}
