#include "app/PlayerBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "game/GameEvents.h"
#include "game/logs/PlayerManager.h"

namespace {

// The launcher undoes a turn that leaves the arrow's quaternion x at this or below.
constexpr float kArrowLimitX = 0.67f;
// An arrow held at its limit is held just inside it: a drag that would pass the limit in one
// physics tick is undone whole, so the last degree cannot be reached reliably.
constexpr float kArrowHeldShare = 0.97f;

Quaternion Turned(Quaternion rest, float degrees) { return (rest * Quaternion::AngleAxis(degrees, Vector3::up())).normalized(); }

// The greatest turn from REST, in the direction SIGN, that the launcher lets stand.
float ArrowLimit(Quaternion rest, float sign) {
    if (Turned(rest, 0).x <= kArrowLimitX) return 0;
    float lo = 0, hi = 0;
    for (float d = 5; d <= 180; d += 5)
        if (Turned(rest, sign * d).x <= kArrowLimitX) {
            hi = d;
            break;
        } else {
            lo = d;
        }
    if (hi == 0) return lo;
    for (int i = 0; i < 30; ++i) {
        const float m = 0.5f * (lo + hi);
        (Turned(rest, sign * m).x > kArrowLimitX ? lo : hi) = m;
    }
    return lo;
}

// The turn of ROT away from REST about the arrow's own up axis, in degrees.
float TurnFrom(Quaternion rest, Quaternion rot) {
    Quaternion r = (Quaternion::Inverse(rest) * rot).normalized();
    if (r.w < 0) r = {-r.x, -r.y, -r.z, -r.w};
    return 2.0f * std::atan2(r.y, r.w) * 57.29578f;
}

}  // namespace

// =============================================================================================
// Reach
// =============================================================================================

bool ControlReach::Find() {
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    if (!pm) return found_ = false;
    aiming_ = pm->gamePlayControlIsAiming;
    truck_ = pm->truck1.get();
    arrow_ = pm->arrow.get();
    const float tick = Time::fixedDeltaTime();
    if (!aiming_) {
        if (!truck_) return found_ = false;
        lo_ = std::min(pm->minX, pm->maxX);
        hi_ = std::max(pm->minX, pm->maxX);
        mid_ = 0.5f * (lo_ + hi_);
        feel_ = pm->movementSpeed * tick;
        return found_ = true;
    }
    if (!arrow_) return found_ = false;
    rest_ = arrow_->rotation().normalized();
    // Which way of turning sends the logs to the right: along the arrow, forwards or backwards as
    // the launcher's power says.
    const float power = pm->shootingPower < 0 ? -1.0f : 1.0f;
    const float toRight = (Turned(rest_, 5) * Vector3::forward()).x * power;
    const float toLeft = (Turned(rest_, -5) * Vector3::forward()).x * power;
    rightSign_ = toRight >= toLeft ? 1.0f : -1.0f;
    right_ = ArrowLimit(rest_, rightSign_);
    left_ = ArrowLimit(rest_, -rightSign_);
    feel_ = rightSign_ * pm->rotationSpeed * tick;
    return found_ = true;
}

float ControlReach::Control() const {
    if (!found_) return 0;
    if (!aiming_) return truck_->position().x;
    return rightSign_ * TurnFrom(rest_, arrow_->rotation());
}

float ControlReach::ControlAt(float f) const {
    f = std::clamp(f, -1.0f, 1.0f);
    if (!aiming_) return f < 0 ? mid_ + f * (mid_ - lo_) : mid_ + f * (hi_ - mid_);
    return f < 0 ? f * left_ * kArrowHeldShare : f * right_ * kArrowHeldShare;
}

float ControlReach::Fraction(float c) const {
    if (!aiming_) {
        if (c < mid_) return mid_ > lo_ ? (c - mid_) / (mid_ - lo_) : 0;
        return hi_ > mid_ ? (c - mid_) / (hi_ - mid_) : 0;
    }
    if (c < 0) return left_ > 0 ? c / left_ : 0;
    return right_ > 0 ? c / right_ : 0;
}

float ControlReach::Tolerance() const { return aiming_ ? 0.15f : 0.01f; }

float ControlReach::FeelGuess() const { return feel_ != 0 ? feel_ : 1.0f; }

// =============================================================================================
// Lanes
// =============================================================================================

namespace {
// Halfway between the middle lane and a side lane (1.9 of a reach of 2.2), and how far past it the
// control must go to count as in the next lane.
constexpr float kLaneEdge = 0.95f / 2.2f, kLaneMargin = 0.05f;
constexpr double kLaneDwell = 0.25;
}  // namespace

