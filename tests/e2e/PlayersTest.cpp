// The built-in players (--autoplay): each replays exactly for a seed, and `steer` wins the levels
// that need steering, where a player who only taps loses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <future>
#include <map>
#include <regex>

#include "tests/e2e/RunSupport.h"

namespace {
// Written by tools/levelgen/steer_fixtures.py: one gate off to the side, an item bigger than the
// truck's supply; OffCentre steers the truck, AimOffCentre turns the arrow.
const std::string kFixture = std::string(TIMBERYARD_FIXTURES_DIR) + "/steer";

// What a dragging player said of its play: "Timberyard: player P: N lane changes, at F of the
// reach at truck 1's last shot, ...".
struct PlayerSaid {
    bool found = false;
    int laneChanges = 0;
    double reach = 0;
    int mostTurnsInASecond = 0;
    int decisions = 0, wrong = 0;  // the human players'
};
PlayerSaid Said(const RunResult& r) {
    PlayerSaid p;
    std::smatch m;
    static const std::regex line(
        R"(Timberyard: player [^ ]+: (\d+) lane changes, at (-?[0-9.]+) of the reach at truck 1's last shot, [0-9.]+ finger turns a second, at most (\d+) in one)");
    if (std::regex_search(r.output, m, line)) {
        p.found = true;
        p.laneChanges = std::stoi(m[1]);
        p.reach = std::stod(m[2]);
        p.mostTurnsInASecond = std::stoi(m[3]);
    }
    static const std::regex human(R"(, (\d+) decisions, (\d+) of them a wrong lane)");
    if (std::regex_search(r.output, m, human)) {
        p.decisions = std::stoi(m[1]);
        p.wrong = std::stoi(m[2]);
    }
    return p;
}

int LostTo(const RunResult& r, const std::string& by) {
    int n = 0;
    for (const auto& e : EventsNamed(r, "log_lost")) n += e.value("by", "") == by ? 1 : 0;
    return n;
}

std::string LastState(const RunResult& r) {
    auto states = EventsNamed(r, "state");
    return states.empty() ? "" : states.back()["value"].get<std::string>();
}

int Cuts(const RunResult& r) { return static_cast<int>(EventsNamed(r, "cut").size()); }

// Plays `scene` from `content` with `policy`, in a data folder of its own.
RunResult Play(const std::string& content, const std::string& scene, const std::string& policy, int seed,
               const std::filesystem::path& dir, const std::string& tag, double maxSeconds = 120) {
    const std::filesystem::path data = dir / (tag + "-data");
    std::filesystem::remove_all(data);
    return RunGame("--headless " + (content.empty() ? "" : "--content '" + content + "' ") + "--scene " + scene +
                       " --autoplay " + policy + " --until end --max-seconds " + std::to_string(maxSeconds) +
                       " --seed " + std::to_string(seed) + " --data-dir '" + data.string() + "'",
                   dir / (tag + ".jsonl"));
}

// Runs the jobs a few at a time (CI has two cores), results in the jobs' order.
template <class Result>
std::vector<Result> InParallel(const std::vector<std::function<Result()>>& jobs, size_t atOnce = 4) {
    std::vector<Result> out;
    for (size_t i = 0; i < jobs.size(); i += atOnce) {
        std::vector<std::future<Result>> batch;
        for (size_t j = i; j < std::min(jobs.size(), i + atOnce); ++j)
            batch.push_back(std::async(std::launch::async, jobs[j]));
        for (auto& f : batch) out.push_back(f.get());
    }
    return out;
}
}  // namespace

