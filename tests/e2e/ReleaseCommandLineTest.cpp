// What a player, a packager and a designer meet on the command line: a slip of the finger gets
// the option it meant, each command's help shows its options with their defaults, no home means
// no save in the current folder, progress can be reset, and --version names the build.
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/e2e/RunSupport.h"

namespace fs = std::filesystem;

// Each test starts the game through RunGame and judges it by its exit code, its printed text and
// the files it leaves: 2 for a command line it refuses, 0 for one it carries out. The tests that
// concern the save work in a folder from FreshDir and remove it at the end. The reset test is a
// chain of runs over one data folder, so its steps prove something only in the order written.
TEST(ReleaseCommandLine, AMistypedOptionOrCommandGetsTheNearestKnownOne) {
    struct Case {
        const char* args;
        const char* hint;
    };
    // The rows cover dropped and swapped letters at three levels: the game's own options, command
    // names, and the options of a command, where '--rnus' has to find balance's '--runs'.
    for (Case c : {Case{"--hedless", "unknown option '--hedless'; did you mean '--headless'?"},
                   Case{"--headless --sede 3", "unknown option '--sede'; did you mean '--seed'?"},
                   Case{"--scene Level01 --autoplya steer", "did you mean '--autoplay'?"},
                   Case{"valdate", "unknown command 'valdate'; did you mean 'validate'?"},
                   Case{"balanse --runs 2", "unknown command 'balanse'; did you mean 'balance'?"},
                   Case{"balance --rnus 3", "unknown option '--rnus'; did you mean '--runs'?"},
                   Case{"balance merge --otu x.jsonl a.jsonl", "unknown option '--otu'; did you mean '--out'?"},
                   Case{"validate --contnt x", "unknown option '--contnt'; did you mean '--content'?"},
                   Case{"preview --scene Level01 --outt x.png", "did you mean '--out'?"}}) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.hint), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: timberyard"), std::string::npos) << c.args;
    }
    // Nothing near: no guess.
    RunResult far = RunGame("--xyzzy-plugh");
    EXPECT_EQ(far.exitCode, 2);
    // The newline right after the closing quote is the check: a "; did you mean" hint would stand
    // between the two.
    EXPECT_NE(far.output.find("unknown option '--xyzzy-plugh'\n"), std::string::npos) << far.output;
}

TEST(ReleaseCommandLine, EveryCommandsHelpListsItsOptionsAndDefaults) {
    struct Case {
        const char* args;
        std::vector<const char*> shows;
    };
    // Balance's rows hold type, range and default in one piece, so "--runs INT:INT in [1 -
    // 1000000]=10" fails if the default 10 or either bound changes.
    for (const Case& c : {Case{"validate --help", {"--content", "paths"}},
                          Case{"preview --help", {"--scene", "--out", "--content"}},
                          Case{"balance --help", {"--runs INT:INT in [1 - 1000000]=10", "--policy TEXT=sweep", "--seed UINT=1",
                                                  "--max-seconds FLOAT:POSITIVE=300", "--jobs", "--binary", "merge"}},
                          Case{"balance merge --help", {"--out", "--report", "files"}},
                          Case{"--help", {"--reset-progress", "--data-dir", "validate", "balance", "preview"}}}) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args;
        for (const char* s : c.shows) EXPECT_NE(r.output.find(s), std::string::npos) << c.args << " lacks " << s << "\n" << r.output;
    }
}

TEST(ReleaseCommandLine, WithoutAHomeTheGameRefusesInOneLineAndWritesNothingHere) {
    const fs::path cwd = FreshDir("nohome");
    // A shell prefix for the game's command: it enters the empty folder and drops both variables
    // for that run alone.
    const std::string env = "cd '" + cwd.string() + "' && env -u HOME -u XDG_DATA_HOME ";
    for (const char* args : {"--headless --scene Level01 --max-seconds 1", "--reset-progress"}) {
        RunResult r = RunGame(args, {}, env);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
        // Compared whole rather than searched, so one extra line of output fails too.
        EXPECT_EQ(r.output, "timberyard: no folder for the save file: HOME and XDG_DATA_HOME are both unset (set one, or "
                            "give --data-dir DIR)\n")
            << args;
        EXPECT_TRUE(fs::is_empty(cwd)) << "a data folder was made in the current folder by " << args;
    }
    // A relative XDG_DATA_HOME is no home either (the XDG rules ignore it).
    RunResult rel = RunGame("--headless --scene Level01 --max-seconds 1", {}, "cd '" + cwd.string() + "' && env -u HOME XDG_DATA_HOME=rel ");
    EXPECT_EQ(rel.exitCode, 2) << rel.output;
    // A relative path taken at its word would show up here as a folder named rel.
    EXPECT_TRUE(fs::is_empty(cwd));
    // --data-dir is enough.
    RunResult ok = RunGame("--headless --scene Level01 --max-seconds 1 --data-dir '" + (cwd / "data").string() + "'", {}, env);
    // This run's data folder lies inside cwd, so it has to come after the last check that cwd is
    // empty.
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    fs::remove_all(cwd);
}

TEST(ReleaseCommandLine, ResetProgressStartsAgainAtLevelOneAndKeepsThePreferences) {
    const fs::path data = FreshDir("reset");
    const std::string dd = " --data-dir '" + data.string() + "'";
    // Starts from level number 5, so that Level01 in the last run speaks for the reset.
    ASSERT_EQ(RunGame("--headless --scene Level01 --level-number 5 --max-seconds 1" + dd).exitCode, 0);
    ASSERT_TRUE(fs::exists(data / "player.xr"));
    // Written by hand so that the backup's removal is tested whether or not the game made one; the
    // temporary stream closes the file before the reset runs.
    std::ofstream(data / "player.xr.bak") << "old";
    // Remembered rather than required: the reset must neither remove the file nor create it.
    const bool prefs = fs::exists(data / "prefs.json");
    RunResult r = RunGame("--reset-progress" + dd);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("progress reset"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(data / "player.xr"));
    EXPECT_FALSE(fs::exists(data / "player.xr.bak"));
    EXPECT_EQ(fs::exists(data / "prefs.json"), prefs);
    // With nothing left to delete, a second reset still succeeds but says so.
    RunResult again = RunGame("--reset-progress" + dd);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.output.find("no saved progress in " + data.string()), std::string::npos) << again.output;
    // The next game starts from the first level.
    RunResult play = RunGame("--headless --max-seconds 3" + dd, data / "trace.jsonl");
    // Any scene_loaded event naming Level01 is enough, so other scenes may load around it.
    bool levelOne = false;
    for (const auto& e : EventsNamed(play, "scene_loaded")) levelOne |= e.value("name", "") == "Level01";
    EXPECT_TRUE(levelOne) << play.output;
    fs::remove_all(data);
}

TEST(ReleaseCommandLine, VersionNamesTheReleaseAndTheCommit) {
    RunResult r = RunGame("--version");
    EXPECT_EQ(r.exitCode, 0);
    // "timberyard 1.2.3 (commit 0123456789ab-modified)" passes; "unknown-modified" does not, as
    // the suffix belongs to the twelve-digit hash.
    EXPECT_TRUE(std::regex_search(r.output, std::regex(R"(^timberyard \d+\.\d+\.\d+ \(commit ([0-9a-f]{12}(-modified)?|unknown)\)\n$)")))
        << r.output;
}
