// An element of a kind that no player and no check knows by name: the steer fixture Sinkhole
// (tools/levelgen/steer_fixtures.py) puts a hole, described as every element is (TrackElement:
// it removes the logs that meet it), in front of the left of two gates side by side. The players
// who look at the track see it by its description and take the other gate; `validate` checks
// where it stands as it checks a pit.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/RunSupport.h"

namespace {
namespace fs = std::filesystem;
const std::string kFixture = std::string(TIMBERYARD_FIXTURES_DIR) + "/steer";

int Count(const RunResult& r, const std::string& ev, const std::string& key, const std::string& value) {
    int n = 0;
    for (const auto& e : EventsNamed(r, ev)) n += e.value(key, "") == value;
    return n;
}

std::string LastState(const RunResult& r) {
    auto states = EventsNamed(r, "state");
    return states.empty() ? "" : states.back()["value"].get<std::string>();
}
}  // namespace

// Seeds whose rolls make the gate behind the hole look the better one or as good (1, 3, 4, 5, 8;
// seed 2 shows the mirrored track): a player who did not see the hole would send its logs in.
TEST(TrackElements, APlayerSeesAnElementOfANewKindByItsDescription) {
    auto dir = FreshDir("sinkhole");
    for (const char* policy : {"steer", "human:1"})
        for (int seed : {1, 2, 3, 4, 5, 8}) {
            SCOPED_TRACE(std::string(policy) + ", seed " + std::to_string(seed));
            const auto data = dir / ("data-" + std::to_string(seed) + policy);
            RunResult r = RunGame("--headless --content '" + kFixture + "' --scene Sinkhole --autoplay " + policy +
                                      " --until end --max-seconds 120 --seed " + std::to_string(seed) + " --data-dir '" +
                                      data.string() + "'",
                                  dir / "run.jsonl");
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_LE(Count(r, "log_lost", "zone", "Sinkhole0"), 1) << "kept its logs out of the hole";
            EXPECT_GE(Count(r, "cut", "gate", "Gate1"), 5) << "through the open gate";
            EXPECT_EQ(LastState(r), "Win");
        }
}

TEST(TrackElements, ValidateChecksWhereAnElementOfANewKindStands) {
    auto dir = FreshDir("sinkhole-validate");
    fs::copy(kFixture, dir, fs::copy_options::recursive);
    const fs::path scene = dir / "scenes/Sinkhole.json";
    nlohmann::ordered_json doc;
    {
        std::ifstream in(scene);
        doc = nlohmann::ordered_json::parse(in);
    }
    // The first variant's hole, 40 m to the side.
    bool moved = false;
    for (auto& o : doc["objects"])
        if (o["name"] == "LevelPhase1")
            for (auto& e : o["children"][0]["children"])
                if (e["name"] == "Sinkhole0") {
                    e["transform"]["position"][0] = 40;
                    moved = true;
                }
    ASSERT_TRUE(moved);
    std::ofstream(scene) << doc.dump(1);
    RunResult r = RunGame("validate '" + scene.string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("'Sinkhole0' in variant 'Track00' stands at x 40"), std::string::npos) << r.output;
}
