// Multiplier: set-up (re-roll, label, blades, waypoints), the moving gate's loop, and the cut.
#include "game/track/Multiplier.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "game/GameEvents.h"
#include "game/audio/HapticManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/ui/FeedbackManager.h"

// =============================================================================================
// Set-up
// =============================================================================================

void Multiplier::Start() {
    RandomValue();
    Trace::Emit(GameEvents::kGate, {{"gate", gameObject()->name}, {"multiplyValue", multiplyValue}});
    // A gate rolled away is removed at the end of this frame; the rest of its set-up still runs.
    if (muliplierText) {
        char label[16];
        std::snprintf(label, sizeof label, "X%d", multiplyValue);
        muliplierText->text = label;
    }
    ShowCutsLeft();
    LayOutBlades();
    if (type == MultiplierTypes::Moving) InializeWayPoints();
}

void Multiplier::ShowCutsLeft() {
    if (!cutsLeftText) return;
    cutsLeftText->text = std::to_string(std::max(0, maxMultiplyAmount - currentMultipyNumber));
}

// The value the player meets is the scene's value give or take two: a base of 3 shows anything
// from X2 to X5. A gate never shows X1, and one rolled to zero or below is not there at all.
void Multiplier::RandomValue() {
    const int v = Random::Range(multiplyValue - 2, multiplyValue + 3);
    multiplyValue = v;
    if (v <= 0) {
        Destroy(gameObject());
        return;
    }
    if (v == 1) multiplyValue = 2;
}

// The extra blades alternate right and left of the gate's own blade, stepping outwards in pairs:
// +0.2, -0.2, +0.4, -0.4, ...
void Multiplier::LayOutBlades() {
    sawCounter = 1;
    for (int i = 0; i < multiplyValue - 2; ++i) {
        if (i > 0 && i % 2 == 0) ++sawCounter;
        const float d = sawCounter * 0.2f * (i % 2 == 0 ? 1.0f : -1.0f);
        if (!sawBlade) continue;
        Transform* blade = sawBlade->transform();
        Instantiate(sawBlade.get(), blade->position() + Vector3(d, 0, 0), blade->rotation(), transform());
    }
}

void Multiplier::InializeWayPoints() {
    wayPoints = {};
    if (!wayPointsParent) return;
    for (Transform* marker : wayPointsParent->children()) wayPoints.push_back(marker->position());
}

// =============================================================================================
// Moving
// =============================================================================================

void Multiplier::Update() {
    if (type == MultiplierTypes::Moving) MoveBetweenWaypoints();
}

void Multiplier::MoveBetweenWaypoints() {
    if (wayPoints.empty()) return;
    if (currentWaypointIndex < 0 || currentWaypointIndex >= static_cast<int>(wayPoints.size())) currentWaypointIndex = 0;
    const Vector3 target = wayPoints[currentWaypointIndex];
    Transform* t = transform();
    if (!isWaiting) t->setPosition(Vector3::MoveTowards(t->position(), target, speed * Time::deltaTime()));
    if (t->position() == target) {
        isWaiting = true;
        currentWaypointIndex += 1;
        if (currentWaypointIndex == static_cast<int>(wayPoints.size())) currentWaypointIndex = 0;
        StartCoroutine("Wait", Wait());
    }
}

Routine Multiplier::Wait() {
    co_await WaitForSeconds(waitingTime);
    isWaiting = false;
}

// =============================================================================================
// Cutting
// =============================================================================================

void Multiplier::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    if (!log || !log->CanMultiply(this) || currentMultipyNumber >= maxMultiplyAmount) return;

    // The first cut pins a moving gate where it stands, for the rest of the level.
    if (type == MultiplierTypes::Moving) type = MultiplierTypes::Static;
    PlayWoodCutEffect();
    log->multiplierList.push_back(this);
    currentMultipyNumber += 1;
    ShowCutsLeft();
    if (HapticManager::sharedInstance) HapticManager::sharedInstance->PlayWeakHaptic();

    PlayerManager* launcher = PlayerManager::sharedInstance.get();
    const Vector3 at = log->transform()->position();
    const Quaternion rotation = other->gameObject()->transform()->rotation();
    int made = 0;
    if (launcher && launcher->woodTemplate) {
        // Every other copy lies on the cut log itself; the rest step out to its left.
        for (int a = 0; a < multiplyValue - 1; ++a) {
            const float x = a % 2 == 0 ? 0.0f : -(a + 1) * 0.15f;
            GameObject* copy = Instantiate(launcher->woodTemplate.get(), at + Vector3(x, 0, 0), rotation,
                                           launcher->woodParent.get());
            if (!copy) continue;
            if (WoodPiece* piece = copy->GetComponent<WoodPiece>()) piece->multiplierList.push_back(this);
            ++made;
        }
    }
    if (FeedbackManager* answers = FeedbackManager::sharedInstance.get()) {
        const Handle h = gameObject()->handle();
        answers->GateCut(transform()->position(), (uint64_t{h.index} << 32) | h.generation, made);
    }
    Trace::Emit(GameEvents::kCut, {{"gate", gameObject()->name}, {"multiplyValue", multiplyValue}, {"count", currentMultipyNumber},
                        {"made", made}});
}

void Multiplier::PlayWoodCutEffect() {
    StopCoroutine("WoodCutting");
    StartCoroutine("WoodCutting", WoodCutting());
}

Routine Multiplier::WoodCutting() {
    if (woodCutEffect) woodCutEffect->Play();
    co_await WaitForSeconds(0.3f);
    if (woodCutEffect) woodCutEffect->Stop();
}
