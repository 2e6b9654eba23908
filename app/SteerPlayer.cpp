// `steer`: the built-in good player. It looks down the phase-one track the way a person does (the
// gates and what their signs say, the burning blocks and their counts, pits, pushers, walls, the
// travel of moving gates, pits and fires), picks the lane where a log brings the most logs to the stack, and drags
// truck 1 (or turns its arrow) there with one finger, watching the truck on screen until it sits
// over the lane. It touches for truck 2 as soon as truck 2 is ready.
//
// What it sees of the track and how it values a lane are in PlayerSight.h.
//
//   Steer player  the level from the first touch to truck 2: the truck or its arrow on screen,
//                 the lane chosen, and the hand (drags at a person's speed, feels how far a drag
//                 moves the truck, lifts and grips again at the screen's edge)
#include "app/SteerPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/Finger.h"
#include "app/PlayerBase.h"
#include "app/PlayerSight.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/TextLabel.h"
#include "game/GameEvents.h"
#include "game/track/Shuttle.h"

namespace {

using namespace sight;

// =============================================================================================
// Steer player
// =============================================================================================

class SteerPlayer : public Autoplay {
public:
    void OnTrace(const nlohmann::json& e) override {
        const std::string ev = e.value("ev", "");
        if (ev == EngineEvents::kSceneLoaded) {
            const double t = now_;
            *this = SteerPlayer{};
            now_ = sceneAt_ = t;
            stage_ = Stage::Menu;
        } else if (ev == GameEvents::kPhase) {
            const std::string v = e.value("value", "");
            if (v == "Second") {
                stage_ = Stage::WaitTruck2;
                secondAt_ = now_;
                finger_.Lift();
            } else if (v == "Third") {
                stage_ = Stage::Done;
                finger_.Lift();
            }
        } else if (ev == GameEvents::kShot) {
            const std::string phase = e.value("phase", "");
            if (phase == "First") {
                if (lastShot_ >= 0) shotGap_ = 0.7 * shotGap_ + 0.3 * (now_ - lastShot_);
                lastShot_ = now_;
                remaining_ = e.value("remaining", 0);
                flights_.Shot(now_, shotLane_);
                if (remaining_ == 0 && reach_.found()) {
                    lanes_.LastShot(reach_.Fraction(reach_.Control()));
                    lanes_.Steered(finger_.turns(), finger_.mostTurnsInASecond(), now_ - firstTouch_);
                }
            } else if (phase == "Second" && stage_ == Stage::WaitTruck2) {
                stage_ = Stage::Done;
                finger_.Lift();
            }
        } else if (ev == GameEvents::kState) {
            const std::string v = e.value("value", "");
            if (v == "Win" || v == "Lose") {
                stage_ = Stage::Done;
                finger_.Lift();
            }
        }
    }

    std::string Summary() const override { return lanes_.Summary(); }

    void Frame(double t) override {
        frameTime_ = std::clamp(t - now_, 1.0 / 240.0, 1.0 / 20.0);
        now_ = t;
        w_ = static_cast<float>(Input::screenWidth());
        h_ = static_cast<float>(Input::screenHeight());
        switch (stage_) {
        case Stage::Menu:
        case Stage::Steer:
            PlayFirstPhase(t);
            break;
        case Stage::WaitTruck2:
            // Truck 2 is ready two seconds after the hand-over; a touch too early does nothing, so
            // touch again now and then until it shoots.
            if (t >= secondAt_ + 2.02 && (!finger_.held() || t - pressedAt_ > 0.4)) {
                if (finger_.held()) {
                    finger_.Lift();
                } else {
                    finger_.Press({w_ * 0.5f, h_ * 0.35f});
                    pressedAt_ = t;
                }
            }
            break;
        case Stage::Done:
        case Stage::Idle:
            break;
        }
    }

private:
    enum class Stage { Idle, Menu, Steer, WaitTruck2, Done };

    // What the player controls in phase one: the truck's lane, or where the arrow points.
    struct Control {
        float laneX = 0;            // world x that the next log takes
        Vector3 at;                 // the world point the finger lines up with the target
    };

    bool SeeControl(Control& c, const std::vector<Element>& track) const {
        GameObject* truck = index_.truck();
        if (!truck) return false;
        c.at = truck->transform()->position();
        c.laneX = c.at.x;
        GameObject* arrow = index_.arrow();
        if (!arrow) return true;
        c.at = AimedAt(arrow, track);
        c.laneX = c.at.x;
        return true;
    }

