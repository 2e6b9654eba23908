// Players who never look at the track: they show what a level gives to someone who does not play
// it. Each drags with a person's hand (PlayerHand) and touches like `tap`.
//   hold:X  keeps truck 1 (or its arrow) at fraction X of its reach, -1 to 1, all level
//   lanes   moves to a lane (left, middle, right) drawn at random every 2 to 3 seconds
#include "app/PlainPlayers.h"

#include <cmath>
#include <cstdlib>
#include <random>

#include "app/PlayerBase.h"

namespace {

// A person's drag: a screen width in 0.3 s at most.
constexpr float kWidthsPerSecond = 1.0f / 0.3f;

class HoldPlayer : public StagedPlayer {
public:
    explicit HoldPlayer(float fraction) : fraction_(fraction) {}

protected:
    void SteerFirstPhase(double t, double frameTime) override {
        hand_.Drive(reach_.Control(), reach_.ControlAt(fraction_), reach_.Tolerance(), t, frameTime,
                    kWidthsPerSecond * w_, w_, h_);
    }

private:
    float fraction_;
};

// The side lanes stand at 1.9 of a reach of 2.2 either way on the shipped levels.
constexpr float kSideLane = 1.9f / 2.2f;

class LanesPlayer : public StagedPlayer {
public:
    explicit LanesPlayer(unsigned long long seed) : rng_(seed ^ 0xA24BAED4963EE407ull) {}

protected:
    void NewLevel() override { nextMove_ = -1; }

    void SteerFirstPhase(double t, double frameTime) override {
        if (nextMove_ < 0 || t >= nextMove_) {
            std::uniform_int_distribution<int> lane(-1, 1);
            std::uniform_real_distribution<double> wait(2.0, 3.0);
            fraction_ = static_cast<float>(lane(rng_)) * kSideLane;
            nextMove_ = t + wait(rng_);
        }
        hand_.Drive(reach_.Control(), reach_.ControlAt(fraction_), reach_.Tolerance(), t, frameTime,
                    kWidthsPerSecond * w_, w_, h_);
    }

private:
    std::mt19937_64 rng_;
    double nextMove_ = -1;
    float fraction_ = 0;
};

}  // namespace

bool ParseHoldFraction(const std::string& policy, float& fraction) {
    if (policy.rfind("hold:", 0) != 0 || policy.size() == 5) return false;
    const char* text = policy.c_str() + 5;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || v < -1.0 || v > 1.0) return false;
    fraction = static_cast<float>(v);
    return true;
}

std::unique_ptr<Autoplay> MakeHoldPlayer(float fraction) { return std::make_unique<HoldPlayer>(fraction); }

std::unique_ptr<Autoplay> MakeLanesPlayer(unsigned long long seed) { return std::make_unique<LanesPlayer>(seed); }
