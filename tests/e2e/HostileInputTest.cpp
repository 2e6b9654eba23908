// The program against files made to break it: scene files for `validate`, scripted input that is
// no file at all, and data-folder files that are FIFOs or folders. Each ends with a message and a
// plain exit code (or plays on), never a crash, a hang or unbounded memory.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tests/e2e/RunSupport.h"

namespace fs = std::filesystem;

namespace {

// Quoted for the shell (appended piecewise: GCC 12 warns wrongly about "'" + s + "'").
std::string Q(const fs::path& p) {
    std::string q(1, '\'');
    q += p.string();
    q += '\'';
    return q;
}

TEST(HostileInput, BrokenSceneFilesAreProblemLinesAndExitOne) {
    auto dir = FreshDir("hostile-scenes");
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {"huge_number", R"({"objects": [{"components": [{"PlayerManager": {"movementSpeed": 1e400}}]}]})",
         ": /: not valid JSON: number overflow"},
        {"deep", deep, "nested more than 256 deep"},
        {"too_many_logs", R"({"objects": [{"components": [{"PlayerManager": {"initialNumberOfWoodPieces": 100000000}}]}]})",
         "/objects/0/components/0/PlayerManager/initialNumberOfWoodPieces: expected at most 10000, got 100000000"},
        {"wrapping_int", R"({"objects": [{"components": [{"PlayerManager": {"initialNumberOfWoodPieces": -2147483649}}]}]})",
         "initialNumberOfWoodPieces: expected a whole number from -2147483648 to 2147483647"},
        {"long_template", "{\"objects\": [{\"template\": \"" + std::string(300, 'T') + "\"}]}", "at most 200 bytes"},
        {"escaping_template", R"({"objects": [{"template": "/etc/passwd"}]})", "cannot hold a path separator"},
        {"long_level", "{\"objects\": [{\"components\": [{\"LevelManager\": {\"levels\": [\"" + std::string(300, 'L') +
                           "\"]}}]}]}", "levels/0: unknown level 'LLL"},
        {"control_bytes", R"({"objects": [{"template": "a\u0000b\nc"}]})", "'a\\0b\\nc'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir / (std::string(c.name) + ".json");
        std::ofstream(file) << c.text;
        RunResult r = RunGame("validate " + Q(file));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(file.string()), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.problem), std::string::npos) << r.output;
        // Every problem is one line that starts with the file (FILE: /pointer: or FILE:LINE:COLUMN:).
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.rfind(file.string() + ":", 0) == 0 || line.rfind("validate: ", 0) == 0) << line;
    }
}

TEST(HostileInput, ScriptedInputThatIsNoRegularFileIsRefusedAtOnce) {
    auto dir = FreshDir("hostile-input");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const fs::path& p : {dir / "fifo", fs::path("/dev/zero"), dir}) {
        RunResult r = RunGame("--headless --max-seconds 1 --input " + Q(p));
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(p.string() + ": cannot read: not a regular file"), std::string::npos) << r.output;
    }
}