    void PlayFirstPhase(double t) {
        Camera* cam = Camera::main();
        Control c;
        if (!cam) return;
        // The level is laid out by its first frame; the player looks it over again until the first
        // touch whenever something has come or gone.
        if (stage_ == Stage::Menu && Engine::Get().objectCount() != indexedObjects_) {
            index_.Build();
            indexedObjects_ = Engine::Get().objectCount();
        }
        std::vector<Element>& track = track_;
        index_.LookAtTrack(track);
        if (!SeeControl(c, track)) return;
        shotLane_ = c.laneX;
        for (const Element& e : track)
            if (e.moving) {
                TravelWatch& w = watches_[e.name];
                w.knowsEnds = true;  // it reads where each way ends as the track lays it out
                if (!w.paceKnown && e.kind != Kind::Gate)
                    if (Transform* at = index_.Live(e.name))
                        if (const Shuttle* s = at->gameObject()->GetComponent<Shuttle>()) {
                            // and how fast a pit or a fire goes, and how long it rests at each end
                            w.speed = s->speed;
                            w.pause = s->waitingTime;
                            w.paceKnown = true;
                        }
                w.See(e, t);
            }
        flights_.See(t, index_.logs());

        if (t >= nextPlan_) {
            nextPlan_ = t + 0.1;
            Plan(track, c, t);
        }

        if (stage_ == Stage::Menu) {
            // A moment to look at the track; then the first touch starts the level and its drag
            // already heads for the lane.
            if (t < sceneAt_ + 0.5) return;
            const float side = target_ > c.laneX ? 0.2f : (target_ < c.laneX ? 0.8f : 0.5f);
            finger_.Press({w_ * side, h_ * 0.35f});
            pressedAt_ = t;
            stage_ = Stage::Steer;
            firstTouch_ = t;
            ResetFeel(c, cam);
            return;
        }
        if (remaining_ == 0) {
            finger_.Lift();
            return;
        }
        if (reach_.found() || reach_.Find()) lanes_.See(reach_.Fraction(reach_.Control()), t);
        Drive(c, cam, t);
    }