TEST(Players, EveryPolicyPlaysTheSameRunTwiceForASeed) {
    auto dir = FreshDir("players-replay");
    struct Case {
        const char* policy;
        const char* scene;  // one with moving gates where the player's timing shows
    };
    const Case cases[] = {{"none", "Level04"},   {"tap", "Level04"},      {"sweep", "Level04"},
                          {"steer", "Level04"},  {"steer", "Level08"},    {"random", "Level04"},
                          {"lanes", "Level04"},  {"hold:0.6", "Level06"}, {"human:3", "Level04"},
                          {"human:2", "Level14"}};
    std::vector<std::function<std::pair<RunResult, RunResult>()>> jobs;
    for (const Case& c : cases) {
        const std::string tag = std::string(c.policy) + "-" + c.scene;
        jobs.push_back([&dir, c, tag] {
            // The same data folder path both times: the save event names it.
            RunResult a = Play("", c.scene, c.policy, 5, dir, tag, 40);
            RunResult b = Play("", c.scene, c.policy, 5, dir, tag, 40);
            return std::make_pair(a, b);
        });
    }
    auto runs = InParallel(jobs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].policy) + " on " + cases[i].scene);
        auto& [a, b] = runs[i];
        ASSERT_EQ(a.exitCode, 0) << a.output;
        ASSERT_FALSE(a.trace.empty());
        EXPECT_EQ(a.trace, b.trace);
        EXPECT_FALSE(EventsNamed(a, "phase").empty()) << "the player's touch starts the level";
    }
}

TEST(Players, NoneTouchesOnceAndLeavesTruckTwoWaiting) {
    auto dir = FreshDir("players-none");
    RunResult r = Play("", "Level01", "none", 2, dir, "none", 40);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    bool second = false, shotInSecond = false;
    for (const auto& e : r.trace) {
        if (e.value("ev", "") == "phase" && e["value"] == "Second") second = true;
        if (e.value("ev", "") == "shot" && e["phase"] == "Second") shotInSecond = true;
    }
    EXPECT_TRUE(second) << "truck 1 shoots its logs after the one touch";
    EXPECT_FALSE(shotInSecond) << "nobody touches for truck 2";
    EXPECT_EQ(r.trace.back()["reason"], "time limit");
}

// The only good lane is off to one side: logs down the middle miss the gate and are too few for
// the item. Both sides are played (seed 2 shows the mirrored track), by dragging the truck and by
// turning the arrow, and again where a drag is five times as strong: the player watches the truck
// or the arrow, not its own finger.
TEST(Players, SteerWinsALevelWhoseOnlyGoodLaneIsOffCentreWhereTapLosesIt) {
    auto dir = FreshDir("players-steer");
    struct Case {
        std::string scene, policy;
        int seed;
    };
    std::vector<Case> cases;
    for (const char* scene : {"OffCentre", "AimOffCentre"})
        for (int seed : {1, 2, 3, 4})
            for (const char* policy : {"steer", "tap"}) cases.push_back({scene, policy, seed});
    for (const char* scene : {"OffCentreTouchy", "AimOffCentreTouchy"})
        for (int seed : {1, 2}) cases.push_back({scene, "steer", seed});
    std::vector<std::function<RunResult()>> jobs;
    for (const Case& c : cases)
        jobs.push_back([&dir, c] {
            return Play(kFixture, c.scene, c.policy, c.seed, dir, c.scene + "-" + c.policy + std::to_string(c.seed));
        });
    auto runs = InParallel(jobs);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.policy + " on " + c.scene + ", seed " + std::to_string(c.seed));
        const RunResult& r = runs[i];
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.trace.back()["reason"], "until end") << r.output;
        if (c.policy == "steer") {
            EXPECT_EQ(LastState(r), "Win");
            EXPECT_GE(Cuts(r), 6) << "nearly every log shot goes through the gate";
        } else {
            EXPECT_EQ(LastState(r), "Lose");
            EXPECT_EQ(Cuts(r), 0);
        }
    }
}

