/*
 * Pays out a line's rewards, then shrinks its drawn line over the following frames. Activate is
 * called from the trigger here and from FinalTower for lines its platform has risen past; both
 * test isActive first, because Activate itself does not.
 */
#include "game/tower/BonusLine.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/TextLabel.h"
#include "game/GameEvents.h"
#include "game/audio/HapticManager.h"
#include "game/flow/GameManager.h"
#include "game/tower/FinalTower.h"
#include "game/ui/FeedbackManager.h"

void BonusLine::Start() { lineRenderer = GetComponent<LineRenderer>(); }

void BonusLine::OnTriggerEnter(Collider* other) {
    if (other->gameObject()->CompareTag("BonusSensor") && !isActive) Activate();
}

void BonusLine::Activate() {
    if (confitti) confitti->SetActive(true);
    GameManager* gm = GameManager::sharedInstance.get();
    // The logs come from a coroutine that waits 0.01 s after each, so a bonus of 50 takes about
    // half a second or more.
    if (gm && gm->finalTower) gm->finalTower->AddBonusWood(woodBonus);
    if (gm) gm->stuckTimer = 0.0f;
    if (HapticManager* haptics = HapticManager::sharedInstance.get()) haptics->PlayWeakHaptic();
    if (gm) gm->targetEndZCam -= 5.0f;
    const int place = transform()->GetSiblingIndex();
    if (GameObject* eagle = (place % 2 == 1 ? rightEagle : leftEagle).get()) eagle->SetActive(true);
    RemoveLine = true;
    isActive = true;
    if (FeedbackManager* answers = FeedbackManager::sharedInstance.get()) {
        const Vector3 at = xText ? xText->transform()->position() : transform()->position();
        answers->BonusLineReached(at, xText ? xText->text : std::string());
    }
    Trace::Emit(GameEvents::kBonusLine, {{"label", xText ? xText->text : std::string()}, {"bonus", woodBonus}});
}

void BonusLine::Update() {
    if (!RemoveLine) return;
    LineRenderer* line = lineRenderer.get();
    // Point 1, the end being moved, exists only with two or more points.
    if (!line || line->positionCount() < 2) return;
    // Closes a share of the remaining gap: a 0.02 s frame covers 4%, so the end slows as it nears
    // zero.
    line->SetPosition(1, Vector3::Lerp(line->GetPosition(1), Vector3::zero(), 2.0f * Time::deltaTime()));
}