void LaneLog::See(float f, double t) {
    int lane = f < -kLaneEdge ? -1 : (f > kLaneEdge ? 1 : 0);
    if (lane_ == 99) {
        lane_ = lane;
        return;
    }
    if (lane != lane_) {
        // Past the edge of the lane it was in, on the way it went, by the margin.
        const float edge = lane > lane_ ? (lane_ < 0 ? -kLaneEdge : kLaneEdge) : (lane_ > 0 ? kLaneEdge : -kLaneEdge);
        if (lane > lane_ ? f < edge + kLaneMargin : f > edge - kLaneMargin) lane = lane_;
    }
    if (lane == lane_) {
        entering_ = 99;
        return;
    }
    if (lane != entering_) {
        entering_ = lane;
        enteredAt_ = t;
        return;
    }
    if (t - enteredAt_ < kLaneDwell) return;
    lane_ = lane;
    entering_ = 99;
    ++changes_;
}

std::string LaneLog::Summary() const {
    char line[160];
    if (lastShot_ == 99) {
        std::snprintf(line, sizeof line, "%d lane changes", changes_);
        return line;
    }
    std::snprintf(line, sizeof line,
                  "%d lane changes, at %.2f of the reach at truck 1's last shot, %.2f finger turns a second, "
                  "at most %d in one",
                  changes_, lastShot_, seconds_ > 0 ? turns_ / seconds_ : 0.0, burst_);
    return line;
}

// =============================================================================================
// Stages
// =============================================================================================

void StagedPlayer::OnTrace(const nlohmann::json& e) {
    const std::string ev = e.value("ev", "");
    if (ev == EngineEvents::kSceneLoaded) {
        hand_.Lift(now_);
        hand_ = PlayerHand{};
        reach_ = ControlReach{};
        stage_ = Stage::Menu;
        sceneAt_ = now_;
        firstTouch_ = -1;
        remaining_ = -1;
        lanes_ = LaneLog{};
        NewLevel();
    } else if (ev == GameEvents::kPhase) {
        const std::string v = e.value("value", "");
        if (v == "Second") {
            stage_ = Stage::WaitTruck2;
            secondAt_ = now_;
            hand_.Lift(now_);
        } else if (v == "Third") {
            stage_ = Stage::Done;
            hand_.Lift(now_);
        }
    } else if (ev == GameEvents::kShot) {
        const std::string phase = e.value("phase", "");
        if (phase == "First") {
            remaining_ = e.value("remaining", 0);
            if (remaining_ == 0 && reach_.found()) {
                lanes_.LastShot(reach_.Fraction(reach_.Control()));
                lanes_.Steered(hand_.finger().turns(), hand_.finger().mostTurnsInASecond(), now_ - firstTouch_);
            }
        } else if (phase == "Second" && stage_ == Stage::WaitTruck2) {
            stage_ = Stage::Done;
            hand_.Lift(now_);
        }
    } else if (ev == GameEvents::kState) {
        const std::string v = e.value("value", "");
        if (v == "Win" || v == "Lose") {
            stage_ = Stage::Done;
            hand_.Lift(now_);
        }
    }
}

void StagedPlayer::Frame(double t) {
    const double frameTime = std::clamp(t - now_, 1.0 / 240.0, 1.0 / 20.0);
    now_ = t;
    w_ = static_cast<float>(Input::screenWidth());
    h_ = static_cast<float>(Input::screenHeight());
    switch (stage_) {
    case Stage::Menu:
        // A moment to look at the level, then the first touch starts it; the drag goes on from it.
        if (!reach_.found()) reach_.Find();
        Look(t);
        if (t < sceneAt_ + 0.5 || !reach_.found()) return;
        hand_ = PlayerHand(reach_.FeelGuess());
        hand_.Press({w_ * 0.5f, h_ * 0.35f}, reach_.Control(), t);
        firstTouch_ = t;
        stage_ = Stage::Steer;
        SteerFirstPhase(t, frameTime);
        break;
    case Stage::Steer:
        if (remaining_ == 0) {
            hand_.Lift(t);
            return;
        }
        lanes_.See(reach_.Fraction(reach_.Control()), t);
        Look(t);
        SteerFirstPhase(t, frameTime);
        break;
    case Stage::WaitTruck2:
        // Truck 2 is ready two seconds after the hand-over; a touch too early does nothing, so
        // touch again now and then until it shoots.
        if (t >= secondAt_ + 2.5 && (!hand_.held() || t - pressedAt_ > 0.4)) {
            if (hand_.held()) {
                hand_.Lift(t);
            } else {
                hand_.finger().Press({w_ * 0.5f, h_ * 0.35f});
                pressedAt_ = t;
            }
        }
        break;
    case Stage::Idle:
    case Stage::Done:
        break;
    }
}
