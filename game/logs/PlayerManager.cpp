// PlayerManager: set-up, moving and aiming, the shooting routine and the phase hand-overs.
//
//   Set-up        registration and the counters before the first frame
//   Drag          MoveTruck, RotateArrow
//   Shooting      StartCreateAndShootWood, the routine "CreateAndShoot", one shot
//   Hand-overs    second and third phase, the log parent emptied
//   Counters      truck 2's counter and effects
#include "game/logs/PlayerManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Tween.h"
#include "game/GameEvents.h"
#include "game/flow/GameManager.h"
#include "game/logs/WoodPiece.h"
#include "game/logs/WoodStack.h"
#include "game/ui/UIManager.h"

namespace {
void SetLabelActive(const Ref<TextLabel>& label, bool on) {
    if (label) label->gameObject()->SetActive(on);
}
void SetObjectActive(const Ref<Transform>& t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}
void SetLabelNumber(const Ref<TextLabel>& label, int n) {
    if (label) label->text = std::to_string(n);
}
void FireTrigger(const Ref<Transform>& truck, const char* trigger) {
    if (!truck) return;
    if (Animator* a = truck->gameObject()->GetComponentInChildren<Animator>()) a->SetTrigger(trigger);
}
void UpdateHudWoodRemaining() {
    if (UIManager::sharedInstance) UIManager::sharedInstance->UpdateWoodRemaining();
}
}  // namespace

// =============================================================================================
// Set-up
// =============================================================================================

void PlayerManager::Awake() { ClaimSharedInstance(); }

void PlayerManager::Start() {
    if (!IsSharedInstance()) return;  // a duplicate on its way out
    SetLabelActive(truckCounterLogText1, false);
    SetLabelActive(truckCounterLogText2, false);
    currentWoodPieces = initialNumberOfWoodPieces;
    SetObjectActive(woodCreationPoint2, false);
    SetObjectActive(arrow2, false);
    SetLabelNumber(truckCounterLogText1, currentWoodPieces);
    UpdateHudWoodRemaining();
    if (firstStack) firstStack->initialNumber = initialNumberOfWoodPieces;
    UpdateSecondWoodStack(0);
    if (!gamePlayControlIsAiming) SetObjectActive(arrow, false);
}

// =============================================================================================
// Drag
// =============================================================================================

void PlayerManager::MoveTruck(float amount) {
    GameManager* gm = GameManager::sharedInstance.get();
    if (!gm || gm->phase == GamePhase::Third) return;
    Transform* truck = (gm->phase == GamePhase::First ? truck1 : truck2).get();
    if (!truck) return;
    truck->Translate(Vector3::right() * (movementSpeed * Time::deltaTime() * amount), Space::Self);
    // The bounds are on world x even when the truck's own right axis is turned.
    Vector3 p = truck->position();
    if (p.x > maxX) truck->setPosition({maxX, p.y, p.z});
    p = truck->position();
    if (p.x < minX) truck->setPosition({minX, p.y, p.z});
}

void PlayerManager::RotateArrow(float amount) {
    GameManager* gm = GameManager::sharedInstance.get();
    if (!gm || gm->phase == GamePhase::Third) return;
    Transform* a = (gm->phase == GamePhase::First ? arrow : arrow2).get();
    if (!a) return;
    tempRotation = a->rotation();
    a->Rotate(Vector3::up(), rotationSpeed * Time::deltaTime() * amount, Space::Self);
    // The aim is bounded without angles: past the limit the turn of this tick is undone.
    const Quaternion q = a->rotation().normalized();
    if (q.x <= 0.67f) a->setRotation(tempRotation);
}

// =============================================================================================
// Shooting
// =============================================================================================

void PlayerManager::StartCreateAndShootWood() {
    if (isCreating) return;
    SetLabelActive(truckCounterLogText1, true);
    SetLabelActive(truckCounterLogText2, true);
    GameManager* gm = GameManager::sharedInstance.get();
    if (gm) gm->StartStuckWoodChecker();
    if (gm && gm->phase == GamePhase::First) FireTrigger(truck1, "open");
    else if (gm && gm->phase == GamePhase::Second) {
        FireTrigger(truck2, "open");
        if (UIManager* ui = UIManager::sharedInstance.get()) ui->HideTapPrompt();
    }
    isCreating = true;
    StartCoroutine("CreateAndShoot", CreateAndShoot());
}

void PlayerManager::StopCreateAndShootWood() {
    if (!isCreating) return;
    isCreating = false;
    StopCoroutine("CreateAndShoot");
}

Routine PlayerManager::CreateAndShoot() {
    co_await WaitForSeconds(timeBeforeShooting);
    for (;;) {
        GameManager* gm = GameManager::sharedInstance.get();
        if (currentWoodPieces <= 0 || !gm || gm->gameState != GameState::InGame) {
            // The spent truck's counter shrinks away (truck 2's only once the tower is done).
            if (gm && gm->phase == GamePhase::First && truckCounterLogText1)
                DOScale(truckCounterLogText1->transform(), 0.0f, 1.0f);
            else if (gm && gm->phase == GamePhase::Third && truckCounterLogText2)
                DOScale(truckCounterLogText2->transform(), 0.0f, 1.0f);
            isCreating = false;
            co_return;
        }
        for (int k = 0; k < shotsPerStep && currentWoodPieces > 0; ++k) {
            ShootOne();
            gm->ResetStuckTime();
            currentWoodPieces -= 1;
            UpdateHudWoodRemaining();
            Trace::Emit(GameEvents::kShot, {{"phase", GamePhaseName(gm->phase)}, {"remaining", currentWoodPieces}});
            if (currentWoodPieces == 0) CheckForNextSequenceOrFailture();
        }
        co_await WaitForSeconds(creationRate);
    }
}