    // Picks the lane for the next logs: the most logs at the stack, counting the shots spent on
    // the way there.
    void Plan(const std::vector<Element>& track, const Control& c, double t) {
        foreseen_.Clear();
        const double nextShot = lastShot_ >= 0 ? std::max(t, lastShot_ + shotGap_)
                                               : (firstTouch_ >= 0 ? firstTouch_ + 1.0 : t + 1.0);
        const int left = remaining_ < 0 ? 10 : std::max(remaining_, 1);
        // Without a moving gate a lane's worth does not depend on when the log goes: what was
        // worked out at the last look still holds while the track and the shots left are the same.
        const bool timeless = std::none_of(track.begin(), track.end(), [](const Element& e) { return e.moving; });
        if (!timeless || left != knownLeft_ || track != knownTrack_) {
            known_.clear();
            knownLeft_ = left;
            knownTrack_ = track;
        }
        // On an aiming level the logs come down a little off the arrow's line, as watched: a lane
        // is worth what the logs aimed at it find where they really go.
        const float off = index_.arrow() ? flights_.AimOffset() : 0.0f;
        auto valueAt = [&](float aim, double shotTime) {
            const float x = aim + off;
            if (timeless)
                if (auto it = known_.find(x); it != known_.end()) return it->second;
            const float v = LaneValue(x, track, left, [&](const Element& e) {
                if (!e.moving) return Place{e.x};
                auto it = watches_.find(e.name);
                if (it == watches_.end()) return Place{e.x};
                return foreseen_.At(it->second, e, shotTime, flights_);
            }, scratch_, index_.arrow() ? kArrowSpread : kTruckSpread);
            if (timeless) known_.emplace(x, v);
            return v;
        };
        const float here = valueAt(c.laneX, nextShot);
        // A pit or a fire on the move makes each of the next shots worth another amount down the
        // same lane: those shots are valued one by one, and as many again as they average.
        const bool travelling = std::any_of(track.begin(), track.end(),
                                            [](const Element& e) { return e.moving && e.kind != Kind::Gate; });
        const int horizon = travelling ? std::min(left, kShotsForeseen) : 0;
        float best = -1, bestX = c.laneX, kept = -1;
        const float speed = std::max(laneSpeed_, 0.2f);
        auto scoreOf = [&](float x) {
            const double travel = std::fabs(x - c.laneX) / speed;
            const int lost = static_cast<int>(std::ceil(std::max(0.0, travel - (nextShot - t)) / shotGap_));
            const double when = nextShot + lost * shotGap_;
            // Between lanes of equal worth: the nearer, and a stream kept off the rails (a gate's
            // copies fall to the left of the cut log).
            if (horizon == 0)
                return valueAt(x, when) * std::max(0, left - lost) + here * std::min(lost, left) -
                       0.01f * std::fabs(x - c.laneX) - 0.01f * left * std::fabs(x - 0.3f);
            float sum = 0, there = 0;
            int n = 0;
            for (int k = 0; k < horizon; ++k) {
                const double shot = nextShot + k * shotGap_;
                if (k < lost) {
                    // Shot on the way there, from where the truck has got to by then.
                    const float moved = std::min(std::fabs(x - c.laneX), speed * static_cast<float>(shot - t));
                    sum += valueAt(c.laneX + (x > c.laneX ? moved : -moved), shot);
                    continue;
                }
                const float v = valueAt(x, shot);
                sum += v;
                there += v;
                ++n;
            }
            const float later = n > 0 ? there / n : valueAt(x, when);
            const int stillOnTheWay = std::max(0, std::min(lost, left) - horizon);
            // The shots after those at their average there, for as many again: by then it will
            // have looked again.
            const int after = std::min(horizon, std::max(0, left - std::max(horizon, lost)));
            return sum + here * stillOnTheWay + later * after -
                   0.01f * std::fabs(x - c.laneX) - 0.01f * left * std::fabs(x - 0.3f);
        };
        float bestValue = 0;
        for (float x = lo_; x <= hi_ + 1e-4f; x += 0.1f) {
            bestValue = std::max(bestValue, valueAt(x, nextShot));
            const float score = scoreOf(x);
            if (score > best + 1e-4f) {
                best = score;
                bestX = x;
            }
        }
        if (hasTarget_) kept = scoreOf(std::clamp(target_, lo_, hi_));
        // Keep to the lane chosen unless another is clearly better (past a travelling hazard, whose
        // passing makes the best lane swing to and fro, a quarter better).
        // Where no lane seems to bring anything (a fire that will burn down, a gate still to stop),
        // the tie-breaks alone would pull it off the lane it took: it stays.
        if (hasTarget_ && bestValue < 0.02f) {
            target_ = std::clamp(target_, lo_, hi_);
            targetScore_ = kept;
        } else if (!hasTarget_ || best > kept * (horizon > 0 ? kKeepPastTravel : 1.03f) + 1e-3f) {
            target_ = bestX;
            hasTarget_ = true;
            targetScore_ = best;
        } else {
            target_ = std::clamp(target_, lo_, hi_);
            targetScore_ = kept;
        }
    }

    // ---------------------------------------------------------------------------------------------
    // Hand
    // ---------------------------------------------------------------------------------------------

    void ResetFeel(const Control& c, Camera* cam) {
        lastControlPx_ = cam->WorldToScreenPoint(c.at).x;
        lastLane_ = c.laneX;
        fingerTravel_ = 0;
        controlTravel_ = 0;
        laneTravel_ = 0;
        feelSince_ = now_;
    }

