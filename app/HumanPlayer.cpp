// `human:1`, `human:2`, `human:3`: a person at three grades of skill (docs/players.md says how it
// decides). It sees only what the screen shows: the track's elements inside the running camera's
// view, the values their signs show, moving gates only as it has watched them move. It acts on
// what it saw a moment ago, drags no faster than a thumb, lands near where it aims rather than on
// it, changes its plan at most every half second and, on the lower grades, sometimes takes the
// wrong lane.
//
//   Grades     the numbers of each grade
//   Eyes       a glimpse of the screen every frame, kept for as long as the player is slow
//   Aim        on an aiming level, where a turn of the arrow sends the logs (its line on screen)
//   Plan       the lane it takes, every half second, from the glimpse its reaction allows
//   Hand       where it believes the truck is now, and the drag there
#include "app/HumanPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/PlayerBase.h"
#include "app/PlayerSight.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/GameEvents.h"

namespace {

using namespace sight;

// =============================================================================================
// Grades
// =============================================================================================

struct Grade {
    double reaction;   // seconds between seeing and acting
    float scatter;     // the finger lands this many pixels either side of where it aims, at most
    double wrongLane;  // share of its decisions that take a wrong lane
};
constexpr Grade kGrades[3] = {{0.3, 10.0f, 0.0}, {0.6, 25.0f, 0.15}, {1.0, 40.0f, 0.35}};

constexpr float kWidthsPerSecond = 1.5f;  // the fastest a thumb drags across the screen
constexpr double kPlanEvery = 0.5;        // seconds between two plans, at least
constexpr double kDecideEvery = 2.0;      // seconds between two choices of a lane, at most
constexpr float kKeepUnless = 0.25f;      // past a travelling hazard, another lane must look this much better
constexpr int kShotsForeseen = 6;         // shots valued one by one past a pit or a fire on the move
constexpr float kSideLane = 1.9f / 2.2f;  // the side lanes, as a fraction of the reach
constexpr float kLaneEdge = 0.95f / 2.2f; // halfway between the middle and a side lane

int LaneOf(float fraction) { return fraction < -kLaneEdge ? -1 : (fraction > kLaneEdge ? 1 : 0); }

// =============================================================================================
// Eyes
// =============================================================================================

// What the screen showed at one moment, and what the player knew of its own hand then.
struct Glimpse {
    double t = -1;
    std::vector<Element> track;  // the elements in view, nearest first
    float control = 0;           // where the truck (or arrow) stood
    float travel = 0;            // the finger's travel so far
    bool sawControl = false;
    float aimX = 0;              // on an aiming level: where the arrow's line met the track
};

// On screen: in front of the camera and inside the picture.
bool InView(const Camera* cam, Vector3 p, float w, float h) {
    const Vector3 s = cam->WorldToScreenPoint(p);
    return s.z > cam->nearClipPlane && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
}

class HumanPlayer : public StagedPlayer {
public:
    HumanPlayer(int grade, unsigned long long seed)
        : grade_(kGrades[std::clamp(grade, 1, 3) - 1]), rng_(seed ^ (0x5851F42D4C957F2Dull * static_cast<unsigned>(grade))) {}

    void OnTrace(const nlohmann::json& e) override {
        StagedPlayer::OnTrace(e);
        if (e.value("ev", "") == GameEvents::kShot && e.value("phase", "") == "First") {
            if (lastShot_ >= 0) shotGap_ = 0.7 * shotGap_ + 0.3 * (now_ - lastShot_);
            lastShot_ = now_;
        }
    }

    std::string Summary() const override {
        char more[96];
        std::snprintf(more, sizeof more, ", %d decisions, %d of them a wrong lane", decisions_, wrong_);
        return StagedPlayer::Summary() + more;
    }

protected:
    void NewLevel() override {
        glimpses_.clear();
        watches_.clear();
        index_ = SceneIndex{};
        indexedObjects_ = 0;
        nextPlan_ = 0;
        hasGoal_ = false;
        decidedAt_ = 0;
        lastShot_ = -1;
        shotGap_ = 0.5;
        aimSlope_ = kAimSlopeGuess;
        aimFrom_ = {};
    }

