// WoodStack: slots collected on creation, the set-up build, consumption by the truck, and the
// catching of arriving logs.
#include "game/logs/WoodStack.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameEvents.h"
#include "game/flow/GameManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"

void WoodStack::Awake() {
    // The slots' meshes only help place them in the editor; in play they are never drawn.
    for (Transform* slot : transform()->children()) {
        woodRefrences.push_back(slot);
        for (MeshRenderer* r : slot->gameObject()->GetComponentsInChildren<MeshRenderer>()) r->setEnabled(false);
    }
}

void WoodStack::Start() {
    // Nothing is caught in the first seconds, while the level settles.
    if (myCollider && myCollider->enabled()) {
        myCollider->setEnabled(false);
        Invoke("SwitchOnCollider", 3.0f, [this] { SwitchOnCollider(); });
    }
    if (initialNumber != 0) InitialBuild();
}

void WoodStack::SwitchOnCollider() {
    if (myCollider) myCollider->setEnabled(true);
}

void WoodStack::InitialBuild() {
    GameObject* woodTemplate = PlayerManager::sharedInstance ? PlayerManager::sharedInstance->woodTemplate.get() : nullptr;
    for (int i = 0; i < initialNumber; ++i) {
        if (!woodTemplate || !HasSlot(SlotCount())) break;
        Transform* slot = woodRefrences[static_cast<size_t>(ringCounterIndex)].get();
        if (!slot) break;
        const Vector3 position = RingPosition(slot->position(), heightStep);
        GameObject* copy = Instantiate(woodTemplate, position, slot->localRotation(), transform());
        // Built logs sit a little smaller than the ones that fly in later.
        copy->transform()->setLocalScale(slot->localScale() - Vector3(0.2f, 0.2f, 0.2f));
        WoodPiece* log = copy->GetComponent<WoodPiece>();
        if (log) {
            log->isreachedDestination = true;
            log->isBuilding = true;
        }
        if (auto* body = copy->GetComponent<Rigidbody>()) DestroyImmediate(body);
        if (auto* capsule = copy->GetComponent<CapsuleCollider>()) DestroyImmediate(capsule);
        if (auto* animator = copy->GetComponent<Animator>()) DestroyImmediate(animator);
        woodPieces.push_back(log);
        AdvanceSlot(SlotCount());
    }
    currentWoodIndex = initialNumber - 1;
}

void WoodStack::ConsumeWood() {
    // The truck never asks for more than the stack holds; if it did, nothing is taken.
    if (currentWoodIndex < 0 || currentWoodIndex >= static_cast<int>(woodPieces.size())) return;
    if (WoodPiece* log = woodPieces[static_cast<size_t>(currentWoodIndex)].get()) {
        Debug::Log(log->gameObject()->name);
        Destroy(log->gameObject());
    }
    currentWoodIndex -= 1;
}

void WoodStack::OnTriggerEnter(Collider* other) {
    if (!other) return;
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log || log->isBuilding) return;
    if (!HasSlot(SlotCount())) return;
    Transform* slot = woodRefrences[static_cast<size_t>(ringCounterIndex)].get();
    if (!slot) return;

    log->StartStack(true);
    woodPieces.push_back(log);
    log->transform()->SetParent(transform(), true);
    log->positionDestination = RingPosition(slot->position(), heightStep);
    log->rotationDestination = slot->rotation();
    log->scaleDestination = slot->localScale();
    log->isMakingBuildAnimation = false;
    AdvanceSlot(SlotCount());

    ++caughtCount_;
    Trace::Emit(GameEvents::kCaught, {{"by", "stack"}, {"count", caughtCount_}});
    GameManager::LogCaught({.by = LogCatcher::Stack, .count = static_cast<int>(woodPieces.size())});
}