// Two gates side by side with rolled signs, and a fire in the middle behind them: steer goes
// through the one that shows more, and its logs and their copies stay out of the fire. Seed 8
// shows the higher sign on the right, seeds 1 to 3 on the left (seed 2 on the mirrored track, with
// the second gate the higher); seed 4 rolls two equal signs.
TEST(Players, SteerTakesTheHigherOfTwoGatesSideBySideAndKeepsItsLogsOutOfTheFire) {
    auto dir = FreshDir("players-side-by-side");
    const std::vector<int> seeds{1, 2, 3, 4, 8};
    std::vector<std::function<RunResult()>> jobs;
    for (int seed : seeds)
        jobs.push_back([&dir, seed] { return Play(kFixture, "SideBySide", "steer", seed, dir, std::to_string(seed)); });
    auto runs = InParallel(jobs);
    for (size_t i = 0; i < seeds.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(seeds[i]));
        const RunResult& r = runs[i];
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::map<std::string, int> value, cuts;
        for (const auto& e : EventsNamed(r, "gate")) value[e["gate"]] = e["multiplyValue"];
        for (const auto& e : EventsNamed(r, "cut")) ++cuts[e["gate"]];
        ASSERT_EQ(value.size(), 2u);
        const int high = std::max(value["Gate0"], value["Gate1"]);
        if (value["Gate0"] != value["Gate1"]) {
            const std::string better = value["Gate0"] > value["Gate1"] ? "Gate0" : "Gate1";
            const std::string worse = better == "Gate0" ? "Gate1" : "Gate0";
            EXPECT_GE(cuts[better], 7) << "the sign showing " << high;
            EXPECT_EQ(cuts[worse], 0);
        }
        int shots = 0, stacked = 0;
        for (const auto& e : EventsNamed(r, "shot")) shots += e["phase"] == "First" ? 1 : 0;
        for (const auto& e : EventsNamed(r, "caught")) stacked += e["by"] == "stack" ? 1 : 0;
        EXPECT_GE(stacked * 4, shots * high * 3) << "at most a quarter of the logs lost to the fire";
        EXPECT_EQ(LastState(r), "Win");
    }
}

// hold:X drags truck 1 (or turns its arrow) to fraction X of its reach and keeps it there to the
// last shot: the ends are the truck's bounds, and just inside the arrow's limit (a turn past it is
// undone whole, so the hand stops at 97 %).
TEST(Players, HoldKeepsTruckOneAtItsFractionOfTheReach) {
    auto dir = FreshDir("players-hold");
    struct Case {
        const char* scene;
        const char* policy;
        double reach;
        int laneChanges;
    };
    const Case cases[] = {{"OffCentre", "hold:1", 1.0, 1},         {"OffCentre", "hold:-1", -1.0, 1},
                          {"OffCentre", "hold:0", 0.0, 0},         {"OffCentre", "hold:-0.3", -0.3, 0},
                          {"OffCentreTouchy", "hold:0.6", 0.6, 1}, {"AimOffCentre", "hold:1", 0.97, 1},
                          {"AimOffCentre", "hold:-0.5", -0.485, 1}, {"AimOffCentreTouchy", "hold:-1", -0.97, 1}};
    std::vector<std::function<RunResult()>> jobs;
    for (const Case& c : cases)
        jobs.push_back([&dir, c] { return Play(kFixture, c.scene, c.policy, 1, dir, std::string(c.scene) + c.policy); });
    auto runs = InParallel(jobs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.policy) + " on " + c.scene);
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        const PlayerSaid said = Said(runs[i]);
        ASSERT_TRUE(said.found) << runs[i].output;
        EXPECT_NEAR(said.reach, c.reach, 0.02);
        EXPECT_EQ(said.laneChanges, c.laneChanges);
        EXPECT_LE(said.mostTurnsInASecond, 1) << "one drag there (a touchy arrow may overshoot once) and then still";
    }
    // A position out of the reach, or no number, is refused by name.
    for (const char* bad : {"hold:1.5", "hold:", "hold:x", "hold:-2", "human:4"}) {
        RunResult r = RunGame(std::string("--headless --autoplay ") + bad);
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.output.find("unknown player"), std::string::npos) << r.output;
    }
    RunResult holds = RunGame("--headless --autoplay holds");
    EXPECT_EQ(holds.exitCode, 2);
    EXPECT_NE(holds.output.find("balance --policy"), std::string::npos) << holds.output;
}