    void Look(double t) override {
        now_ = t;
        // The level is laid out in its first frames (a gate rolled away goes at the end of one);
        // look it over again while objects still come and go before the first touch.
        if (firstTouch_ < 0 && Engine::Get().objectCount() != indexedObjects_) {
            index_.Build();
            indexedObjects_ = Engine::Get().objectCount();
        }
        const Camera* cam = Camera::main();
        if (!cam) return;
        Glimpse g;
        if (!spare_.empty()) {
            g = std::move(spare_.back());
            spare_.pop_back();
        }
        g.t = t;
        index_.LookAtTrack(seen_);
        g.track.clear();
        for (const Element& e : seen_)
            if (InView(cam, {e.x, e.y, e.z}, w_, h_)) g.track.push_back(e);
        g.sawControl = reach_.found();
        g.control = reach_.found() ? reach_.Control() : 0;
        g.travel = hand_.travel();
        if (reach_.aiming() && index_.arrow() && g.sawControl) {
            g.aimX = AimedAt(index_.arrow(), g.track).x;
            WatchAim(reach_.Fraction(g.control), g.aimX);
        }
        glimpses_.push_back(std::move(g));
        // Only what is as old as the reaction is needed, and the one glimpse just before it.
        while (glimpses_.size() > 2 && glimpses_[1].t <= t - grade_.reaction) {
            spare_.push_back(std::move(glimpses_.front()));
            glimpses_.erase(glimpses_.begin());
        }
    }

    void SteerFirstPhase(double t, double frameTime) override {
        const Glimpse* seen = Recalled(t);
        if (!seen || !seen->sawControl) return;  // nothing seen long enough ago to act on
        // Moving gates are watched as they move in their grooves; a pit or a fire is watched from
        // the first look, and found to move only by being seen to.
        for (const Element& e : seen->track)
            if (Watched(e)) watches_[e.name].See(e, seen->t);
        if (t >= nextPlan_) {
            Plan(*seen, t);
            nextPlan_ = t + kPlanEvery;
        }
        if (!hasGoal_) return;
        hand_.LearnFeel(false);
        // Where the truck is now, as far as the player can tell: where it saw it, moved on by
        // what its finger has done since.
        const float judged = seen->control + hand_.feel() * (hand_.travel() - seen->travel);
        hand_.Drive(judged, goalControl_, reach_.Tolerance(), t, frameTime, kWidthsPerSecond * w_, w_, h_);
    }

private:
    // The newest glimpse at least the reaction old.
    const Glimpse* Recalled(double t) const {
        const Glimpse* found = nullptr;
        for (const Glimpse& g : glimpses_)
            if (g.t <= t - grade_.reaction + 1e-9) found = &g;
        return found;
    }

    // -----------------------------------------------------------------------------------------
    // Aim
    // -----------------------------------------------------------------------------------------

    // Where across the track the logs go for a fraction of the reach: under a truck, straight down;
    // from an arrow, where its line on screen meets the track, for the turn it showed, and as far
    // again as other turns have been seen to carry that line.
    float LandingX(const Glimpse& seen, float fraction) const {
        if (!reach_.aiming()) return reach_.ControlAt(fraction);
        return seen.aimX + aimSlope_ * (fraction - reach_.Fraction(seen.control));
    }

    // How far the arrow's line moves across the track for a share of the turn, from two looks at
    // it some way apart.
    void WatchAim(float fraction, float x) {
        if (std::fabs(x) > 9.0f) return;  // turned round to the side: its line misses the track
        if (!aimFrom_.seen) {
            aimFrom_ = {true, fraction, x};
            return;
        }
        const float df = fraction - aimFrom_.fraction;
        if (std::fabs(df) < 0.1f) return;
        const float slope = (x - aimFrom_.x) / df;
        if (slope > 0) aimSlope_ = 0.7f * aimSlope_ + 0.3f * slope;
        aimFrom_ = {true, fraction, x};
    }

    // -----------------------------------------------------------------------------------------
    // Plan
    // -----------------------------------------------------------------------------------------

