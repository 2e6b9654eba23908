// WoodPiece: set-up, the per-frame move (building move, nudges, extra weight), the operations the
// catchers call, and the dissolve routine.
#include "game/logs/WoodPiece.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Trace.h"
#include "game/GameEvents.h"
#include "game/logs/PlayerManager.h"

// =============================================================================================
// Engine callbacks
// =============================================================================================

void WoodPiece::Start() {
    rig = GetComponent<Rigidbody>();
    myCollider = GetComponent<CapsuleCollider>();
    anim = GetComponent<Animator>();
    if (initialVelocity != Vector3::zero() && rig) rig->setVelocity(initialVelocity);
    gameObject()->setLayer(kFreshLayer);
    ScheduleSwitchOnCollider();
    lastPosition = transform()->position();
}

void WoodPiece::Update() {
    const float t = Time::deltaTime();
    if (isBuilding && !isreachedDestination) BuildingMove(t);

    // A log stuck on a ledge or against a wall gets a small random kick, sideways and down, once
    // it has stood still long enough in total.
    if (!isBuilding && !isFired && transform()->position() == lastPosition) {
        pushTimer += t;
        if (pushTimer > pushTime) {
            pushTimer = 0.0f;
            const float a = Random::Range(-1.0f, 1.0f);
            const float b = Random::Range(1.0f, 2.0f);
            if (Rigidbody* body = Body())
                body->AddForce(Vector3::right() * littlePushPower * 5.0f * a + Vector3::down() * littlePushPower * 5.0f * b,
                               ForceMode::Impulse);
        }
    }

    WatchForJam(t);
    if (!isBuilding && !isFired)
        if (PlayerManager* pm = PlayerManager::sharedInstance.get(); pm && pm->IsTrackDraining(*this))
            if (Rigidbody* body = Body(); body && !body->isKinematic())
                body->AddForce(pm->TrackDownhill() * (kDrainPush * body->mass()), ForceMode::Force);

    // Logs are light for their size; a little extra weight keeps them on the track.
    if (Rigidbody* body = Body()) {
        const float c = Random::Range(0.5f, 1.0f);
        body->AddForce(Vector3::down() * littlePushPower * 5.0f * c, ForceMode::Force);
    }

    lastPosition = transform()->position();

    // Arrived and without a body (frozen in a stack or a tower): nothing above can happen again,
    // as a taken log is never let go and the body never comes back.
    if (isBuilding && isreachedDestination && !rig && hasStarted()) StopTicking();
}

void WoodPiece::WatchForJam(float t) {
    if (isBuilding || isFired) return;
    if (IsHeldAtAWall()) {
        jamTimer = 0.0f;
        return;
    }
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    Rigidbody* body = Body();
    if (!pm || !body || body->isKinematic() || !pm->IsOnTheTrack(*this)) {
        jamTimer = 0.0f;
        return;
    }
    const Vector3 here = transform()->position();
    if ((here - jamSpot).sqrMagnitude() > kJamRadius * kJamRadius) {
        jamSpot = here;
        jamTimer = 0.0f;
        jamThrows = 0;
        return;
    }
    jamTimer += t;
    if (jamTimer <= kJamSeconds) return;
    jamTimer = 0.0f;
    jamThrows += 1;
    // Down the track, off the rail towards the middle, and up out of a pile; a log that lands
    // back on the same spot is thrown harder.
    const Vector3 down = pm->TrackDownhill();
    const float side = pm->TrackMiddleX() - here.x;
    const Vector3 sideways = Vector3::right() * (side > 0.0f ? 1.0f : -1.0f) * std::min(1.0f, std::fabs(side));
    const float strength = kJamThrow * body->mass() * std::min(3.0f, 1.0f + 0.5f * static_cast<float>(jamThrows - 1));
    const float off = 0.6f + 0.4f * static_cast<float>(std::min(jamThrows - 1, 2));
    body->AddForce((down * 1.0f + sideways * off + Vector3::up() * 0.5f) * strength, ForceMode::Impulse);
    const auto cm = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    Trace::Emit(GameEvents::kLogJammed, {{"x", cm(here.x)}, {"z", cm(here.z)}, {"throws", jamThrows}});
}

