// What a player makes of a pit or a fire that travels across the track: watched look by look (a
// frame every 1/60 s, the hazard moving on the 0.02 s physics step), it learns the pace and the
// ends of the run and says where the hazard will be when a log gets there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/PlayerSight.h"

namespace {

using sight::Element;
using sight::Kind;
using sight::TravelWatch;

// A run to and fro between lo and hi at `speed`, resting `rest` s at each end, leaving lo at t 0
// and moving only on the physics step, as the level's hazards do.
struct Shuttling {
    float lo, hi, speed, rest;
    float At(double t) const {
        t = std::floor(t / 0.02 + 1e-9) * 0.02;
        const double leg = (hi - lo) / speed, lap = 2 * (leg + rest);
        double p = std::fmod(t, lap);
        if (p < leg) return lo + static_cast<float>(p) * speed;
        p -= leg;
        if (p < rest) return hi;
        p -= rest;
        if (p < leg) return hi - static_cast<float>(p) * speed;
        return lo;
    }
};

Element Hazard(Kind kind, float x, bool endsShown, const Shuttling& run) {
    Element e{kind, "Pit0"};
    e.x = x;
    e.z = 6.5f;
    e.halfWidth = 0.8f;
    e.halfDepth = 0.6f;
    e.moving = true;
    e.grooveLo = run.lo;
    e.grooveHi = run.hi;
    e.endsShown = endsShown;
    return e;
}

// Watches `run` every frame from `from` to `to` seconds.
TravelWatch Watched(const Shuttling& run, double from, double to, bool endsShown, Kind kind = Kind::Pit) {
    TravelWatch w;
    for (double t = from; t <= to + 1e-9; t += 1.0 / 60.0) w.See(Hazard(kind, run.At(t), endsShown, run), t);
    return w;
}

TEST(PlayerSight, AWatchedHazardIsForeseenThroughItsTurnsAndRests) {
    const Shuttling run{-1.9f, 1.9f, 2.0f, 0.3f};  // 1.9 s each way
    struct Case {
        const char* what;
        double watchedUntil;  // from t 0
        double ahead;
        bool endsShown;
        float within;
    };
    const Case cases[] = {
        {"on its way out", 0.8, 0.6, true, 0.05f},
        {"past the far end, a rest as guessed, and back", 1.2, 1.5, true, 0.45f},
        {"past the far end, a rest as seen, and back", 4.6, 1.5, true, 0.1f},
        {"resting at an end, then off again", 4.2, 0.8, true, 0.1f},
        {"a whole lap ahead", 2.5, 4.4, true, 0.2f},
        {"ends not drawn, but seen to turn at both", 6.0, 1.5, false, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TravelWatch w = Watched(run, 0, c.watchedUntil, c.endsShown);
        EXPECT_NEAR(w.speed, run.speed, 0.06f) << "timed over its leg, not from one step to the next";
        EXPECT_NEAR(w.Predict(c.ahead), run.At(w.seenAt + c.ahead), c.within);
        EXPECT_FALSE(w.stopped) << "a pit never stops";
    }
}

TEST(PlayerSight, AnEndNotYetSeenIsTakenToBeTheRail) {
    const Shuttling run{-1.9f, 1.9f, 2.0f, 0.3f};
    // Seen only on its first leg, without its rails drawn: it is expected to go on past where it
    // has been seen, to the rail (its half width inside it), not to turn where it was last seen.
    const TravelWatch w = Watched(run, 0.3, 0.9, false);
    EXPECT_FALSE(w.hiKnown);
    EXPECT_NEAR(w.Predict(0.5), run.At(w.seenAt + 0.5), 0.05f);
    EXPECT_NEAR(w.Predict(1.1), sight::kRail - 0.8f, 0.05f) << "it rests at the rail it was heading for";
    // Never seen to move: it stays where it is.
    TravelWatch still;
    for (double t = 0; t < 1; t += 1.0 / 60.0) still.See(Hazard(Kind::Obstacle, 0.4f, false, {0.4f, 0.4f, 1, 0}), t);
    EXPECT_FLOAT_EQ(still.Predict(2.0), 0.4f);
}

TEST(PlayerSight, AGateThatStopsAwayFromItsEndsHasCutAndStays) {
    TravelWatch w;
    Element e{Kind::Gate, "Moving0"};
    e.moving = true;
    e.endsShown = true;
    e.grooveLo = -1.5f;
    e.grooveHi = 1.5f;
    double t = 0;
    for (float x = -1.5f; x < 0.2f; x += 0.03f, t += 1.0 / 60.0) {
        e.x = x;
        w.See(e, t);
    }
    for (int k = 0; k < 30; ++k, t += 1.0 / 60.0) w.See(e, t);  // still, mid-groove
    EXPECT_TRUE(w.stopped);
    EXPECT_FLOAT_EQ(w.Predict(3.0), e.x);
}

// A lane a moving pit will cover when the log gets there brings nothing; the same lane with the pit
// foreseen away brings the log.
TEST(PlayerSight, ALaneIsWorthWhatTheHazardLeavesOfItWhenTheLogGetsThere) {
    const Shuttling run{-1.9f, 1.9f, 2.0f, 0.3f};
    const std::vector<Element> track{Hazard(Kind::Pit, run.At(0), true, run)};
    sight::LaneScratch scratch;
    auto valueWithPitAt = [&](float pitX) {
        return sight::LaneValue(1.8f, track, 5, [&](const Element&) { return sight::Place{pitX, 0.1f}; }, scratch,
                                sight::kTruckSpread);
    };
    EXPECT_NEAR(valueWithPitAt(1.9f), 0.0f, 1e-4f);
    EXPECT_NEAR(valueWithPitAt(-1.5f), 1.0f, 1e-4f);
    EXPECT_GT(valueWithPitAt(0.2f), 0.0f) << "its edge takes only the logs that lie towards it";
    EXPECT_LT(valueWithPitAt(0.2f), 1.0f);
}

}  // namespace

// A capped gate cuts what its plate says it has left, shared by the shots still to come; what it
// can no longer cut goes through whole, so a gate showing 0 is worth the open track.
TEST(PlayerSight, ACappedGateIsWorthTheCutsItsPlateShowsSharedByTheShotsToCome) {
    struct Case {
        int cutsLeft, shotsLeft;
        float worth;  // logs at the stack for one log shot through the x3 gate
    };
    const Case cases[] = {{-1, 10, 3.0f}, {0, 10, 1.0f}, {10, 10, 3.0f}, {5, 10, 2.0f}, {30, 10, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("cuts left " + std::to_string(c.cutsLeft) + ", shots left " + std::to_string(c.shotsLeft));
        Element gate{Kind::Gate, "Gate0"};
        gate.z = 8.0f;
        gate.halfWidth = 1.0f;
        gate.number = 3;
        gate.cutsLeft = c.cutsLeft;
        sight::LaneScratch scratch;
        const float v = sight::LaneValue(0.0f, {gate}, c.shotsLeft, [](const Element& e) { return sight::Place{e.x}; },
                                         scratch, sight::kTruckSpread);
        EXPECT_NEAR(v, c.worth, 1e-4f);
    }
}

// A hazard seen resting longer than a rest was guessed to last is expected to rest on (as long
// again), not to set off at every next look: a player who expected that flitted between its lane
// and the open one all through an 8 s rest.
TEST(PlayerSight, AHazardRestingPastTheGuessIsExpectedToRestOn) {
    const Shuttling run{-1.9f, 1.9f, 3.0f, 8.0f};  // 1.27 s each way, 8 s at each end
    const TravelWatch w = Watched(run, 0, 4.0, true);  // at B since 1.27 s
    ASSERT_EQ(w.restsSeen, 0);
    EXPECT_FLOAT_EQ(w.Predict(2.0), 1.9f);
    // Once a rest has been seen to end, that is the rest it expects.
    const TravelWatch later = Watched(run, 0, 19.0, true);  // back at A since 10.5 s, after one whole rest
    EXPECT_NEAR(later.pause, 8.0, 0.1);
    EXPECT_NEAR(later.Predict(1.0), run.At(later.seenAt + 1.0), 0.1f);
}