    void Drive(const Control& c, Camera* cam, double t) {
        const float controlPx = cam->WorldToScreenPoint(c.at).x;
        const Vector3 goal{target_, c.at.y, c.at.z};
        const float goalPx = cam->WorldToScreenPoint(goal).x;

        // How far the truck moves on screen for a pixel of finger: felt, not known.
        controlTravel_ += controlPx - lastControlPx_;
        laneTravel_ += c.laneX - lastLane_;
        lastControlPx_ = controlPx;
        lastLane_ = c.laneX;
        if (std::fabs(fingerTravel_) > 60.0f || (t - feelSince_ > 0.2 && std::fabs(fingerTravel_) > 4.0f)) {
            const float g = controlTravel_ / fingerTravel_;
            if (std::fabs(controlTravel_) < 0.5f) {
                // Pushed and nothing moved. Either it is at the end of its way, or the drag was
                // too quick for it (an arrow turned past its limit in one go springs back): go
                // gentler first, and only then take it for the end.
                if (gentle_ > 1.0f / 32) {
                    gentle_ *= 0.5f;
                } else if ((fingerTravel_ > 0) == (feel_ > 0)) {
                    hi_ = std::max(lo_, c.laneX - 0.02f);
                    gentle_ = 1.0f;
                } else {
                    lo_ = std::min(hi_, c.laneX + 0.02f);
                    gentle_ = 1.0f;
                }
            } else if (std::fabs(g) > 0.005f) {
                // A drag may move it the other way round: the feel keeps its sign.
                feel_ = (g > 0) == (feel_ > 0) ? 0.5f * feel_ + 0.5f * g : g;
                const double dt = t - feelSince_;
                if (dt > 0 && fullSpeed_) laneSpeed_ = 0.5f * laneSpeed_ + 0.5f * std::fabs(laneTravel_) / static_cast<float>(dt);
                gentle_ = std::min(1.0f, gentle_ * 1.25f);
            }
            fingerTravel_ = controlTravel_ = laneTravel_ = 0;
            feelSince_ = t;
            fullSpeed_ = true;
        }

        if (!finger_.held()) {
            // Grip again where there is room to drag the way the truck has to go.
            if (t - liftedAt_ < 0.05) return;
            const float side = (goalPx > controlPx) == (feel_ > 0) ? 0.15f : 0.85f;
            finger_.Press({w_ * side, h_ * 0.35f});
            pressedAt_ = t;
            ResetFeel(c, cam);
            return;
        }
        const float error = goalPx - controlPx;
        if (std::fabs(error) < 1.5f || std::fabs(target_ - c.laneX) < 0.03f) return;  // on the lane: hold still
        // At most one screen width in 0.3 s.
        const float maxStep = gentle_ * w_ / 0.3f * static_cast<float>(frameTime_);
        const float feel = feel_ > 0 ? std::max(feel_, 0.01f) : std::min(feel_, -0.01f);
        float step = std::clamp(0.6f * error / feel, -maxStep, maxStep);
        // A person does not twitch: once the finger has turned back, it keeps its way (or rests) a
        // moment before it turns again, whatever the moving gates seem to promise meanwhile.
        const int heading = step > 0 ? 1 : -1;
        if (heading != lastHeading_) {
            if (lastHeading_ != 0 && t - turnedAt_ < kTurnGap) return;
            if (lastHeading_ != 0) turnedAt_ = t;
            lastHeading_ = heading;
        }
        if (std::fabs(step) < maxStep || gentle_ < 1.0f) fullSpeed_ = false;
        Vector2 p = finger_.position();
        p.x += step;
        if (p.x < w_ * 0.05f || p.x > w_ * 0.95f) {
            finger_.Lift();
            liftedAt_ = t;
            return;
        }
        finger_.MoveTo(p);
        fingerTravel_ += step;
    }

    Finger finger_;
    ControlReach reach_;  // only to tell which lane it is in
    LaneLog lanes_;
    Stage stage_ = Stage::Idle;
    double now_ = 0, frameTime_ = 1.0 / 60.0, sceneAt_ = 0, secondAt_ = 0, pressedAt_ = -1, liftedAt_ = -1, firstTouch_ = -1;
    double lastShot_ = -1, shotGap_ = 0.5, nextPlan_ = 0;
    int remaining_ = -1;
    float w_ = 540, h_ = 960;
    std::map<std::string, TravelWatch> watches_;  // the moving elements, by name
    LogWatch flights_;
    SceneIndex index_;
    size_t indexedObjects_ = 0;  // how many objects there were when the index was built
    std::vector<Element> track_;
    LaneScratch scratch_;
    Foreseen foreseen_;  // where the moving elements will be, for the look being planned
    std::map<float, float> known_;  // lane x → its worth, for knownTrack_ and knownLeft_
    std::vector<Element> knownTrack_;
    int knownLeft_ = -1;
    float target_ = 0, targetScore_ = 0;
    float shotLane_ = 0;  // the lane it last saw the truck (or arrow) on, for the next shot
    bool hasTarget_ = false;
    float lo_ = -2.5f, hi_ = 2.5f;  // the way the truck can go, narrowed where it is seen to stop
    // The feel of the drag.
    float feel_ = 1.0f, laneSpeed_ = 1.0f;
    float lastControlPx_ = 0, lastLane_ = 0, fingerTravel_ = 0, controlTravel_ = 0, laneTravel_ = 0;
    double feelSince_ = 0;
    bool fullSpeed_ = true;
    float gentle_ = 1.0f;  // share of the full drag speed the player allows itself
    int lastHeading_ = 0;  // the way the finger last moved: +1 right, -1 left
    double turnedAt_ = -1;
    static constexpr double kTurnGap = 0.4;  // seconds between two turns of the finger, at least
    static constexpr float kKeepPastTravel = 1.25f;
    static constexpr int kShotsForeseen = 6;  // shots valued one by one past a travelling hazard
};

}  // namespace

std::unique_ptr<Autoplay> MakeSteerPlayer() { return std::make_unique<SteerPlayer>(); }