void PlayerManager::ShootOne() {
    const GamePhase phase = GameManager::sharedInstance->phase;
    const bool first = phase == GamePhase::First;
    Transform* point = (first ? woodCreationPoint : woodCreationPoint2).get();

    if (woodTemplate && point) {
        // The log keeps the template's own rotation; only its position comes from the truck.
        GameObject* log = Instantiate(woodTemplate.get(), point->position(), woodTemplate->transform()->rotation(),
                                      woodParent.get());
        // Steering mode shoots along truck 2's arrow in every phase; truck 1's arrow is only for aiming.
        Transform* aim = (gamePlayControlIsAiming && first ? arrow : arrow2).get();
        if (aim)
            if (Rigidbody* body = log->GetComponent<Rigidbody>())
                body->AddForce(aim->forward() * shootingPower, ForceMode::Impulse);
    }
    // The truck's counter counts down in aiming levels too: a counter that kept the starting supply
    // while the HUD counted down showed the player two different "logs left".
    SetLabelNumber(first ? truckCounterLogText1 : truckCounterLogText2, currentWoodPieces - 1);
    if (WoodStack* stack = (first ? firstStack : secondStack).get()) stack->ConsumeWood();
}

void PlayerManager::CheckForNextSequenceOrFailture() {
    GameManager* gm = GameManager::sharedInstance.get();
    if (!gm) return;
    if (gm->phase == GamePhase::First) SetObjectActive(woodCreationPoint, false);
    else if (gm->phase == GamePhase::Second) SetObjectActive(woodCreationPoint2, false);
}

bool PlayerManager::IsWoodFinished() const {
    return currentWoodPieces == 0 && (!woodParent || woodParent->childCount() == 0);
}

// =============================================================================================
// Hand-overs
// =============================================================================================

void PlayerManager::SwitchToSecondPhase() {
    if (gamePlayControlIsAiming) SetObjectActive(arrow2, true);
    Invoke("ReadyPhase2", 2.0f, [this] { ReadyPhase2(); });
    FireTrigger(truck2, "ready");
    // Truck 2's shots must not fall back into the stack they come from.
    if (secondStack && secondStack->myCollider) secondStack->myCollider->setEnabled(false);
    RemoveAllWoodFromTheFieldEye();
    SetObjectActive(woodCreationPoint2, true);
    currentWoodPieces = secondStack ? static_cast<int>(secondStack->woodPieces.size()) : 0;
    if (UIManager::sharedInstance) UIManager::sharedInstance->SwitchToSecondPhase();
}

void PlayerManager::ReadyPhase2() {
    isReadyForPhase2 = true;
    // Truck two now waits for the player's touch: tell a new player so, unless the level has
    // already ended (a stack that gathered nothing loses at the hand-over).
    GameManager* gm = GameManager::sharedInstance.get();
    if (!isCreating && gm && gm->gameState == GameState::InGame && gm->phase == GamePhase::Second)
        if (UIManager* ui = UIManager::sharedInstance.get()) ui->ShowTapPrompt();
}

void PlayerManager::SwitchToThirdPhase() {
    creationRate = 0.05f;
    const float steps = kThirdPhaseShootingSeconds / creationRate;
    shotsPerStep = std::max(1, static_cast<int>(std::ceil(static_cast<float>(currentWoodPieces) / steps)));
}

void PlayerManager::RemoveAllWoodFromTheFieldEye() {
    if (!woodParent) return;
    // Logs still lying on the track stay where they are but no longer hold the phase open.
    const std::vector<Transform*> logs = woodParent->children();
    for (Transform* log : logs) log->SetParent(nullptr, true);
}

bool PlayerManager::IsOnTheTrack(const WoodPiece& log) const {
    GameManager* gm = GameManager::sharedInstance.get();
    if (!gm || gm->phase != GamePhase::First || gm->gameState != GameState::InGame) return false;
    return woodParent && log.transform()->parent() == woodParent.get();
}

bool PlayerManager::NothingMoreCanArrive() const {
    if (currentWoodPieces != 0 || isCreating || !woodParent || woodParent->childCount() == 0) return false;
    for (Transform* child : woodParent->children()) {
        const WoodPiece* log = child->gameObject()->GetComponent<WoodPiece>();
        if (log && !log->isFired && !log->isBuilding && !log->IsStuckForGood() && !log->IsHeldAtAWall()) return false;
    }
    return true;
}

Vector3 PlayerManager::TrackDownhill() const {
    if (woodCreationPoint && secondStack) {
        const Vector3 d = secondStack->transform()->position() - woodCreationPoint->position();
        if (d.sqrMagnitude() > 1e-6f) return d.normalized();
    }
    return Vector3::forward();
}

// =============================================================================================
// Counters
// =============================================================================================

void PlayerManager::UpdateSecondWoodStack(int amount) {
    SetLabelNumber(truckCounterLogText2, amount);
    PlayTruckEffect();
}

void PlayerManager::PlayTruckEffect() {
    for (const Ref<ParticleSystem>& effect : secondTruckEffect)
        if (effect) effect->Play();
}
