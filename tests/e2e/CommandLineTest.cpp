// The program's command line and headless runner, as tests and tools use them.
#include <gtest/gtest.h>

#include "tests/e2e/RunSupport.h"

TEST(CommandLine, HeadlessRunWritesTheTraceAndStopsAtTheTimeLimit) {
    auto dir = FreshDir("headless");
    RunResult r = RunGame("--headless --max-seconds 2 --seed 1 --data-dir '" + dir.string() + "'", dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_GE(r.trace.size(), 2u) << r.output;
    EXPECT_EQ(r.trace.front()["ev"], "scene_loaded");
    const auto& end = r.trace.back();
    EXPECT_EQ(end["ev"], "end");
    EXPECT_EQ(end["reason"], "time limit");
    EXPECT_NEAR(end["t"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(end["frame"].get<int>(), 120);  // frames of 1/60 s
    for (auto& e : r.trace) {
        EXPECT_TRUE(e.contains("t") && e.contains("frame") && e.contains("ev")) << e.dump();
    }
    EXPECT_NE(r.output.find("Timberyard:"), std::string::npos) << "a summary line is printed";
}

TEST(CommandLine, BadOptionsNameTheOptionShowTheUsageAndExitTwo) {
    struct Case {
        const char* args;
        const char* mentions;
    };
    for (Case c : {Case{"--bogus", "--bogus"}, Case{"--headless --until maybe", "--until"},
                   Case{"--headless --autoplay chaos", "--autoplay"}, Case{"--headless --max-seconds -3", "--max-seconds"},
                   Case{"--headless --screen 540by960", "--screen"}, Case{"--headless --seed banana", "--seed"},
                   Case{"--headless --scene NoSuchLevel --max-seconds 1", "NoSuchLevel"},
                   Case{"--headless --input /nonexistent/input.txt", "--input"},
                   Case{"--headless --level-number 0", "--level-number"}}) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    }
    RunResult r = RunGame("--bogus");
    EXPECT_NE(r.output.find("usage: timberyard"), std::string::npos) << r.output;
}

TEST(CommandLine, ScriptedInputErrorsNameTheFileAndLine) {
    auto dir = FreshDir("input");
    struct Case {
        const char* text;
        const char* message;
    };
    for (Case c : {Case{"0.5 down 10 20\nzero up 1 2\n", ":2: expected a time"},
                   Case{"1 jump 3 4\n", ":1: unknown event kind 'jump'"},
                   Case{"# comment\n\n1 down 3\n", ":3: expected X Y"},
                   Case{"1 key\n", ":1: expected a key name"},
                   Case{"1 up 3 4 5\n", ":1: unexpected '5'"}}) {
        auto file = dir / "input.txt";
        std::ofstream(file) << c.text;
        RunResult r = RunGame("--headless --max-seconds 1 --input '" + file.string() + "'");
        EXPECT_EQ(r.exitCode, 2) << c.text;
        EXPECT_NE(r.output.find(file.string() + c.message), std::string::npos) << r.output;
    }
}

TEST(CommandLine, TheSameSeedGivesTheSameTrace) {
    auto dir = FreshDir("seed");
    // Each run starts from an empty data folder at the same path (the path is in the trace).
    const std::string data = "--data-dir '" + (dir / "data").string() + "'";
    RunResult a = RunGame("--headless --max-seconds 3 --seed 9 " + data, dir / "a.jsonl");
    std::filesystem::remove_all(dir / "data");
    RunResult b = RunGame("--headless --max-seconds 3 --seed 9 " + data, dir / "b.jsonl");
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    EXPECT_EQ(a.trace, b.trace);
}

TEST(CommandLine, APausedRunStillEndsAndAScriptedKeyResumesIt) {
    auto dir = FreshDir("pause");
    // Space pauses the game (time scale 0) and resumes it; the run's own clock keeps counting.
    std::ofstream(dir / "input.txt") << "1 key space\n2 key space\n";
    RunResult r = RunGame("--headless --scene Level01 --dev --max-seconds 4 --input '" + (dir / "input.txt").string() +
                              "' --data-dir '" + (dir / "data").string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.trace.back()["reason"], "time limit");
    EXPECT_NEAR(r.trace.back()["t"].get<double>(), 3.0, 0.05);  // one second of the four was paused
}

// Level 7 played at its own number: the save record says 7 before the first frame, so the track
// layout comes from level 7's range (8 to 10) and the level reports itself as 7.
TEST(CommandLine, ALevelNumberStartsTheSaveThereAndTheLevelShowsItsOwnLayouts) {
    auto dir = FreshDir("level-number");
    RunResult r = RunGame("--headless --scene Level07 --level-number 7 --seed 4 --autoplay tap --until end "
                          "--data-dir '" + (dir / "data").string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto saves = EventsNamed(r, "save");
    // The new record, then the same record moved to level 7 (then a win's save, if it is won).
    ASSERT_GE(saves.size(), 2u);
    EXPECT_EQ(saves[0]["fakeLevelNumber"], 1);
    EXPECT_EQ(saves[1]["fakeLevelNumber"], 7);
    EXPECT_EQ(saves[1]["realLevelIndex"], 6);
    auto layouts = EventsNamed(r, "layout");
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0]["level"], 7);
    const int phase1 = layouts[0]["phase1"];
    EXPECT_TRUE(phase1 >= 8 && phase1 <= 10) << phase1;
    auto started = EventsNamed(r, "analytics");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started[0]["level"], "7");
}
