// Item: the log-driven build (set-up, arriving logs, completion) and the hand-driven build.
//
//   Log-driven      Awake, Start, OnTriggerEnter, Complete, PlayConfitti, ShootAndDestroyLogs,
//                   ShowRealModel
//   Hand-driven     StartBuild, StopBuild, NotEnoughBalls, the hand, BuildCourotine, the ramps
#include "game/building/Item.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameEvents.h"
#include "game/building/Hand.h"
#include "game/flow/GameManager.h"
#include "game/logs/WoodPiece.h"
#include "game/ui/FeedbackManager.h"

// =============================================================================================
// Log-driven
// =============================================================================================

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
    GameManager::ItemReady();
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
    Trace::Emit(GameEvents::kCaught, {{"by", "item"}, {"count", lastBallBulitIndex}});

    const bool completes = lastBallBulitIndex == static_cast<int>(logsRefrence.size());
    // Complete before the game flow hears of the last log: it hands the level on to the tower.
    if (completes) isComplete = true;
    GameManager::LogCaught({.by = LogCatcher::Item, .completesItem = completes});
    if (completes) Complete();
}

void Item::Complete() {
    isComplete = true;
    ShootAndDestroyLogs();
    PlayConfitti();
    ShowRealModel();
    if (FeedbackManager* answers = FeedbackManager::sharedInstance.get()) answers->ItemFinished(transform()->position(), "BUILT!");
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

// =============================================================================================
// Hand-driven
// =============================================================================================

namespace {
nlohmann::json BuildEvent(const char* action, const Item& item) {
    return {{"action", action},
            {"index", item.lastBallBulitIndex},
            {"points", item.logsRefrence.size()},
            {"timeScale", Time::timeScale()}};
}
}  // namespace

void Item::StartBuild() {
    if (isComplete || isBuilding) return;
    if (!TakeHand()) return;  // nothing to build with
    isBuilding = true;
    Trace::Emit(GameEvents::kHandBuild, BuildEvent("start", *this));
    StartCoroutine("BuildCourotine", BuildCourotine());
}

void Item::StopBuild() {
    if (isShowing || !isBuilding) return;
    CloseCurrentHand();
    StopCoroutine("LerpTimeSpeedUpV1");
    StopCoroutine("LerpTimeSpeedUpV2");
    isBuilding = false;
    Time::setTimeScale(1.0f);
    bulkAmount = 2;
    StopCoroutine("BuildCourotine");
    Trace::Emit(GameEvents::kHandBuild, BuildEvent("stop", *this));
}

void Item::NotEnoughBalls() {
    Trace::Emit(GameEvents::kHandBuild, BuildEvent("not_enough_balls", *this));
    StopBuild();
    // Once more even when the build was not running: the hand closes whatever it was doing.
    CloseCurrentHand();
}

bool Item::TakeHand() {
    if (currentHand && !handClosed_) return true;
    currentHand = nullptr;
    const GameObject* tmpl = handTemplate.get();
    if (!tmpl) return false;
    // The copy starts above the next free point, so its glide begins where the build does.
    Vector3 at = transform()->position();
    if (!logsRefrence.empty()) {
        const size_t next = std::min(static_cast<size_t>(std::max(lastBallBulitIndex, 0)), logsRefrence.size() - 1);
        if (Transform* point = logsRefrence[next].get()) at = point->position();
    }
    at.y = sourceheight;
    GameObject* copy = Instantiate(tmpl, at, tmpl->transform()->rotation());
    if (!copy) return false;
    Hand* hand = copy->GetComponent<Hand>();
    if (!hand) {
        Destroy(copy);
        return false;
    }
    currentHand = hand;
    handClosed_ = false;
    return true;
}

void Item::CloseCurrentHand() {
    Hand* hand = currentHand.get();
    if (!hand) return;
    hand->CloseHand();
    handClosed_ = true;
}

Routine Item::BuildCourotine() {
    co_await WaitForSeconds(0.5f);

    const int s = lastBallBulitIndex;
    const int t1 = s + 500, t2 = s + 1000;
    for (int i = s; i < static_cast<int>(logsRefrence.size()); ++i) {
        // Long builds speed the game up: towards 3 past 500 steps, towards 4 past 1000.
        if (i > t1 && Time::timeScale() == 1.0f) StartCoroutine("LerpTimeSpeedUpV1", LerpTimeSpeedUpV1());
        if (i > t2 && Time::timeScale() == 3.0f) StartCoroutine("LerpTimeSpeedUpV2", LerpTimeSpeedUpV2());

        Hand* hand = currentHand.get();
        Transform* point = logsRefrence[i].get();
        if (hand && point) {
            const Vector3 p = point->position();
            Transform* h = hand->transform();
            h->setPosition(Vector3::MoveTowards(h->position(), {p.x, sourceheight, p.z}, Time::deltaTime() * hand->handSpeed));
        }

        bulkCounter += 1;
        if (bulkCounter >= bulkAmount) {
            bulkCounter = 0;
            co_await NextFrame{};
        }
        lastBallBulitIndex += 1;
    }

    // The closing show: the hand lets go, the game runs at normal speed again, and the item
    // celebrates as if the last log had landed.
    CloseCurrentHand();
    isShowing = true;
    StopCoroutine("LerpTimeSpeedUpV1");
    StopCoroutine("LerpTimeSpeedUpV2");
    Time::setTimeScale(1.0f);
    Trace::Emit(GameEvents::kHandBuild, BuildEvent("show", *this));

    co_await WaitForSeconds(0.65f);
    PlayConfitti();
    ShootAndDestroyLogs();
    co_await WaitForSeconds(0.2f);
    ShowRealModel();
    co_await WaitForSeconds(0.3f);
    co_await WaitForSeconds(0.15f);

    isComplete = true;
    isShowing = false;
    isBuilding = false;
    Trace::Emit(GameEvents::kHandBuild, BuildEvent("complete", *this));
}

Routine Item::LerpTimeSpeedUpV1() { return LerpTimeSpeedUp("LerpTimeSpeedUpV1", 1, 3, 3, 3); }

Routine Item::LerpTimeSpeedUpV2() { return LerpTimeSpeedUp("LerpTimeSpeedUpV2", 3, 4, 3, 7); }

Routine Item::LerpTimeSpeedUp(const char* name, int a, int b, int d, int bulkAfter) {
    Trace::Emit(GameEvents::kTimeRamp, {{"name", name}, {"action", "start"}, {"index", lastBallBulitIndex}});
    // The elapsed time counts scaled seconds, so the ramp takes d seconds of game time and less
    // real time; it leaves the time scale at the last value it set, which is b only when the
    // elapsed time lands on d exactly.
    float f = 0.0f;
    do {
        Time::setTimeScale(Mathf::Lerp(static_cast<float>(a), static_cast<float>(b), f / static_cast<float>(d)));
        co_await NextFrame{};
        f += Time::deltaTime();
    } while (f <= static_cast<float>(d));
    bulkAmount = bulkAfter;
    Trace::Emit(GameEvents::kTimeRamp, {{"name", name},
                              {"action", "end"},
                              {"index", lastBallBulitIndex},
                              {"timeScale", Time::timeScale()},
                              {"bulkAmount", bulkAmount}});
}
