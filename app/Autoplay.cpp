/*
 * Turns a policy name into a player that drives the game through the pointer. The caller feeds
 * each player trace events through OnTrace and game time through Frame. In the two touching
 * players, OnTrace sets what to wait for and Frame does the pressing, with now_ carrying the time
 * of the latest Frame over to the events. The random player ignores the trace and works from time
 * and its own draws.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "app/Finger.h"
#include "app/HumanPlayer.h"
#include "app/PlainPlayers.h"
#include "app/SteerPlayer.h"
#include "engine/platform/Input.h"
#include "game/GameEvents.h"

namespace {
// Events choose what to wait for; Frame moves a wait on to Shooting once touchAt_ has passed. With
// sweep_ the finger stays down and swings, without it the press is a short tap.
class TouchPlayer : public Autoplay {
public:
    explicit TouchPlayer(bool sweep) : sweep_(sweep) {}

    void OnTrace(const nlohmann::json& e) override {
        const std::string ev = e.value("ev", "");
        if (ev == EngineEvents::kSceneLoaded) {
            // A fresh level shows its main menu: start it shortly.
            stage_ = Stage::WaitMenu;
            // Negative means no time is set yet: Frame picks it on the first frame that sees this
            // stage.
            touchAt_ = -1;
            sceneLoaded_ = true;
        } else if (ev == GameEvents::kPhase && e.value("value", "") == "Second") {
            // The second truck is ready 2 s after the hand-over; touch a little after that.
            stage_ = Stage::WaitSecondTruck;
            // Counted from the latest Frame: a hand-over reported after the frame at 40.0 gives a
            // touch at 42.5.
            touchAt_ = now_ + 2.5;
        } else if (ev == GameEvents::kPhase && e.value("value", "") == "Third") {
            // Frame has no branch for Done, so a finger still down must be lifted here. The next
            // scene load starts the cycle again.
            stage_ = Stage::Done;
            Release();
        } else if (ev == GameEvents::kState) {
            std::string v = e.value("value", "");
            if (v == "Win" || v == "Lose") {
                stage_ = Stage::Done;
                Release();
            }
        }
    }

    void Frame(double t) override {
        now_ = t;
        const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
        const Vector2 centre{w * 0.5f, h * 0.35f};
        // stage_ already starts as WaitMenu, so sceneLoaded_ is what holds back a press before the
        // first load.
        if (sceneLoaded_ && stage_ == Stage::WaitMenu) {
            if (touchAt_ < 0) touchAt_ = t + 0.5;
            if (t >= touchAt_) {
                Press(centre);
                stage_ = Stage::Shooting;
                phaseStart_ = t;
            }
        } else if (stage_ == Stage::WaitSecondTruck && t >= touchAt_) {
            Press(centre);
            stage_ = Stage::Shooting;
            phaseStart_ = t;
        } else if (stage_ == Stage::Shooting && held_) {
            if (sweep_) {
                // One slow swing across the middle of the screen every 3 s.
                float x = w * (0.5f + 0.3f * std::sin(static_cast<float>(t - phaseStart_) * 2.1f));
                // x runs from 0.2 to 0.8 of the width. The sine is 0 at phaseStart_, so the swing
                // leaves from the press point without a jump.
                Input::QueuePointer({PointerPhase::Move, {x, centre.y}});
            } else if (t - phaseStart_ > 0.2) {
                Release();
            }
        }
    }

private:
    enum class Stage { WaitMenu, Shooting, WaitSecondTruck, Done };
    void Press(Vector2 at) {
        Input::QueuePointer({PointerPhase::Down, at});
        held_ = true;
        last_ = at;
    }
    void Release() {
        // A tap has usually been lifted long before Win or Lose arrives; this keeps a second Up
        // from being queued.
        if (!held_) return;
        Input::QueuePointer({PointerPhase::Up, Input::pointerPosition()});
        held_ = false;
    }
    bool sweep_;
    bool held_ = false;
    bool sceneLoaded_ = false;
    Stage stage_ = Stage::WaitMenu;
    double now_ = 0, touchAt_ = -1, phaseStart_ = 0;
    Vector2 last_;
};

// Touches once to start a level, as soon as its menu shows, and never again.
class OneTouchPlayer : public Autoplay {
public:
    void OnTrace(const nlohmann::json& e) override {
        if (e.value("ev", "") == EngineEvents::kSceneLoaded) {
            // Each scene load arms one new touch.
            touchAt_ = now_ + 0.5;
            touched_ = false;
        }
    }
    void Frame(double t) override {
        now_ = t;
        if (touchAt_ < 0 || touched_ || t < touchAt_) return;
        if (!finger_.held()) {
            finger_.Press({Input::screenWidth() * 0.5f, Input::screenHeight() * 0.35f});
            liftAt_ = t + 0.2;
        } else if (t >= liftAt_) {
            finger_.Lift();
            // Set at the lift, not at the press: the early return above would otherwise leave the
            // finger down.
            touched_ = true;
        }
    }

private:
    Finger finger_;
    double now_ = 0, touchAt_ = -1, liftAt_ = 0;
    bool touched_ = false;
};

// Presses, drags and lifts anywhere at random moments, from its own generator seeded by the run's
// seed, so a run replays exactly and the game's own draws are untouched.
class RandomPlayer : public Autoplay {
public:
    // The XOR makes this seed differ from the run's own, so a like generator seeded with that
    // would not give the same draws.
    explicit RandomPlayer(unsigned long long seed) : rng_(seed ^ 0x9E3779B97F4A7C15ull) {}
    void OnTrace(const nlohmann::json&) override {}
    void Frame(double t) override {
        // The first frame has no predecessor and counts as 1/60 s. A clock that steps back gives
        // 0, which makes the chances below nil.
        const double dt = last_ < 0 ? 1.0 / 60.0 : std::max(0.0, t - last_);
        last_ = t;
        const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        if (!finger_.held()) {
            // Scaling the chance by dt keeps the mean wait the same at different frame rates: at
            // 60 frames a second it is about 0.028, or one frame in 36.
            if (unit(rng_) < dt / 0.6) {  // about one press every 0.6 s of rest
                finger_.Press({unit(rng_) * w, unit(rng_) * h});
                heading_ = (unit(rng_) - 0.5f) * 2.0f * w;  // pixels per second
            }
            return;
        }
        if (unit(rng_) < dt / 0.8) {  // holds for about 0.8 s
            finger_.Lift();
            return;
        }
        // Redrawn about every 0.25 s, so a typical hold changes direction a few times.
        if (unit(rng_) < dt / 0.25) heading_ = (unit(rng_) - 0.5f) * 2.0f * w;
        Vector2 p = finger_.position();
        // At 500 pixels per second a 1/60 s frame moves about 8 pixels. The clamp keeps the finger
        // on the screen and needs a width and height of at least 1.
        p.x = std::clamp(p.x + heading_ * static_cast<float>(dt), 0.0f, w - 1);
        p.y = std::clamp(p.y + (unit(rng_) - 0.5f) * 6.0f, 0.0f, h - 1);
        finger_.MoveTo(p);
    }

private:
    std::mt19937_64 rng_;
    Finger finger_;
    double last_ = -1;
    float heading_ = 0;
};
}  // namespace

// Fixed names are compared first, then the forms that carry a value are parsed. A name added here
// must also go into Policies, or Known will refuse it.
std::unique_ptr<Autoplay> Autoplay::Make(const std::string& policy, unsigned long long seed) {
    if (policy == "none") return std::make_unique<OneTouchPlayer>();
    if (policy == "tap") return std::make_unique<TouchPlayer>(false);
    if (policy == "sweep") return std::make_unique<TouchPlayer>(true);
    if (policy == "steer") return MakeSteerPlayer();
    if (policy == "random") return std::make_unique<RandomPlayer>(seed);
    if (policy == "lanes") return MakeLanesPlayer(seed);
    if (float x = 0; ParseHoldFraction(policy, x)) return MakeHoldPlayer(x);
    if (int grade = 0; ParseHumanGrade(policy, grade)) return MakeHumanPlayer(grade, seed);
    return nullptr;
}

bool Autoplay::Known(const std::string& policy) {
    const auto& names = Policies();
    float x = 0;
    // hold:X has no fixed list of names, so it is parsed and the fraction dropped; the human
    // grades are found in the list.
    return std::find(names.begin(), names.end(), policy) != names.end() || ParseHoldFraction(policy, x);
}

const std::vector<std::string>& Autoplay::Policies() {
    static const std::vector<std::string> names{"none",  "tap",     "sweep",   "steer",  "random",
                                                "lanes", "human:1", "human:2", "human:3"};
    return names;
}
