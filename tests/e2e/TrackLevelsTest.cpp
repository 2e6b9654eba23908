// The track and the shipped levels, played by the program itself: two gates multiplying every log
// on a fixture track, the twenty levels' files, and every level played to its end, both started by
// name and reached in turn from the splash as a player reaches them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/e2e/RunSupport.h"

namespace {
const std::string kContent = std::string(TIMBERYARD_SOURCE_DIR) + "/content";
// Written by tools/levelgen/track_elements.py: the scene GatePair and what it uses.
const std::string kFixture = std::string(TIMBERYARD_FIXTURES_DIR) + "/track";
constexpr int kLevels = 20;  // the catalogue

std::string LevelName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "Level%02d", n);
    return name;
}

// The values the gates of a run rolled at set-up, by gate name.
std::map<std::string, int> GateValues(const RunResult& r) {
    std::map<std::string, int> out;
    for (const auto& e : EventsNamed(r, "gate")) out[e["gate"].get<std::string>()] = e["multiplyValue"].get<int>();
    return out;
}

int StackCount(const RunResult& r) {
    int n = 0;
    for (const auto& e : EventsNamed(r, "caught"))
        if (e.value("by", "") == "stack") n = std::max(n, e["count"].get<int>());
    return n;
}

std::string LastState(const RunResult& r) {
    auto states = EventsNamed(r, "state");
    return states.empty() ? "" : states.back()["value"].get<std::string>();
}
}  // namespace

// The fixture's track: an X3 gate across the whole track, then an X2 gate across it too. Rolls
// are random, so seeds are tried (set-up only) until the gates come out at 3 and 2.
TEST(TrackLevels, AnX3GateThenAnX2GateBringSixLogsToTheStackForEveryLogShot) {
    auto dir = FreshDir("gate-pair");
    const std::string common = "--headless --content '" + kFixture + "' --scene GatePair --data-dir '";
    int seed = 0;
    for (int s = 1; s <= 150 && !seed; ++s) {
        auto data = dir / ("roll" + std::to_string(s));
        RunResult roll = RunGame(common + data.string() + "' --max-seconds 0.2 --seed " + std::to_string(s),
                                 dir / "roll.jsonl");
        ASSERT_EQ(roll.exitCode, 0) << roll.output;
        auto values = GateValues(roll);
        ASSERT_EQ(values.size(), 2u) << roll.output;
        if (values["Gate0"] == 3 && values["Gate1"] == 2) seed = s;
    }
    ASSERT_NE(seed, 0) << "no seed rolled X3 then X2";

    RunResult r = RunGame(common + (dir / "data").string() + "' --autoplay tap --until end --max-seconds 120 --seed " +
                              std::to_string(seed),
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int shots = 0;
    for (const auto& e : EventsNamed(r, "shot")) shots += e["phase"] == "First" ? 1 : 0;
    ASSERT_EQ(shots, 4);
    std::map<std::string, int> cuts;
    for (const auto& e : EventsNamed(r, "cut")) {
        ++cuts[e["gate"].get<std::string>()];
        EXPECT_EQ(e["multiplyValue"], e["gate"] == "Gate0" ? 3 : 2);
    }
    EXPECT_EQ(cuts["Gate0"], shots) << "the first gate cuts every log shot";
    EXPECT_EQ(cuts["Gate1"], 3 * shots) << "the second cuts those and the first gate's logs";
    EXPECT_EQ(StackCount(r), 6 * shots);
    EXPECT_EQ(r.trace.back()["reason"], "until end");
}

TEST(TrackLevels, TheShippedLevelsAndTheFixtureTrackValidateClean) {
    std::string files;
    for (int n = 1; n <= kLevels; ++n) files += " '" + kContent + "/scenes/" + LevelName(n) + ".json'";
    RunResult r = RunGame("validate" + files);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("no problems"), std::string::npos) << r.output;

    RunResult fixture = RunGame("--content '" + kFixture + "' validate '" + kFixture + "'");
    EXPECT_EQ(fixture.exitCode, 0) << fixture.output;
}

// Started by name with a fresh save, a level shows the variants of level 1's range.
TEST(TrackLevels, EveryLevelStartedByNameEndsWithTheSweepingPlayer) {
    auto dir = FreshDir("levels-by-name");
    for (int n = 1; n <= kLevels; ++n) {
        const std::string level = LevelName(n);
        SCOPED_TRACE(level);
        RunResult r = RunGame("--headless --scene " + level + " --autoplay sweep --until end --max-seconds 300 --seed " +
                                  std::to_string(n) + " --data-dir '" + (dir / level).string() + "'",
                              dir / (level + ".jsonl"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_FALSE(r.trace.empty());
        EXPECT_EQ(r.trace.back()["ev"], "end");
        EXPECT_EQ(r.trace.back()["reason"], "until end") << r.output;
        const std::string state = LastState(r);
        EXPECT_TRUE(state == "Win" || state == "Lose") << state;
        EXPECT_FALSE(GateValues(r).empty()) << "every layout has a gate";
    }
}

// From the splash, one start after another with the same save: each run plays the level the save
// has reached, with that level's own layouts, and a win moves the save on. The player steers:
// from level 4 on a player who does not loses often.
TEST(TrackLevels, ThePlayerReachesEveryLevelInTurnFromTheSplashAndEachRunEnds) {
    auto dir = FreshDir("campaign");
    auto data = dir / "data";
    std::set<std::string> played;
    std::map<std::string, int> wins;
    for (int run = 1; run <= 2 * kLevels + 10 && static_cast<int>(wins.size()) < kLevels; ++run) {
        RunResult r = RunGame("--headless --autoplay steer --until end --max-seconds 300 --seed " + std::to_string(run) +
                                  " --data-dir '" + data.string() + "'",
                              dir / ("run" + std::to_string(run) + ".jsonl"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto loads = EventsNamed(r, "scene_loaded");
        ASSERT_GE(loads.size(), 2u) << r.output;
        const std::string level = loads[1]["name"];
        SCOPED_TRACE("run " + std::to_string(run) + ": " + level);
        played.insert(level);
        EXPECT_EQ(r.trace.back()["reason"], "until end") << r.output;
        const std::string state = LastState(r);
        ASSERT_TRUE(state == "Win" || state == "Lose") << state;
        if (state == "Win") ++wins[level];
    }
    for (int n = 1; n <= kLevels; ++n) EXPECT_EQ(wins.count(LevelName(n)), 1u) << LevelName(n) << " never won";
}