// lanes takes a new lane every 2 to 3 s from its own generator: a seed replays it, another seed
// plays differently, and over a phase one of about 16 s it makes about five decisions, two in
// three of them a change (a drag through the middle to the far side is one change).
TEST(Players, LanesChangesLaneOnItsScheduleFromItsOwnSeed) {
    auto dir = FreshDir("players-lanes");
    std::vector<std::function<RunResult()>> jobs;
    for (int seed = 1; seed <= 12; ++seed)
        jobs.push_back([&dir, seed] { return Play("", "Level05", "lanes", seed, dir, "lanes" + std::to_string(seed)); });
    auto runs = InParallel(jobs);
    int changes = 0;
    std::set<int> counts;
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        const PlayerSaid said = Said(runs[i]);
        ASSERT_TRUE(said.found) << runs[i].output;
        double first = -1, last = -1;
        for (const auto& e : EventsNamed(runs[i], "shot"))
            if (e["phase"] == "First") (first < 0 ? first : last) = e["t"].get<double>();
        const double seconds = last - first + 1.0;  // the first touch is a second before the first shot
        EXPECT_LE(said.laneChanges, static_cast<int>(seconds / 2.0) + 1) << "no more than one change every 2 s";
        changes += said.laneChanges;
        counts.insert(said.laneChanges);
    }
    // Twelve phases one of about 16 s: some 75 decisions, about 50 of them changes.
    EXPECT_GE(changes, 30);
    EXPECT_LE(changes, 70);
    EXPECT_GE(counts.size(), 2u) << "the seeds draw different lanes";
}

// A side gate that rolls 0 is gone, and the lane it stood in is the only way past the pit in the
// middle (the other side's gate leads into a fire that never burns down). The player must take
// that lane well clear of the pit's edge: a truck held beside the pit loses its logs into it.
TEST(Players, SteerKeepsClearOfThePitBesideAGateThatRolledAway) {
    auto dir = FreshDir("players-zero-gate");
    // The seeds whose variant and roll take the gate away (the level's first variants soften it).
    const std::vector<int> seeds{2, 4, 5, 6};
    std::vector<std::function<RunResult()>> jobs;
    for (int seed : seeds)
        jobs.push_back([&dir, seed] { return Play(kFixture, "ZeroSideGate", "steer", seed, dir, std::to_string(seed)); });
    auto runs = InParallel(jobs);
    for (size_t i = 0; i < seeds.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(seeds[i]));
        const RunResult& r = runs[i];
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto gates = EventsNamed(r, "gate");
        EXPECT_TRUE(std::any_of(gates.begin(), gates.end(), [](const auto& g) { return g["multiplyValue"] <= 0; }))
            << "one side gate rolled away";
        EXPECT_LE(LostTo(r, "pit"), 1);
        EXPECT_EQ(LastState(r), "Win");
    }
}

