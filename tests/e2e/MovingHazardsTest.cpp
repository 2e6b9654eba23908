// A pit that runs to and fro across the track, played by the program itself: the steer fixture
// MovingPit (tools/levelgen/steer_fixtures.py) puts a pit in front of an off-centre gate that
// leaves its start in the far lane, crosses to the gate's lane, rests and goes back. A truck held
// in one place meets it only while it passes, so what a lane gives changes as the level runs.
#include <gtest/gtest.h>

#include "tests/e2e/RunSupport.h"

namespace {
const std::string kFixture = std::string(TIMBERYARD_FIXTURES_DIR) + "/steer";

int Count(const RunResult& r, const std::string& ev, const std::string& key = "", const std::string& value = "") {
    int n = 0;
    for (const auto& e : EventsNamed(r, ev)) n += key.empty() || e.value(key, "") == value;
    return n;
}
}  // namespace

// Seed 1 shows the gate on the right, seed 2 the mirrored track with the gate on the left. Held in
// the gate's lane, the first two logs meet the pit there and the rest pass behind it through the
// gate; held in the middle, the pit takes every log it crosses in front of (a pit standing where
// it starts, in the far lane, would take none of either).
TEST(MovingHazards, APitCrossingTheTrackTakesTheLogsOfAHeldLaneOnlyWhileItPasses) {
    auto dir = FreshDir("moving-pit");
    struct Case {
        const char* hold;
        int seed;
        bool gateLane;
    };
    for (Case c : {Case{"0.8", 1, true}, Case{"-0.8", 2, true}, Case{"0", 1, false}, Case{"0", 2, false}}) {
        SCOPED_TRACE(std::string("hold:") + c.hold + ", seed " + std::to_string(c.seed));
        const auto data = dir / ("data" + std::string(c.hold) + std::to_string(c.seed));
        RunResult r = RunGame("--headless --content '" + kFixture + "' --scene MovingPit --autoplay hold:" + c.hold +
                                  " --until end --max-seconds 60 --seed " + std::to_string(c.seed) + " --data-dir '" +
                                  data.string() + "'",
                              dir / "run.jsonl");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const int lost = Count(r, "log_lost", "zone", "Pit0");
        if (c.gateLane) {
            EXPECT_GE(lost, 1) << "the pit came into the gate's lane";
            EXPECT_LE(lost, 3) << "and left it again";
            EXPECT_GE(Count(r, "cut"), 5);
        } else {
            EXPECT_GE(lost, 3) << "the pit crossed the middle";
            EXPECT_EQ(Count(r, "cut"), 0);
        }
    }
}