void WoodPiece::BuildingMove(float t) {
    Transform* tr = transform();
    tr->setRotation(Quaternion::Lerp(tr->rotation(), rotationDestination, speed * 3.0f * t));
    const Vector3 position = Vector3::MoveTowards(tr->position(), positionDestination, speed * t);
    tr->setPosition(position);
    tr->setLocalScale(Vector3::MoveTowards(tr->localScale(), scaleDestination, speed * 3.0f * t));
    // The move ends a little short of the spot; turn and size stay where they got to.
    if (Vector3::Distance(position, positionDestination) < 0.1f) {
        isreachedDestination = true;
        if (isMakingBuildAnimation)
            if (Animator* a = OwnAnimator()) a->SetTrigger("build");
    }
}

// =============================================================================================
// Operations
// =============================================================================================

void WoodPiece::SwitchOnCollider() { gameObject()->setLayer(kSettledLayer); }

bool WoodPiece::CanMultiply(Ref<Multiplier> gate) const {
    for (const Ref<Multiplier>& m : multiplierList)
        if (m.handle() == gate.handle()) return false;
    return true;
}

void WoodPiece::StartBuild() {
    OutOfMap();
    isBuilding = true;
    if (Rigidbody* body = Body()) {
        body->setUseGravity(false);
        body->setIsKinematic(true);
    }
    if (CapsuleCollider* c = OwnCollider()) c->setEnabled(false);
}

void WoodPiece::StartStack(bool isDestroyAnimator) {
    OutOfMap();
    isBuilding = true;
    if (Rigidbody* body = Body()) DestroyImmediate(body);
    if (CapsuleCollider* c = OwnCollider()) DestroyImmediate(c);
    rig = nullptr;
    myCollider = nullptr;
    if (isDestroyAnimator) {
        if (Animator* a = OwnAnimator()) DestroyImmediate(a);
        anim = nullptr;
    }
}

void WoodPiece::OutOfMap() { transform()->SetParent(nullptr, true); }

void WoodPiece::PushForward(Vector3 powerVec) {
    isPushed = true;
    gameObject()->setLayer(kFreshLayer);
    ScheduleSwitchOnCollider();
    if (Rigidbody* body = Body()) body->AddForce(powerVec, ForceMode::Impulse);
}

void WoodPiece::GetFire() {
    isFired = true;
    if (fireEffect) fireEffect->SetActive(true);
    if (Rigidbody* body = Body()) {
        body->setUseGravity(false);
        body->setIsKinematic(true);
    }
    gameObject()->setLayer(kFreshLayer);
    StartCoroutine("GotFiredCouroutine", GotFiredCouroutine());
}

void WoodPiece::MakeBuildEffect() {
    isFired = true;
    if (Rigidbody* body = Body()) {
        body->setUseGravity(false);
        body->setIsKinematic(true);
    }
    gameObject()->setLayer(kFreshLayer);
    if (woodBuildingEffect) woodBuildingEffect->SetActive(true);
    StartCoroutine("GotFiredCouroutine", GotFiredCouroutine());
}

void WoodPiece::DestroyWood() { Destroy(gameObject()); }

void WoodPiece::DestryAfterTime(float amount) { Destroy(gameObject(), amount); }

void WoodPiece::DisableAnimator() {
    if (Animator* a = OwnAnimator()) a->setEnabled(false);
}

// =============================================================================================
// Dissolve
// =============================================================================================

// Shrinks the log by `fireSpeed` of scale length per second, one step per frame, and removes it
// once nothing is left.
Routine WoodPiece::GotFiredCouroutine() {
    for (;;) {
        const Vector3 scale = transform()->localScale();
        if (scale == Vector3::zero()) {
            Destroy(gameObject());
            co_return;
        }
        const float length = scale.magnitude();
        transform()->setLocalScale(Vector3::Lerp(scale, Vector3::zero(), Time::deltaTime() * fireSpeed / length));
        co_await EndOfFrame{};
    }
}

// =============================================================================================
// Helpers
// =============================================================================================

Rigidbody* WoodPiece::Body() {
    if (!rig && !hasStarted()) rig = GetComponent<Rigidbody>();
    return rig.get();
}

CapsuleCollider* WoodPiece::OwnCollider() {
    if (!myCollider && !hasStarted()) myCollider = GetComponent<CapsuleCollider>();
    return myCollider.get();
}

Animator* WoodPiece::OwnAnimator() {
    if (!anim && !hasStarted()) anim = GetComponent<Animator>();
    return anim.get();
}

void WoodPiece::ScheduleSwitchOnCollider() {
    Invoke("SwitchOnCollider", Random::Range(0.0f, 0.5f), [this] { SwitchOnCollider(); });
}
