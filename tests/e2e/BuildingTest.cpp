// The building scenes played by the program itself, headless, read back from the trace: a level
// whose item area is a hidden item, and a level whose item a hand builds by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/RunSupport.h"

namespace {
struct Expect {
    const char* ev;
    const char* key;    // "" to match any event of that name
    const char* value;
};

bool Matches(const nlohmann::json& e, const Expect& x) {
    if (e.value("ev", "") != x.ev) return false;
    if (!*x.key) return true;
    const auto it = e.find(x.key);
    if (it == e.end()) return false;
    return it->is_string() ? it->get<std::string>() == x.value : it->dump() == x.value;
}

// Index of the first event at or after `from` that matches, or -1.
int Find(const std::vector<nlohmann::json>& t, size_t from, const Expect& x) {
    for (size_t i = from; i < t.size(); ++i)
        if (Matches(t[i], x)) return static_cast<int>(i);
    return -1;
}

// Every expected event, in this order; the failure names the first one missing.
void ExpectInOrder(const RunResult& r, const std::vector<Expect>& steps) {
    int at = 0;
    for (const Expect& s : steps) {
        const int next = Find(r.trace, static_cast<size_t>(at), s);
        ASSERT_GE(next, 0) << "no " << s.ev << " " << s.key << "=" << s.value << " after event " << at << "\n"
                           << r.output;
        at = next;
    }
}

std::vector<nlohmann::json> Where(const RunResult& r, const Expect& x) {
    std::vector<nlohmann::json> out;
    for (auto& e : r.trace)
        if (Matches(e, x)) out.push_back(e);
    return out;
}
}  // namespace

TEST(BuildingScenes, TheHiddenItemTakesLogsStepByStepAndWinsOnTheLastOne) {
    auto dir = FreshDir("hidden-item");
    RunResult r = RunGame("--headless --scene HiddenItem --autoplay tap --until end --max-seconds 120 --seed 1 "
                          "--data-dir '" + (dir / "data").string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_FALSE(r.trace.empty());

    // The pieces around it fly in and whiten, each once, while the first phase plays.
    const auto arrived = Where(r, {"piece", "action", "arrived"});
    const auto white = Where(r, {"piece", "action", "white"});
    EXPECT_EQ(arrived.size(), 10u);
    EXPECT_EQ(white.size(), 10u);

    const auto steps = Where(r, {"hidden_item", "", ""});
    ASSERT_FALSE(steps.empty()) << r.output;
    const int maxSteps = steps.front()["maxSteps"].get<int>();
    ASSERT_EQ(static_cast<int>(steps.size()), maxSteps) << "one step per log, none after the last";
    for (int i = 0; i < maxSteps; ++i) EXPECT_EQ(steps[i]["step"], i + 1);

    ExpectInOrder(r, {{"state", "value", "InGame"},
                      {"phase", "value", "First"},
                      {"caught", "by", "stack"},
                      {"phase", "value", "Second"},
                      {"shot", "phase", "Second"},
                      {"hidden_item", "step", "1"},
                      {"hidden_item", "step", std::to_string(maxSteps).c_str()},
                      {"phase", "value", "Third"},
                      {"caught", "by", "tower"},
                      {"analytics", "report", "level_finished"},
                      {"state", "value", "Win"},
                      {"end", "reason", "until end"}});
    // The logs left go up the tower as after any item: the win has a score.
    const auto third = Where(r, {"phase", "value", "Third"});
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0]["frame"], steps.back()["frame"]) << "phase three begins with the last log";
    const auto win = Where(r, {"state", "value", "Win"});
    ASSERT_EQ(win.size(), 1u);
    EXPECT_GE(win[0]["t"].get<double>() - steps.back()["t"].get<double>(), 2.0 - 0.01) << "the treasure is seen out first";
    const auto finished = Where(r, {"analytics", "report", "level_finished"});
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_GT(finished[0]["score"].get<double>(), 0.0);
    EXPECT_TRUE(Where(r, {"state", "value", "Lose"}).empty());
    EXPECT_TRUE(Where(r, {"caught", "by", "item"}).empty());
}

TEST(BuildingScenes, TheHandBuildsTheItemSpeedingUpOnTheWayAndTheFinishedItemWins) {
    auto dir = FreshDir("hand-build");
    RunResult r = RunGame("--headless --scene HandBuild --until end --max-seconds 120 --seed 1 --data-dir '" +
                              (dir / "data").string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_FALSE(r.trace.empty());

    // Nobody touches the screen: the item's own clip starts the build.
    ExpectInOrder(r, {{"scene_loaded", "name", "HandBuild"},
                      {"state", "value", "MainMenu"},
                      {"hand_build", "action", "start"},
                      {"time_ramp", "action", "start"},
                      {"time_ramp", "action", "end"},
                      {"hand", "action", "close"},
                      {"hand_build", "action", "show"},
                      {"hand_build", "action", "complete"},
                      {"hidden_item", "step", "1"},
                      {"state", "value", "Win"},
                      {"end", "reason", "until end"}});

    const auto start = Where(r, {"hand_build", "action", "start"});
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["index"], 0);
    const int points = start[0]["points"].get<int>();
    EXPECT_GT(points, 1000) << "long enough to speed the game up";

    // The first ramp starts past 500 steps and ends near, but not at, 3 with three steps a frame.
    const auto v1 = Where(r, {"time_ramp", "name", "LerpTimeSpeedUpV1"});
    ASSERT_FALSE(v1.empty());
    EXPECT_EQ(v1.front()["action"], "start");
    EXPECT_EQ(v1.front()["index"], 501);
    const auto v1End = Where(r, {"time_ramp", "action", "end"});
    ASSERT_FALSE(v1End.empty());
    const double leftAt = v1End.back()["timeScale"].get<double>();
    EXPECT_GT(leftAt, 2.5);
    EXPECT_LE(leftAt, 3.0);
    EXPECT_EQ(v1End.back()["bulkAmount"], 3);
    // The second ramp needs the time scale at exactly 3.
    const auto v2 = Where(r, {"time_ramp", "name", "LerpTimeSpeedUpV2"});
    EXPECT_EQ(v2.empty(), leftAt != 3.0);

    // The show resets the game speed and finishes the item without a phase change or a log.
    const auto show = Where(r, {"hand_build", "action", "show"});
    ASSERT_EQ(show.size(), 1u);
    EXPECT_EQ(show[0]["index"], points);
    EXPECT_EQ(show[0]["timeScale"], 1.0);
    const auto close = Where(r, {"hand", "action", "close"});
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0]["frame"], show[0]["frame"]);
    const auto done = Where(r, {"hand_build", "action", "complete"});
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NEAR(done[0]["t"].get<double>() - show[0]["t"].get<double>(), 1.3, 0.05);
    EXPECT_TRUE(Where(r, {"phase", "", ""}).empty());
    EXPECT_TRUE(Where(r, {"caught", "", ""}).empty());
    EXPECT_TRUE(Where(r, {"state", "value", "Lose"}).empty());
}