TEST(HostileInput, DataFilesThatAreFifosOrFoldersNeitherHangNorStopTheSaves) {
    auto dir = FreshDir("hostile-data");
    fs::path data = dir / "data";
    fs::create_directories(data / "player.xr.bak" / "inside");
    for (const char* f : {"player.xr", "prefs.json", "analytics.jsonl"})
        ASSERT_EQ(::mkfifo((data / f).c_str(), 0600), 0);
    RunResult r = RunGame("--headless --scene Level01 --autoplay tap --until end --seed 2 --data-dir " + Q(data),
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto saves = EventsNamed(r, "save");
    ASSERT_GE(saves.size(), 2u) << r.output;  // the new record, then the win
    EXPECT_EQ(saves.back()["fakeLevelNumber"], 2);
    // The next start goes on from the win.
    RunResult next = RunGame("--headless --max-seconds 1 --data-dir " + Q(data), dir / "n.jsonl");
    auto load = EventsNamed(next, "load");
    ASSERT_EQ(load.size(), 1u) << next.output;
    EXPECT_EQ(load[0]["source"], "file");
    EXPECT_EQ(load[0]["fakeLevelNumber"], 2);
}

// The debug log is a regular file inside the data folder or nothing: a link there (dangling or
// not) is never written through, a FIFO never waited on, and a previous log that cannot be set
// aside (a folder named timberyard.log.1) is added to with a warning, not emptied.
TEST(HostileInput, TheDebugLogIsNeverWrittenThroughALinkOrAFifo) {
    auto dir = FreshDir("hostile-log");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* warning;
    };
    const fs::path outside = dir / "outside.log";
    const Case cases[] = {
        {"dangling link", [&](const fs::path& d) { fs::create_symlink(outside, d / "timberyard.log"); }, "is not a regular file"},
        {"link to a file",
         [&](const fs::path& d) {
             std::ofstream(outside) << "someone else's\n";
             fs::create_symlink(outside, d / "timberyard.log");
         },
         "is not a regular file"},
        {"fifo", [](const fs::path& d) { ::mkfifo((d / "timberyard.log").c_str(), 0600); }, "is not a regular file"},
        {"previous is a folder",
         [](const fs::path& d) {
             std::ofstream(d / "timberyard.log") << "the previous run\n";
             fs::create_directories(d / "timberyard.log.1");
         },
         "this run's log is added to it"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        const fs::path data = dir / "data";
        fs::create_directories(data);
        c.make(data);
        RunResult r = RunGame("--headless --scene Level01 --max-seconds 1 --data-dir " + Q(data), {}, "timeout 30 env ");
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.warning), std::string::npos) << c.name << "\n" << r.output;
        if (std::string(c.name) == "dangling link") EXPECT_FALSE(fs::exists(outside)) << "nothing made outside the folder";
        if (std::string(c.name) == "link to a file") {
            std::ifstream in(outside);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "someone else's\n");
        }
        if (std::string(c.name) == "previous is a folder") {
            std::ifstream in(data / "timberyard.log");
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first, "the previous run") << "kept, not emptied";
        }
    }
}

// A replay plays in a folder of its own, made fresh and removed when it ends, --check's trace
// with it: nothing of it stays in TMPDIR.
TEST(HostileInput, AReplayLeavesNothingInTheTemporaryFolder) {
    auto dir = FreshDir("hostile-replay-tmp");
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    RunResult rec = RunGame("--headless --scene Level01 --seed 3 --max-seconds 2 --data-dir " + Q(dir / "data") + " --record " +
                                Q(dir / "r.tyreplay") + " --trace " + Q(dir / "t.jsonl"));
    ASSERT_EQ(rec.exitCode, 0) << rec.output;
    RunResult play = RunGame("--replay " + Q(dir / "r.tyreplay") + " --check " + Q(dir / "t.jsonl"), {}, "TMPDIR=" + Q(tmp) + " ");
    EXPECT_EQ(play.exitCode, 0) << play.output;
    EXPECT_TRUE(fs::is_empty(tmp)) << fs::directory_iterator(tmp)->path();
}

// A level record or a template that does not parse stops the run at the start with its file and
// place, as a scene does, rather than sit on the splash or play a level without logs.
TEST(HostileInput, ALevelRecordOrTemplateThatDoesNotParseStopsTheStartWithItsPlace) {
    auto dir = FreshDir("hostile-records");
    for (const char* broken : {"levels/Level01.json", "templates/Log.json", "scenes/Level01.json"}) {
        const fs::path content = dir / "content";
        fs::remove_all(content);
        fs::copy(TIMBERYARD_SOURCE_DIR "/content", content, fs::copy_options::recursive);
        std::ofstream(content / broken) << "{\n  \"sceneName\": \n";
        RunResult r = RunGame("--headless --autoplay sweep --seed 1 --max-seconds 120 --content " + Q(content) + " --data-dir " +
                              Q(dir / "data"), dir / "t.jsonl");
        EXPECT_EQ(r.exitCode, 1) << broken << "\n" << r.output;
        EXPECT_NE(r.output.find((content / broken).string() + ":3:1: not valid JSON"), std::string::npos) << broken << "\n" << r.output;
        ASSERT_FALSE(r.trace.empty());
        EXPECT_EQ(r.trace.back()["reason"].get<std::string>().rfind("unreadable ", 0), 0u) << broken << " " << r.trace.back();
        EXPECT_LT(r.trace.back()["t"].get<double>(), 5.0) << broken << ": stopped at once, not at the time limit";
    }
}