// A pit runs to and fro across the track in front of the only gate, so that no place on it is open
// all the time, and the gate is on the left in some layouts, on the right in others. steer, which
// foresees where the pit will be when each log gets there, and human:1, which learns its run by
// watching, win every seed and gather more logs than holding any one place across the track does.
TEST(Players, SteerAndHumanOneBeatEveryHeldPlaceAcrossATrackWithACrossingPit) {
    auto dir = FreshDir("players-moving-pit");
    std::vector<std::string> policies{"steer", "human:1"};
    for (int k = -5; k <= 5; ++k) {
        char hold[32];
        std::snprintf(hold, sizeof hold, "hold:%g", k / 5.0);
        policies.push_back(hold);
    }
    const std::vector<int> seeds{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::function<RunResult()>> jobs;
    for (const std::string& policy : policies)
        for (int seed : seeds)
            jobs.push_back([&dir, policy, seed] {
                return Play(kFixture, "MovingPit", policy, seed, dir, policy + "-" + std::to_string(seed));
            });
    auto runs = InParallel(jobs);
    std::map<std::string, int> gathered, won;
    for (size_t i = 0; i < runs.size(); ++i) {
        const RunResult& r = runs[i];
        const std::string& policy = policies[i / seeds.size()];
        SCOPED_TRACE(policy + ", seed " + std::to_string(seeds[i % seeds.size()]));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        int stack = 0;
        for (const auto& e : EventsNamed(r, "caught"))
            if (e.value("by", "") == "stack") stack = std::max(stack, e.value("count", 0));
        gathered[policy] += stack;
        won[policy] += LastState(r) == "Win" ? 1 : 0;
        if (policy == "steer") {
            EXPECT_EQ(LastState(r), "Win");
            EXPECT_LE(Said(r).mostTurnsInASecond, 3) << "a hand a person could follow";
        }
        if (policy == "human:1") EXPECT_EQ(LastState(r), "Win");
    }
    for (const std::string& policy : policies) {
        if (policy.rfind("hold:", 0) != 0) continue;
        SCOPED_TRACE(policy);
        EXPECT_LT(won[policy], won["steer"]);
        EXPECT_GT(gathered["steer"], gathered[policy]);
        EXPECT_GT(gathered["human:1"], gathered[policy]);
    }
}

// The human players see what the screen shows, through the running camera: with phase one's
// camera turned away from the only gate they never find it and lose, where steer (which reads the
// whole track) and the same players with the camera on the track win.
TEST(Players, HumanSeesOnlyWhatTheCameraShows) {
    auto dir = FreshDir("players-human-sight");
    struct Case {
        const char* scene;
        const char* policy;
        bool wins;
    };
    const Case cases[] = {{"OffCentreLookingAway", "human:1", false}, {"OffCentreLookingAway", "human:3", false},
                          {"OffCentreLookingAway", "steer", true},    {"OffCentre", "human:1", true},
                          {"OffCentre", "human:2", true},             {"AimOffCentre", "human:1", true}};
    std::vector<std::function<RunResult()>> jobs;
    for (const Case& c : cases)
        jobs.push_back([&dir, c] { return Play(kFixture, c.scene, c.policy, 1, dir, std::string(c.scene) + c.policy); });
    auto runs = InParallel(jobs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.policy) + " on " + c.scene);
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        EXPECT_EQ(LastState(runs[i]), c.wins ? "Win" : "Lose");
        if (!c.wins) EXPECT_EQ(Cuts(runs[i]), 0) << "it never went for the gate it could not see";
    }
}