    void Plan(const Glimpse& seen, double t) {
        foreseen_.Clear();
        const double nextShot = lastShot_ >= 0 ? std::max(t, lastShot_ + shotGap_) : t + 1.0;
        const int left = remaining_ < 0 ? 10 : std::max(remaining_, 1);
        const Spread& spread = reach_.aiming() ? kArrowSpread : kTruckSpread;
        auto valueAt = [&](float fraction, double shotTime) {
            return LaneValue(LandingX(seen, fraction), seen.track, left, [&](const Element& e) {
                if (!Watched(e)) return Place{e.x};
                auto it = watches_.find(e.name);
                if (it == watches_.end()) return Place{e.x};
                return foreseen_.At(it->second, e, shotTime, flights_);
            }, scratch_, spread);
        };
        const float here = reach_.Fraction(seen.control);
        const float hereValue = valueAt(here, nextShot);
        // How fast the thumb carries the truck across its reach.
        const float perFraction = std::max(1e-4f, std::fabs(reach_.ControlAt(1) - reach_.ControlAt(0)));
        const float speed = kWidthsPerSecond * w_ * std::fabs(reach_.FeelGuess()) / perFraction;
        const float fractionSpeed = std::max(speed, 0.1f);
        // A pit or a fire seen on the move makes each of the next shots worth another amount down
        // the same lane: those shots are valued one by one, and as many again as they average (by
        // then it will have looked again).
        const bool travelling = std::any_of(seen.track.begin(), seen.track.end(), [&](const Element& e) {
            if (e.kind != Kind::Pit && e.kind != Kind::Obstacle) return false;
            auto it = watches_.find(e.name);
            return it != watches_.end() && (it->second.everMoved || it->second.loKnown);
        });
        const int horizon = travelling ? std::min(left, kShotsForeseen) : 0;
        auto worth = [&](float f, int lost) {
            if (horizon == 0) return valueAt(f, nextShot + lost * shotGap_) * std::max(0, left - lost) + hereValue * std::min(lost, left);
            float sum = 0, there = 0;
            int n = 0;
            for (int k = 0; k < horizon; ++k) {
                const double shot = nextShot + k * shotGap_;
                if (k < lost) {
                    // Shot on the way there, from where the thumb has carried the truck by then.
                    const float moved = std::min(std::fabs(f - here), fractionSpeed * static_cast<float>(shot - t));
                    sum += valueAt(here + (f > here ? moved : -moved), shot);
                    continue;
                }
                const float v = valueAt(f, shot);
                sum += v;
                there += v;
                ++n;
            }
            const float later = n > 0 ? there / n : valueAt(f, nextShot + lost * shotGap_);
            const int stillOnTheWay = std::max(0, std::min(lost, left) - horizon);
            const int after = std::min(horizon, std::max(0, left - std::max(horizon, lost)));
            return sum + hereValue * stillOnTheWay + later * after;
        };
        float best = -1e9f, bestF = here;
        float laneBest[3] = {-1e9f, -1e9f, -1e9f}, laneBestF[3] = {-kSideLane, 0, kSideLane};
        for (int i = -10; i <= 10; ++i) {
            const float f = i / 10.0f;
            const double travel = std::fabs(f - here) / std::max(speed, 0.1f);
            const int lost = static_cast<int>(std::ceil(std::max(0.0, travel - (nextShot - t)) / shotGap_));
            const float score = worth(f, lost) - 0.02f * std::fabs(f - here);
            if (score > best + 1e-4f) {
                best = score;
                bestF = f;
            }
            if (float& b = laneBest[LaneOf(f) + 1]; score > b + 1e-4f) {
                b = score;
                laneBestF[LaneOf(f) + 1] = f;
            }
        }
        // A decision is the choice of a lane. The player makes one at the first look, whenever what
        // it sees changes (something comes into view or goes, a sign shows another number, the lane
        // that looks best is another), and otherwise every two seconds; in between it keeps to its
        // lane and only follows the best place in it. A wrong decision holds until the next one.
        // Past a travelling hazard the lane that looks best swings as it moves: a person keeps to
        // the lane taken unless another is clearly better (a quarter more).
        if (horizon > 0 && hasGoal_ && laneBest[goalLane_ + 1] * (1 + kKeepUnless) + 0.05f >= best) {
            best = laneBest[goalLane_ + 1];
            bestF = laneBestF[goalLane_ + 1];
        }
        const int bestLane = LaneOf(bestF);
        const size_t sight = Signature(seen.track);
        const bool decide = !hasGoal_ || bestLane != lastBestLane_ || sight != lastSight_ || t - decidedAt_ >= kDecideEvery;
        lastBestLane_ = bestLane;
        lastSight_ = sight;
        float goal = laneBestF[goalLane_ + 1];
        if (decide) {
            ++decisions_;
            decidedAt_ = t;
            goal = bestF;
            if (std::uniform_real_distribution<double>(0, 1)(rng_) < grade_.wrongLane) {
                ++wrong_;
                // One of the two other lanes, at its best place.
                int other = std::uniform_int_distribution<int>(0, 1)(rng_) == 0 ? bestLane - 1 : bestLane + 1;
                if (other < -1) other = 1;
                if (other > 1) other = -1;
                goal = laneBestF[other + 1];
            }
            goalLane_ = LaneOf(goal);
        }
        if (hasGoal_ && std::fabs(goal - goalFraction_) < 0.05f) return;  // the same place: the hand keeps its aim
        // Where the finger lands: near the aim, not on it.
        const float off = std::uniform_real_distribution<float>(-grade_.scatter, grade_.scatter)(rng_);
        goalFraction_ = goal;
        goalControl_ = std::clamp(reach_.ControlAt(goal) + off * reach_.FeelGuess(),
                                  std::min(reach_.ControlAt(-1), reach_.ControlAt(1)),
                                  std::max(reach_.ControlAt(-1), reach_.ControlAt(1)));
        hasGoal_ = true;
    }