// The next level's scene being rewritten in place when the player reaches it: the player stays in
// the game, the level they were playing starts again, and the problem is on screen and in the log.
TEST(HostileInput, ASceneThatCannotBeReadAtALevelChangeRestartsTheOldOne) {
    auto dir = FreshDir("hostile-level-change");
    const fs::path content = dir / "content";
    fs::copy(TIMBERYARD_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    // Half of the file, as an editor writing in place leaves it.
    std::ifstream whole(content / "scenes" / "Level02.json");
    std::string text((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(content / "scenes" / "Level02.json", std::ios::trunc) << text.substr(0, text.size() / 2);
    // Level01 is won at 43 s with this seed; then the continue control (bottom centre).
    std::ofstream(dir / "in.txt") << "48 down 270 215\n48.1 up 270 215\n";
    RunResult r = RunGame("--headless --scene Level01 --autoplay sweep --seed 1 --max-seconds 60 --input " + Q(dir / "in.txt") +
                              " --content " + Q(content) + " --data-dir " + Q(dir / "data"),
                          dir / "t.jsonl");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> loads;
    for (auto& e : EventsNamed(r, "scene_loaded")) loads.push_back(e["name"]);
    EXPECT_EQ(loads, (std::vector<std::string>{"Splash", "Level01", "Level02", "Level01"})) << r.output;
    EXPECT_EQ(r.trace.back()["reason"], "time limit");
    EXPECT_NE(r.output.find("Level01 starts again"), std::string::npos) << r.output;
}

// Two games on one data folder: the one that came second says so and plays without saving, so
// the first one's progress is never overwritten by the other's (here: a win of level 1 by the
// second game while the first still sits in its level).
TEST(HostileInput, ASecondGameOnTheSameDataFolderPlaysWithoutSaving) {
    auto dir = FreshDir("hostile-two-games");
    const fs::path data = dir / "data";
    const std::string first = std::string("SDL_AUDIODRIVER=dummy '") + TIMBERYARD_BINARY + "' --headless --scene Level03 --level-number 5 "
                              "--autoplay none --max-seconds 100000 --data-dir " + Q(data) + " --trace " + Q(dir / "first.jsonl") +
                              " >/dev/null 2>&1 & echo $!";
    FILE* p = popen(first.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int pid = 0;
    ASSERT_EQ(std::fscanf(p, "%d", &pid), 1);
    pclose(p);
    // The first game holds the folder once its lock names it, and has written its record.
    auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string holder, before;
    for (int i = 0; i < 400 && read(dir / "first.jsonl").find("\"ev\":\"save\",\"bestScore\":0,\"fakeLevelNumber\":5") == std::string::npos; ++i)
        ::usleep(25000);
    holder = read(data / "timberyard.lock");
    before = read(data / "player.xr");
    ASSERT_EQ(holder, std::to_string(pid) + "\n");
    ASSERT_FALSE(before.empty()) << "the first game wrote its record at level 5";

    RunResult second = RunGame("--headless --scene Level01 --autoplay sweep --seed 1 --until win --data-dir " + Q(data), dir / "t.jsonl");
    ::kill(pid, SIGKILL);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find(data.string() + " is in use by another game (process " + std::to_string(pid) +
                                 "): this one plays without saving"), std::string::npos) << second.output;
    EXPECT_EQ(second.trace.back()["reason"], "until win");
    EXPECT_EQ(read(data / "player.xr"), before)
        << "the second game's win did not overwrite the first game's record";

    // With the first game gone, the folder is free again: the next game saves.
    for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i) ::usleep(20000);
    RunResult third = RunGame("--headless --scene Level01 --autoplay sweep --seed 1 --until win --data-dir " + Q(data), dir / "t3.jsonl");
    EXPECT_EQ(third.output.find("in use"), std::string::npos) << third.output;
    auto load = EventsNamed(third, "load");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0]["fakeLevelNumber"], 5) << "the first game's record";
}

}  // namespace