// Read off the recorded input: a human player's finger first moves only once its reaction has
// passed since the level showed (the first touch comes half a second in), and it never drags
// faster than 1.5 screen widths a second.
TEST(Players, HumanActsOnWhatItSawAMomentAgoAndDragsAtAThumbsSpeed) {
    auto dir = FreshDir("players-human-hand");
    struct Case {
        const char* scene;
        int grade;
        double reaction;
    };
    const Case cases[] = {{"OffCentre", 1, 0.3},       {"OffCentre", 2, 0.6},       {"OffCentre", 3, 1.0},
                          {"OffCentreTouchy", 3, 1.0}, {"AimOffCentre", 2, 0.6}};
    std::vector<std::function<RunResult()>> jobs;
    for (const Case& c : cases)
        jobs.push_back([&dir, c] {
            const std::string tag = std::string(c.scene) + std::to_string(c.grade);
            const std::string data = (dir / (tag + "-data")).string();
            return RunGame("--headless --content '" + kFixture + "' --scene " + c.scene + " --autoplay human:" +
                           std::to_string(c.grade) + " --until end --seed 1 --data-dir '" + data + "' --record '" +
                           (dir / (tag + ".tyreplay")).string() + "'");
        });
    auto runs = InParallel(jobs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.scene) + ", human:" + std::to_string(c.grade));
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        std::ifstream in(dir / (std::string(c.scene) + std::to_string(c.grade) + ".tyreplay"));
        std::string line;
        std::getline(in, line);  // the header
        double t = 0, downAt = -1, firstMoveAt = -1, fastest = 0, lastX = -1, lastT = 0;
        int frames = 0;
        while (std::getline(in, line)) {
            const nlohmann::json f = nlohmann::json::parse(line);
            if (!f.contains("dt")) break;
            t += f["dt"].get<double>();
            ++frames;
            for (const auto& p : f.value("p", nlohmann::json::array())) {
                const int phase = p[0];
                const double x = p[1];
                if (phase == 0) {
                    if (downAt < 0) downAt = t;
                    lastX = -1;
                } else if (phase == 1) {
                    if (firstMoveAt < 0) firstMoveAt = t;
                    if (lastX >= 0 && t > lastT) fastest = std::max(fastest, std::fabs(x - lastX) / (t - lastT));
                    lastX = x;
                    lastT = t;
                }
            }
        }
        ASSERT_GT(frames, 60);
        ASSERT_GE(downAt, 0);
        ASSERT_GE(firstMoveAt, 0) << "it steers towards the gate";
        // The level shows from the first frame; the first touch comes 0.5 s later.
        const double waited = std::max(0.0, c.reaction - 0.5);
        EXPECT_GE(firstMoveAt - downAt, waited - 1.5 / 60);
        EXPECT_LE(firstMoveAt - downAt, waited + 0.2);
        EXPECT_LE(fastest, 1.5 * 540 + 1.0) << "pixels a second";
        EXPECT_GE(fastest, 1.5 * 540 * 0.5) << "it does drag at a good pace";
    }
}

// Over many decisions human:2 and human:3 take a wrong lane about 15 % and 35 % of the time and
// human:1 never; the wrong lanes show as more lane changes on the same seeds.
TEST(Players, HumanWrongLaneRateIsRoughlyItsGrades) {
    auto dir = FreshDir("players-human-wrong");
    const std::vector<std::string> scenes{"Level05", "Level09", "Level11", "Level13", "Level16", "Level20"};
    std::vector<std::function<RunResult()>> jobs;
    struct Key {
        int grade;
        std::string scene;
        int seed;
    };
    std::vector<Key> keys;
    for (int grade = 1; grade <= 3; ++grade)
        for (const std::string& scene : scenes)
            for (int seed = 1; seed <= 4; ++seed) {
                keys.push_back({grade, scene, seed});
                jobs.push_back([&dir, grade, scene, seed] {
                    return Play("", scene, "human:" + std::to_string(grade), seed, dir,
                                std::to_string(grade) + scene + std::to_string(seed));
                });
            }
    auto runs = InParallel(jobs, 6);
    int decisions[4] = {}, wrong[4] = {}, changes[4] = {};
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("human:" + std::to_string(keys[i].grade) + " on " + keys[i].scene);
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        const PlayerSaid said = Said(runs[i]);
        ASSERT_TRUE(said.found) << runs[i].output;
        decisions[keys[i].grade] += said.decisions;
        wrong[keys[i].grade] += said.wrong;
        changes[keys[i].grade] += said.laneChanges;
    }
    EXPECT_EQ(wrong[1], 0);
    for (int grade : {2, 3}) {
        SCOPED_TRACE("human:" + std::to_string(grade));
        ASSERT_GE(decisions[grade], 100);
        const double rate = static_cast<double>(wrong[grade]) / decisions[grade];
        EXPECT_NEAR(rate, grade == 2 ? 0.15 : 0.35, 0.08) << wrong[grade] << " of " << decisions[grade];
    }
    EXPECT_GT(changes[3], changes[1] * 2) << "a wrong lane is driven to and left again";
}
