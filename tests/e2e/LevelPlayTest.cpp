// Whole levels played by the program itself, headless, read back from the trace.
#include <gtest/gtest.h>

#include "tests/e2e/RunSupport.h"

namespace {
// Index of the first event at or after `from` matching ev (and value/by when given), or -1.
int Find(const std::vector<nlohmann::json>& trace, size_t from, const std::string& ev,
         const std::string& key = "", const std::string& value = "") {
    for (size_t i = from; i < trace.size(); ++i) {
        const auto& e = trace[i];
        if (e.value("ev", "") != ev) continue;
        if (!key.empty() && e.value(key, "") != value) continue;
        return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

TEST(LevelPlay, Level01PlaysThroughItsThreePhasesToAWin) {
    auto dir = FreshDir("level01");
    RunResult r = RunGame("--headless --scene Level01 --autoplay tap --until end --seed 1 --data-dir '" +
                              (dir / "data").string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto& t = r.trace;
    // The road of a level, in order.
    struct Step {
        const char* ev;
        const char* key;
        const char* value;
    };
    int at = 0;
    for (Step s : {Step{"state", "value", "InGame"}, Step{"phase", "value", "First"}, Step{"shot", "phase", "First"},
                   Step{"caught", "by", "stack"}, Step{"phase", "value", "Second"},
                   Step{"tap_prompt", "action", "show"}, Step{"tap_prompt", "action", "hide"},
                   Step{"shot", "phase", "Second"},
                   Step{"caught", "by", "item"}, Step{"phase", "value", "Third"}, Step{"caught", "by", "tower"},
                   Step{"analytics", "report", "level_finished"}, Step{"state", "value", "Win"}}) {
        int next = Find(t, static_cast<size_t>(at), s.ev, s.key, s.value);
        ASSERT_GE(next, 0) << "no " << s.ev << " " << s.value << " after event " << at << "\n" << r.output;
        at = next;
    }
    auto finished = t[Find(t, 0, "analytics", "report", "level_finished")];
    EXPECT_EQ(finished["completed"], true);
    EXPECT_EQ(finished["level"], "1");
    EXPECT_GT(finished["score"].get<double>(), 0.0);
    EXPECT_EQ(Find(t, 0, "state", "value", "Lose"), -1);
    EXPECT_EQ(EventsNamed(r, "tap_prompt").size(), 2u) << "shown once, gone at the touch";
    EXPECT_EQ(t.back()["ev"], "end");
    EXPECT_EQ(t.back()["reason"], "until end");
}

TEST(LevelPlay, Level01EndsWhateverTheSeedAndPolicy) {
    auto dir = FreshDir("level01-seeds");
    for (const char* policy : {"tap", "sweep"})
        for (int seed : {2, 3, 4}) {
            auto trace = dir / (std::string(policy) + std::to_string(seed) + ".jsonl");
            RunResult r = RunGame(std::string("--headless --scene Level01 --until end --max-seconds 120 --autoplay ") +
                                      policy + " --seed " + std::to_string(seed) + " --data-dir '" +
                                      (dir / "data").string() + "'",
                                  trace);
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(r.trace.back()["reason"], "until end") << policy << " seed " << seed;
        }
}

TEST(LevelPlay, ScriptedTouchesAndADragFarPastTheBoundStillPlayTheLevelToItsEnd) {
    auto dir = FreshDir("scripted");
    // Touch, hold and drag far to the right while truck 1 shoots; later touch for truck 2.
    std::ofstream(dir / "input.txt") << "0.5 down 270 300\n"
                                        "0.6 move 300 300\n"
                                        "0.7 move 2000 300\n"
                                        "2.0 move 5000 300\n"
                                        "3.0 up 5000 300\n"
                                        "40 down 270 300\n"
                                        "40.1 up 270 300\n"
                                        "50 down 270 300\n"
                                        "50.1 up 270 300\n";
    RunResult r = RunGame("--headless --scene Level01 --until end --max-seconds 90 --seed 5 --input '" +
                              (dir / "input.txt").string() + "' --data-dir '" + (dir / "data").string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GE(Find(r.trace, 0, "state", "value", "InGame"), 0);
    EXPECT_GE(Find(r.trace, 0, "shot", "phase", "First"), 0);
    // The level ends one way or the other: logs pushed to the rail still roll down into the stack.
    EXPECT_EQ(r.trace.back()["reason"], "until end") << r.output;
}

TEST(LevelPlay, APlayerStartsAtTheSplashWhichLoadsTheirLevelAndAWinIsSaved) {
    auto dir = FreshDir("splash");
    auto data = dir / "data";
    RunResult r = RunGame("--headless --autoplay tap --until end --seed 1 --data-dir '" + data.string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto loads = EventsNamed(r, "scene_loaded");
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[0]["name"], "Splash");
    EXPECT_EQ(loads[1]["name"], "Level01");
    auto saves = EventsNamed(r, "save");
    ASSERT_GE(saves.size(), 2u);  // the new record at start, then the win
    EXPECT_EQ(saves.front()["fakeLevelNumber"], 1);
    EXPECT_EQ(saves.back()["fakeLevelNumber"], 2);
    EXPECT_TRUE(std::filesystem::exists(data / "player.xr"));
    EXPECT_TRUE(std::filesystem::exists(data / "analytics.jsonl"));

    // The next start continues from the saved record: level 2 is reported.
    RunResult again = RunGame("--headless --autoplay tap --until end --seed 2 --data-dir '" + data.string() + "'",
                              dir / "t2.jsonl");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    auto started = EventsNamed(again, "analytics");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front()["level"], "2");
}

// A level whose item area is a hidden item: once the hidden item is complete the logs left go up
// the tower, the level is won with a score, and continue goes on to the next level of the
// catalogue.
TEST(LevelPlay, AHiddenItemWonInPhaseTwoStaysWonAndContinueLoadsTheNextLevel) {
    auto dir = FreshDir("hidden-win");
    // The continue control on the 540 x 960 screen: bottom centre, 215 pixels up.
    constexpr double kContinueAt = 26.0;
    std::ofstream(dir / "input.txt") << kContinueAt << " down 270 215\n" << kContinueAt + 0.1 << " up 270 215\n";
    RunResult r = RunGame("--headless --scene HiddenItem --autoplay tap --seed 1 --max-seconds 30 --input '" +
                              (dir / "input.txt").string() + "' --data-dir '" + (dir / "data").string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto& t = r.trace;
    const int won = Find(t, 0, "state", "value", "Win");
    ASSERT_GE(won, 0) << r.output;
    ASSERT_LT(t[won]["t"].get<double>() + 4.0, kContinueAt) << "the win must come well before the touch on continue";
    EXPECT_GE(Find(t, 0, "hidden_item"), 0);
    const int third = Find(t, 0, "phase", "value", "Third");
    ASSERT_GE(third, 0) << "the logs left go up the tower";
    EXPECT_LT(third, won);

    std::vector<nlohmann::json> finished;
    for (auto& e : EventsNamed(r, "analytics"))
        if (e["report"] == "level_finished") finished.push_back(e);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["completed"], true);
    EXPECT_GT(finished[0]["score"].get<double>(), 0.0);
    EXPECT_EQ(finished[0]["level"], "1");
    EXPECT_GE(Find(t, static_cast<size_t>(won), "screen", "name", "Win"), 0);
    EXPECT_LT(Find(t, 0, "screen", "name", "Lose"), 0);
    EXPECT_LT(Find(t, 0, "state", "value", "Lose"), 0);

    // Continue: the next level of the catalogue, played as level 2.
    const int next = Find(t, static_cast<size_t>(won), "scene_loaded", "name", "Level02");
    ASSERT_GE(next, 0) << r.output;
    EXPECT_GE(t[next]["t"].get<double>(), kContinueAt);
    const int started = Find(t, static_cast<size_t>(next), "analytics", "report", "level_started");
    ASSERT_GE(started, 0);
    EXPECT_EQ(t[started]["level"], "2");
}
