#include "game/building/Item.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/audio/HapticManager.h"
#include "game/flow/GameManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/ui/UIManager.h"

void Item::Awake() {
    if (GameManager* gm = GameManager::sharedInstance.get()) gm->levelItem = this;
}

void Item::Start() {
    if (Transform* parent = logsParent.get())
        for (Transform* point : parent->children()) logsRefrence.push_back(point);
    // The reference points are markers for placing logs, never seen in play.
    for (auto& point : logsRefrence)
        if (point) point->gameObject()->SetActive(false);
    lastBallBulitIndex = 0;
    if (realModel) realModel->SetActive(false);
    if (transparentModel) transparentModel->SetActive(true);
    if (UIManager* ui = UIManager::sharedInstance.get()) ui->UpdateItemWoodRemaining(true);
}

void Item::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log || log->isBuilding || isComplete) return;
    // An item without a free reference point has nowhere to put a log: it lets it pass.
    if (lastBallBulitIndex >= static_cast<int>(logsRefrence.size())) return;

    log->StartBuild();
    logs.push_back(log->transform());
    if (Transform* point = logsRefrence[lastBallBulitIndex].get()) {
        log->positionDestination = point->position();
        log->rotationDestination = point->rotation();
        log->scaleDestination = point->lossyScale();  // the log has no parent any more
    }
    lastBallBulitIndex += 1;
    Trace::Emit("caught", {{"by", "item"}, {"count", lastBallBulitIndex}});

    if (UIManager* ui = UIManager::sharedInstance.get()) ui->UpdateItemWoodRemaining(false);
    if (HapticManager* haptics = HapticManager::sharedInstance.get()) haptics->PlayWeakHaptic();
    GameManager* gm = GameManager::sharedInstance.get();
    if (gm) gm->stuckTimer = 0.0f;

    if (lastBallBulitIndex == static_cast<int>(logsRefrence.size())) {
        Complete();
    } else {
        PlayerManager* pm = PlayerManager::sharedInstance.get();
        if (gm && pm && pm->IsWoodFinished()) gm->Lose();
    }
}

void Item::Complete() {
    isComplete = true;
    if (GameManager* gm = GameManager::sharedInstance.get()) gm->SwitchToThirdPhase();
    ShootAndDestroyLogs();
    PlayConfitti();
    ShowRealModel();
}

void Item::PlayConfitti() {
    for (auto& effect : confittiEffect)
        if (effect) effect->Play();
}

void Item::ShootAndDestroyLogs() {
    // Half the logs vanish at once, the other half tumble off the finished item first.
    for (size_t i = 0; i < logs.size(); ++i) {
        Transform* t = logs[i].get();
        if (!t) continue;
        GameObject* g = t->gameObject();
        if (Animator* a = g->GetComponent<Animator>()) a->setEnabled(false);
        if (i % 2 == 1) {
            Destroy(g, Random::Range(0.1f, 0.5f));
        } else {
            if (Rigidbody* body = g->GetComponent<Rigidbody>()) {
                body->setUseGravity(true);
                body->setIsKinematic(false);
            }
            if (CapsuleCollider* c = g->GetComponent<CapsuleCollider>()) c->setEnabled(true);
            Destroy(g, Random::Range(2.0f, 3.0f));
        }
    }
}

void Item::ShowRealModel() {
    if (transparentModel) transparentModel->SetActive(false);
    if (realModel) realModel->SetActive(true);
}