    static bool Watched(const Element& e) {
        return (e.kind == Kind::Gate && e.moving) || e.kind == Kind::Pit || e.kind == Kind::Obstacle;
    }

    // What it sees, without where the moving elements stand: the elements and their numbers (of a
    // capped gate's count of cuts, only whether it has run out: a count going down as logs go
    // through is no news).
    static size_t Signature(const std::vector<Element>& track) {
        size_t h = track.size();
        for (const Element& e : track)
            h = h * 1000003u ^ (std::hash<std::string>{}(e.name) + static_cast<size_t>(e.kind) * 31u +
                                static_cast<size_t>(e.number) * 7919u + (e.cutsLeft == 0 ? 104729u : 0u));
        return h;
    }

    struct AimLook {
        bool seen = false;
        float fraction = 0, x = 0;
    };
    // Before the arrow's line has been seen to move: a full turn carries it about to the side lanes.
    static constexpr float kAimSlopeGuess = 2.2f;

    Grade grade_;
    std::mt19937_64 rng_;
    double now_ = 0, nextPlan_ = 0, lastShot_ = -1, shotGap_ = 0.5;
    std::vector<Glimpse> glimpses_, spare_;
    std::vector<Element> seen_;
    SceneIndex index_;
    size_t indexedObjects_ = 0;
    std::map<std::string, TravelWatch> watches_;  // what it has seen of the elements that may move
    LogWatch flights_;  // the default times of a log's way down (this player does not time logs)
    LaneScratch scratch_;
    Foreseen foreseen_;  // where the moving elements will be, for the look being planned
    float aimSlope_ = kAimSlopeGuess;
    AimLook aimFrom_;
    bool hasGoal_ = false;
    int goalLane_ = 0;
    float goalFraction_ = 0, goalControl_ = 0;
    int decisions_ = 0, wrong_ = 0;
    int lastBestLane_ = 0;
    size_t lastSight_ = 0;
    double decidedAt_ = 0;
};

}  // namespace

bool ParseHumanGrade(const std::string& policy, int& grade) {
    if (policy == "human:1" || policy == "human:2" || policy == "human:3") {
        grade = policy.back() - '0';
        return true;
    }
    return false;
}

std::unique_ptr<Autoplay> MakeHumanPlayer(int grade, unsigned long long seed) {
    return std::make_unique<HumanPlayer>(grade, seed);
}
