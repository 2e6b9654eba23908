// `timberyard balance`: what one run's line says, how crashes and hangs are recorded without
// stopping the batch, shards merged through GNU parallel equal one whole run, the numbers of the
// summary, and the report page in a real browser.
//
//   run lines     determinism by seed, a level at its own number, the fields a line carries
//   faults        a hang killed at the limit, a crash, a refused policy, the game-time limit
//   shards        N shards (through GNU parallel) merged equal the whole run
//   summary       win rates with their Wilson intervals, percentiles, the table
//   report        index.html loads in chromium with no errors and draws its charts
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "tests/e2e/RunSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Q(const fs::path& p) {
    std::string quoted = p.string();
    quoted.insert(quoted.begin(), '\'');
    quoted.push_back('\'');
    return quoted;
}

std::vector<json> ReadLines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// A run's line without its wall time, the one field that differs between two plays of a seed.
std::multiset<std::string> Played(const std::vector<json>& lines) {
    std::multiset<std::string> out;
    for (json l : lines) {
        l.erase("wallSeconds");
        out.insert(l.dump());
    }
    return out;
}

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::map<long, json> BySeed(const std::vector<json>& lines) {
    std::map<long, json> out;
    for (const json& l : lines) out[l["seed"].get<long>()] = l;
    return out;
}

}  // namespace

// ---- run lines ----

TEST(Balance, ARunLineRepeatsBySeedAndShowsTheLevelAtItsOwnNumber) {
    auto dir = FreshDir("balance-seed");
    // The good player: on Level10 a player who does not steer well loses every log to its pits.
    const std::string args = "balance --scene Level10 --runs 2 --seed 5 --policy steer --jobs 2 --out ";
    RunResult a = RunGame(args + Q(dir / "a.jsonl"));
    RunResult b = RunGame(args + Q(dir / "b.jsonl"));
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    const auto lines = ReadLines(dir / "a.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Played(lines), Played(ReadLines(dir / "b.jsonl")));

    for (const json& l : lines) {
        SCOPED_TRACE(l.dump());
        EXPECT_EQ(l["scene"], "Level10");
        EXPECT_EQ(l["levelNumber"], 10) << "a catalogue level is played at its own number";
        // Level numbers 9 and 10 draw the track layout from 11 to 13.
        const int phase1 = l["layout"]["phase1"];
        EXPECT_TRUE(phase1 >= 11 && phase1 <= 13);
        EXPECT_LT(l["layout"]["phase2"].get<int>(), phase1);
        const std::string result = l["result"];
        EXPECT_TRUE(result == "win" || result == "lose");
        EXPECT_GT(l["logsShot"].get<int>(), 0);
        EXPECT_GT(l["logsInStack"].get<int>(), 0);
        EXPECT_GT(l["logsPlaced"].get<int>(), 0);
        EXPECT_GT(l["phaseSeconds"]["first"].get<double>(), 0);
        EXPECT_FALSE(l["gates"].empty());
        for (const json& g : l["gates"]) EXPECT_TRUE(g.contains("multiplyValue") && g.contains("cuts"));
        if (result == "win") {
            EXPECT_GT(l["score"].get<double>(), 0);
            EXPECT_GT(l["logsInTower"].get<int>(), 0);
        }
        for (const char* kind : {"fire", "pit", "deadzone"}) EXPECT_GE(l["lost"][kind].get<int>(), 0);
    }
    EXPECT_NE(a.output.find("Level10"), std::string::npos) << "the table names the level";
    EXPECT_NE(a.output.find("2/2 runs"), std::string::npos) << "the progress bar counts the runs";
}

// ---- runs forked from a loaded level ----

// The batch loads each level once and forks its runs from there; a run started as a program of
// its own (--binary) reads and builds everything itself. Both play alike, line for line and
// byte for byte in every run's trace, output and save: the levels with particles (seeded from the
// run's seed), a phase two, and players that steer, hold lanes or do nothing.
TEST(Balance, ARunForkedFromItsLoadedLevelPlaysAsOneStartedOnItsOwn) {
    auto dir = FreshDir("balance-forked");
    const std::string set = "balance --scene Level01,Level08,Level13 --runs 2 --seed 3 --policy none,tap,steer,lanes --jobs 4";
    RunResult forked = RunGame(set + " --data-dir " + Q(dir / "forked") + " --out " + Q(dir / "forked.jsonl"), {},
                               "TIMBERYARD_KEEP_RUNS=1 ");
    RunResult own = RunGame(set + " --binary '" + TIMBERYARD_BINARY + "' --data-dir " + Q(dir / "own") + " --out " +
                                Q(dir / "own.jsonl"),
                            {}, "TIMBERYARD_KEEP_RUNS=1 ");
    ASSERT_EQ(forked.exitCode, 0) << forked.output;
    ASSERT_EQ(own.exitCode, 0) << own.output;
    EXPECT_EQ(forked.output.find("each run loads it itself"), std::string::npos) << forked.output;
    const auto lines = ReadLines(dir / "forked.jsonl");
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(Played(lines), Played(ReadLines(dir / "own.jsonl")));

    // The data folder's path is the one thing that differs, and only where a path is written.
    auto read = [](const fs::path& file, const fs::path& folder) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at; (at = text.find(folder.string())) != std::string::npos;) text.replace(at, folder.string().size(), "DIR");
        // The wall time of the closing line is the machine's.
        return std::regex_replace(text, std::regex(R"(\([0-9.]+ s real, [0-9]+x real time\))"), "");
    };
    int compared = 0;
    for (const json& l : lines) {
        const std::string run = "run-" + std::to_string(l["run"].get<int>());
        for (const char* file : {"trace.jsonl", "output.txt", "data/player.xr", "data/analytics.jsonl"}) {
            const std::string a = read(dir / "forked" / run / file, dir / "forked"), b = read(dir / "own" / run / file, dir / "own");
            EXPECT_FALSE(a.empty()) << run << "/" << file;
            EXPECT_EQ(a, b) << run << "/" << file;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 96);
}

// ---- faults ----

// Seed 2 crashes, seed 3 hangs (the fixture stands in for the game); seed 1 and 4 play the real
// game, 4 game seconds each, which ends them by the game-time limit. A refused policy is a crash
// with the game's own message. None of it stops the others.
TEST(Balance, AHangIsStalledACrashIsCrashedAndNeitherStopsTheBatch) {
    auto dir = FreshDir("balance-faults");
    setenv("TIMBERYARD_GAME", TIMBERYARD_BINARY, 1);
    const std::string fixture = std::string(TIMBERYARD_FIXTURES_DIR) + "/balance/faulty_game.sh";
    RunResult r = RunGame("balance --scene Level01 --runs 4 --seed 1 --policy tap,bogus --max-seconds 4 --jobs 8 "
                          "--binary '" + fixture + "' --out " + Q(dir / "runs.jsonl"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto lines = ReadLines(dir / "runs.jsonl");
    ASSERT_EQ(lines.size(), 8u) << r.output;
    std::map<std::string, std::vector<json>> byPolicy;
    for (const json& l : lines) byPolicy[l["policy"]].push_back(l);

    auto tap = BySeed(byPolicy["tap"]);
    EXPECT_EQ(tap[1]["result"], "stalled");
    EXPECT_EQ(tap[4]["result"], "stalled");
    EXPECT_NE(tap[1]["message"].get<std::string>().find("time limit"), std::string::npos) << tap[1].dump();
    EXPECT_EQ(tap[2]["result"], "crashed");
    EXPECT_NE(tap[2]["message"].get<std::string>().find("signal 11"), std::string::npos) << tap[2].dump();
    EXPECT_EQ(tap[3]["result"], "stalled");
    EXPECT_NE(tap[3]["message"].get<std::string>().find("killed"), std::string::npos) << tap[3].dump();
    EXPECT_GE(tap[3]["wallSeconds"].get<double>(), 4.0);
    EXPECT_LT(tap[3]["wallSeconds"].get<double>(), 60.0) << "killed at the limit, not left to finish";

    auto bogus = BySeed(byPolicy["bogus"]);
    for (long seed : {1, 4}) {
        EXPECT_EQ(bogus[seed]["result"], "crashed");
        EXPECT_NE(bogus[seed]["message"].get<std::string>().find("--autoplay"), std::string::npos) << bogus[seed].dump();
    }
}

TEST(Balance, WrongOptionsExitTwoWithTheReason) {
    struct Case {
        const char* args;
        const char* mentions;
    };
    for (Case c : {Case{"balance --runs 2", "--all"}, Case{"balance --all --shard 3/2", "--shard"},
                   Case{"balance --all --shard 0/2", "--shard"}, Case{"balance --scene Level01 --runs 0", "--runs"},
                   Case{"balance --all --shard 4294967296/4294967296", "--shard"},
                   Case{"balance --all --shard 99999999999999999999/99999999999999999999", "--shard"},
                   Case{"balance --all --shard 1/4294967297", "--shard"}, Case{"balance --all --shard 01/2", "--shard"},
                   Case{"balance merge /nonexistent/runs.jsonl", "/nonexistent/runs.jsonl"}}) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    }
}

// What the batch writes is checked before its first run: a report "folder" that is a file, or
// one under a file, is refused at once, with nothing played.
TEST(Balance, OutputsThatCannotBeWrittenAreRefusedBeforeTheFirstRun) {
    auto dir = FreshDir("balance-outputs");
    std::ofstream(dir / "file") << "x";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string& opt : {"--report " + Q(dir / "file"), "--report " + Q(dir / "file" / "sub"),
                                   "--out " + Q(dir / "fifo"), std::string("--out /dev/null/runs.jsonl"), "--out " + Q(dir)}) {
        RunResult r = RunGame("balance --scene Level01 --runs 2 --policy tap " + opt, {}, "timeout 60 env ");
        EXPECT_EQ(r.exitCode, 2) << opt << "\n" << r.output;
        EXPECT_NE(r.output.find(opt.substr(0, opt.find(' '))), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("runs/s"), std::string::npos) << "no run was played: " << r.output;
    }
}

// The catalogue behind --all is read from regular files only: a FIFO as the splash scene is
// refused at once, not waited on, and a level record of the wrong kind is an error.
TEST(Balance, AllRefusesACatalogueThatIsNoRegularFile) {
    auto dir = FreshDir("balance-catalogue");
    const fs::path content = dir / "content";
    fs::copy(TIMBERYARD_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    fs::rename(content / "scenes" / "Splash.json", dir / "Splash.json");
    ASSERT_EQ(::mkfifo((content / "scenes" / "Splash.json").c_str(), 0600), 0);
    RunResult fifo = RunGame("balance --all --runs 1 --content " + Q(content), {}, "timeout 30 env ");
    EXPECT_EQ(fifo.exitCode, 2) << fifo.output;
    EXPECT_NE(fifo.output.find("not a regular file"), std::string::npos) << fifo.output;
    fs::remove(content / "scenes" / "Splash.json");
    fs::rename(dir / "Splash.json", content / "scenes" / "Splash.json");
    std::ofstream(content / "levels" / "Level01.json") << "[1, 2]\n";
    RunResult list = RunGame("balance --all --runs 1 --content " + Q(content), {}, "timeout 30 env ");
    EXPECT_EQ(list.exitCode, 2) << list.output;
    EXPECT_NE(list.output.find("Level01.json: /sceneName"), std::string::npos) << list.output;
}

// ---- merge input ----

// Every line of a run file that is not a run as --out writes it is an error naming the file and
// the line, exit 2, and nothing is written: whole lines of the wrong kind, and every field the
// summary reads given the wrong kind or left out.
TEST(Balance, MergeRefusesEveryLineThatIsNotARunWithItsPlace) {
    auto dir = FreshDir("balance-merge-hostile");
    const json good = {{"run", 0}, {"scene", "Level01"}, {"levelNumber", 1}, {"policy", "tap"}, {"seed", 1},
                       {"result", "win"}, {"score", 12.5}, {"seconds", 30.0},
                       {"phaseSeconds", {{"first", 10.0}, {"second", 10.0}, {"third", 10.0}}},
                       {"lost", {{"fire", 0}, {"pit", 1}, {"deadzone", 0}}}};
    std::vector<std::string> hostile = {"5", "\"text\"", "null", "[1,2]", "{}", "true", "{\"run\": 0", "{} {}"};
    const json kinds[] = {"text", nullptr, json::array({1}), json::object(), -3, 1.5, true};
    for (const char* field : {"run", "scene", "levelNumber", "policy", "seed", "result", "score", "seconds", "lost",
                              "phaseSeconds"}) {
        json missing = good;
        missing.erase(field);
        if (std::string(field) != "run" && std::string(field) != "phaseSeconds") hostile.push_back(missing.dump());
        for (const json& k : kinds) {
            const std::string f = field;
            const bool fits = (k.is_null() && (f == "levelNumber" || f == "seconds")) ||
                              (k.is_number() && (f == "score" || f == "seconds")) ||
                              (k.is_object() && (f == "lost" || f == "phaseSeconds")) ||
                              (k.is_string() && (f == "scene" || f == "policy"));
            if (fits) continue;
            json bad = good;
            bad[field] = k;
            hostile.push_back(bad.dump());
        }
    }
    for (const char* nested : {R"({"fire": "many"})", R"({"fire": null})", "[0,1]"}) {
        json bad = good;
        bad["lost"] = json::parse(nested);
        hostile.push_back(bad.dump());
    }
    for (const char* optional : {"of", "laneChanges"}) {
        json bad = good;
        bad[optional] = json::array({1});
        hostile.push_back(bad.dump());
    }
    json badPhase = good;
    badPhase["phaseSeconds"]["second"] = "long";
    hostile.push_back(badPhase.dump());

    int held = 0;
    for (const std::string& line : hostile) {
        std::ofstream(dir / "runs.jsonl") << good.dump() << "\n" << line << "\n";
        fs::remove(dir / "out.jsonl");
        RunResult r = RunGame("balance merge " + Q(dir / "runs.jsonl") + " --out " + Q(dir / "out.jsonl"));
        const bool ok = r.exitCode == 2 && r.output.find((dir / "runs.jsonl").string() + ":2: ") != std::string::npos &&
                        !fs::exists(dir / "out.jsonl");
        EXPECT_TRUE(ok) << line << "\n" << r.output;
        held += ok;
    }
    EXPECT_EQ(held, static_cast<int>(hostile.size()));
    std::printf("merge: %d of %zu hostile lines refused with their place\n", held, hostile.size());

    // A FIFO is no run file: refused at once rather than waited on.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    RunResult fifo = RunGame("balance merge " + Q(dir / "fifo"), {}, "timeout 20 env ");
    EXPECT_EQ(fifo.exitCode, 2) << fifo.output;
    EXPECT_NE(fifo.output.find("not a regular file"), std::string::npos) << fifo.output;

    // The good line alone merges.
    std::ofstream(dir / "runs.jsonl") << good.dump() << "\n";
    RunResult fine = RunGame("balance merge " + Q(dir / "runs.jsonl") + " --out " + Q(dir / "out.jsonl"));
    EXPECT_EQ(fine.exitCode, 0) << fine.output;
    EXPECT_EQ(ReadLines(dir / "out.jsonl").size(), 1u);
}

// ---- the runs die with the batch ----

namespace {

std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            out.push_back(std::stoi(name));
    }
    return out;
}

// Alive and not a zombie (a container's first process may not reap the orphans it inherits).
bool Running(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

std::vector<std::string> ScratchFolders(const fs::path& tmp) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tmp))
        if (e.path().filename().string().rfind("timberyard-balance-", 0) == 0) out.push_back(e.path().string());
    return out;
}

// The game started with exactly `args` and `envs`, its errors into `err`; -1 if it could not start.
pid_t SpawnGame(std::vector<std::string> args, std::vector<std::string> envs, const fs::path& err) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, TIMBERYARD_BINARY, &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

}  // namespace

// Runs that hang (here for two minutes, with a limit of ten) are stopped with the batch whatever
// signal ends it; a batch killed outright leaves a scratch folder the next batch clears.
TEST(Balance, KillingTheBatchStopsItsRunsWhateverTheSignal) {
    auto dir = FreshDir("balance-kill");
    const std::string fixture = std::string(TIMBERYARD_FIXTURES_DIR) + "/balance/faulty_game.sh";
    for (int sig : {SIGHUP, SIGQUIT, SIGKILL}) {
        const fs::path tmp = dir / ("tmp-" + std::to_string(sig));
        fs::create_directories(tmp);
        const std::string env = "TMPDIR=" + tmp.string(), game = std::string("TIMBERYARD_GAME=") + TIMBERYARD_BINARY;
        std::vector<std::string> args = {TIMBERYARD_BINARY, "balance",  "--scene",  "Level01", "--runs", "1", "--seed", "3",
                                         "--policy", "tap,sweep,none,random", "--jobs", "4", "--max-seconds", "600",
                                         "--binary", fixture};
        std::vector<std::string> envs = {env, game, "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
        const pid_t batch = SpawnGame(args, envs, dir / "err.txt");
        ASSERT_GT(batch, 0);
        std::vector<pid_t> runs;
        for (int i = 0; i < 200 && runs.size() < 4; ++i) {
            ::usleep(50000);
            runs = ChildrenOf(batch);
        }
        ASSERT_EQ(runs.size(), 4u) << "signal " << sig;
        ::usleep(200000);  // the runs are past their start-up and sleeping
        ::kill(batch, sig);
        ::waitpid(batch, nullptr, 0);
        int alive = 0;
        for (int i = 0; i < 100; ++i) {
            alive = static_cast<int>(std::count_if(runs.begin(), runs.end(), Running));
            if (!alive) break;
            ::usleep(50000);
        }
        EXPECT_EQ(alive, 0) << "signal " << sig << ": runs still going after the batch ended";
        for (pid_t p : runs)
            if (Running(p)) ::kill(p, SIGKILL);
        if (sig != SIGKILL) {
            EXPECT_TRUE(ScratchFolders(tmp).empty()) << "signal " << sig;
        } else {
            EXPECT_EQ(ScratchFolders(tmp).size(), 1u) << "nobody is left to clear it";
            RunResult next = RunGame("balance --scene Level01 --runs 1 --policy none --max-seconds 1", {}, env + " ");
            EXPECT_EQ(next.exitCode, 0) << next.output;
            EXPECT_TRUE(ScratchFolders(tmp).empty()) << "the next batch clears what a killed one left";
        }
    }
}

// Runs forked from a loaded level are the children of its worker, not of the batch: killed
// outright, the batch takes the worker with it and the worker its runs.
TEST(Balance, KillingTheBatchStopsTheRunsItsWorkersForked) {
    auto dir = FreshDir("balance-kill-forked");
    for (int sig : {SIGTERM, SIGKILL}) {
        // `none` shoots one log and waits: with this limit its runs play for minutes.
        std::vector<std::string> args = {TIMBERYARD_BINARY, "balance",  "--scene", "Level01", "--runs",        "4",
                                         "--policy",        "none",     "--jobs",  "4",       "--max-seconds", "100000",
                                         "--data-dir",      (dir / ("scratch-" + std::to_string(sig))).string()};
        std::vector<std::string> envs = {"SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin", "TMPDIR=" + dir.string()};
        const pid_t batch = SpawnGame(args, envs, dir / "err.txt");
        ASSERT_GT(batch, 0);
        std::vector<pid_t> workers, runs;
        for (int i = 0; i < 400 && runs.size() < 4; ++i) {
            ::usleep(50000);
            workers = ChildrenOf(batch);
            runs.clear();
            for (pid_t w : workers)
                for (pid_t r : ChildrenOf(w)) runs.push_back(r);
        }
        ASSERT_EQ(workers.size(), 1u) << "one worker for the one level, signal " << sig;
        ASSERT_EQ(runs.size(), 4u) << "signal " << sig;
        ::kill(batch, sig);
        ::waitpid(batch, nullptr, 0);
        std::vector<pid_t> all = runs;
        all.insert(all.end(), workers.begin(), workers.end());
        int alive = 0;
        for (int i = 0; i < 100; ++i) {
            alive = static_cast<int>(std::count_if(all.begin(), all.end(), Running));
            if (!alive) break;
            ::usleep(50000);
        }
        EXPECT_EQ(alive, 0) << "signal " << sig << ": the worker or its runs outlived the batch";
        for (pid_t p : all)
            if (Running(p)) ::kill(p, SIGKILL);
    }
}

// ---- shards ----

TEST(Balance, ShardsRunThroughGnuParallelAndMergedEqualTheWholeRun) {
    auto dir = FreshDir("balance-shards");
    const std::string set = "balance --scene Level01,Level03 --runs 3 --seed 7 --policy tap,sweep --jobs 2";
    RunResult whole = RunGame(set + " --out " + Q(dir / "whole.jsonl"));
    ASSERT_EQ(whole.exitCode, 0) << whole.output;

    constexpr int kShards = 3;
    auto shard = [&](const std::string& which) {
        return "SDL_AUDIODRIVER=dummy '" + std::string(TIMBERYARD_BINARY) + "' " + set + " --shard " + which + "/" +
               std::to_string(kShards) + " --out " + Q(dir / ("shard-" + which + ".jsonl"));
    };
    std::string command;
    if (Have("parallel")) {
        command = "parallel --will-cite --halt now,fail=1 -j " + std::to_string(kShards) + " \"" + shard("{}") +
                  "\" ::: 1 2 3 >/dev/null 2>&1";
    } else {
        ADD_FAILURE() << "GNU parallel is not installed (scripts/setup.sh --tests installs it); running the shards in turn";
        for (int i = 1; i <= kShards; ++i) command += shard(std::to_string(i)) + " >/dev/null 2>&1 && ";
        command += "true";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::vector<json> shards;
    size_t total = 0;
    for (int i = 1; i <= kShards; ++i) {
        auto lines = ReadLines(dir / ("shard-" + std::to_string(i) + ".jsonl"));
        EXPECT_EQ(lines.size(), 4u) << "12 runs in 3 slices";
        total += lines.size();
    }
    RunResult merged = RunGame("balance merge " + Q(dir / "shard-1.jsonl") + " " + Q(dir / "shard-2.jsonl") + " " +
                               Q(dir / "shard-3.jsonl") + " --out " + Q(dir / "merged.jsonl"));
    ASSERT_EQ(merged.exitCode, 0) << merged.output;
    EXPECT_EQ(total, 12u);
    EXPECT_EQ(Played(ReadLines(dir / "merged.jsonl")), Played(ReadLines(dir / "whole.jsonl")));
    // The table is built from the same runs, so it reads the same.
    auto table = [](const std::string& out) { return out.substr(out.find("level ")); };
    EXPECT_EQ(table(merged.output), table(whole.output));
}

// ---- summary ----

namespace {

json Line(const char* scene, const char* policy, const char* result, double score, double seconds) {
    return {{"scene", scene},
            {"levelNumber", 1},
            {"policy", policy},
            {"seed", 1},
            {"result", result},
            {"score", score},
            {"seconds", seconds},
            {"phaseSeconds", {{"first", seconds / 2}, {"second", seconds / 2}, {"third", nullptr}}},
            {"lost", {{"fire", 1}, {"pit", 2}, {"deadzone", 0}}},
            {"wallSeconds", 0.1}};
}

// A small set of run lines with known numbers, merged into a report.
fs::path WriteKnownRuns(const fs::path& dir) {
    std::ofstream out(dir / "runs.jsonl");
    for (json l : {Line("Level01", "tap", "win", 10, 20), Line("Level01", "tap", "win", 20, 30),
                   Line("Level01", "tap", "win", 30, 40), Line("Level01", "tap", "lose", 0, 10),
                   Line("Level01", "tap", "crashed", 0, 0), Line("Level01", "sweep", "stalled", 0, 300)})
        out << l.dump() << "\n";
    return dir / "runs.jsonl";
}

}  // namespace

TEST(Balance, TheSummaryGivesWilsonIntervalsAndPercentilesAndLeavesCrashesOutOfTheRate) {
    auto dir = FreshDir("balance-summary");
    RunResult r = RunGame("balance merge " + Q(WriteKnownRuns(dir)) + " --report " + Q(dir / "report"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dir / "report" / "summary.json");
    const json summary = json::parse(in);
    ASSERT_EQ(summary["groups"].size(), 2u);
    const json& tap = summary["groups"][0];
    EXPECT_EQ(tap["policy"], "tap");
    EXPECT_EQ(tap["runs"], 5);
    EXPECT_EQ(tap["results"]["crashed"], 1);
    // 3 wins in 4 played runs: 75 %, Wilson 95 % interval 30.1 % to 95.4 %.
    EXPECT_DOUBLE_EQ(tap["winRate"].get<double>(), 0.75);
    EXPECT_NEAR(tap["winRateLow"].get<double>(), 0.3006, 1e-4);
    EXPECT_NEAR(tap["winRateHigh"].get<double>(), 0.9544, 1e-4);
    // Scores 0, 10, 20, 30: median 15, 10th percentile 3, 90th 27.
    EXPECT_DOUBLE_EQ(tap["score"]["median"].get<double>(), 15);
    EXPECT_DOUBLE_EQ(tap["score"]["p10"].get<double>(), 3);
    EXPECT_DOUBLE_EQ(tap["score"]["p90"].get<double>(), 27);
    EXPECT_DOUBLE_EQ(tap["lostPerRun"]["pit"].get<double>(), 2);
    const json& sweep = summary["groups"][1];
    EXPECT_EQ(sweep["results"]["stalled"], 1);
    EXPECT_DOUBLE_EQ(sweep["winRate"].get<double>(), 0);
    EXPECT_NEAR(sweep["winRateHigh"].get<double>(), 0.7935, 1e-4) << "0 of 1: the interval still reaches 79 %";
    EXPECT_NE(r.output.find(" 75% [ 30- 95%]"), std::string::npos) << r.output;

    // The page carries everything it needs: it opens from disk with no network.
    std::ifstream pageFile(dir / "report" / "index.html");
    const std::string page((std::istreambuf_iterator<char>(pageFile)), std::istreambuf_iterator<char>());
    EXPECT_GT(page.size(), 100000u) << "the plotting library is inlined";
    EXPECT_EQ(page.find("<script src"), std::string::npos);
    EXPECT_EQ(page.find("<link "), std::string::npos);
}

// ---- report ----

TEST(Balance, TheReportLoadsInChromiumWithNoErrorsAndDrawsItsCharts) {
    if (!Have("chromium")) GTEST_SKIP() << "chromium is not installed; scripts/setup.sh --tests installs it";
    auto dir = FreshDir("balance-report");
    RunResult r = RunGame("balance merge " + Q(WriteKnownRuns(dir)) + " --report " + Q(dir / "report"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string command = "timeout 120 chromium --headless --disable-gpu --no-first-run "
                                "--disable-background-networking --disable-component-update --disable-sync "
                                "--user-data-dir=" + Q(dir / "profile") + (geteuid() == 0 ? " --no-sandbox" : "") +
                                " --virtual-time-budget=10000 --dump-dom " + Q("file://" + (dir / "report" / "index.html").string()) +
                                " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string dom;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) dom.append(buf, n);
    pclose(p);
    ASSERT_NE(dom.find("Timberyard balance report"), std::string::npos) << dom.substr(0, 2000);
    EXPECT_NE(dom.find("<pre id=\"errors\"></pre>"), std::string::npos) << "errors while drawing";
    EXPECT_NE(dom.find("data-charts=\"4\""), std::string::npos) << "four charts drawn";
    EXPECT_NE(dom.find("Level01"), std::string::npos);
}

// `holds` is eleven players, hold:-1 to hold:1, and one line: the best of them by win rate, then by
// median score, named. A hold asked for by itself stays a line of its own.
TEST(Balance, HoldsIsOneLineTheBestPositionNamed) {
    auto dir = FreshDir("balance-holds");
    {
        std::ofstream out(dir / "runs.jsonl");
        auto member = [](const char* policy, const char* result, double score, int lanes) {
            json l = Line("Level01", policy, result, score, 30);
            l["of"] = "holds";
            l["laneChanges"] = lanes;
            return l;
        };
        for (json l : {member("hold:-1", "lose", 0, 1), member("hold:0", "win", 10, 0), member("hold:0.6", "win", 20, 1),
                       member("hold:1", "win", 30, 1), member("hold:1", "win", 40, 1), member("hold:0.6", "win", 20, 1),
                       member("hold:0", "lose", 0, 0), member("hold:-1", "lose", 0, 1), Line("Level01", "hold:0", "lose", 0, 9)})
            out << l.dump() << "\n";
    }
    RunResult r = RunGame("balance merge " + Q(dir / "runs.jsonl") + " --report " + Q(dir / "report"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dir / "report" / "summary.json");
    const json summary = json::parse(in);
    ASSERT_EQ(summary["groups"].size(), 2u) << summary.dump(1);
    const json& holds = summary["groups"][0];
    EXPECT_EQ(holds["policy"], "holds");
    EXPECT_EQ(holds["best"], "hold:1") << "hold:0.6 wins as often, hold:1 scores more";
    EXPECT_EQ(holds["members"].size(), 4u);
    EXPECT_DOUBLE_EQ(holds["score"]["median"].get<double>(), 35);
    EXPECT_DOUBLE_EQ(holds["laneChanges"]["median"].get<double>(), 1);
    EXPECT_EQ(summary["groups"][1]["policy"], "hold:0");
    EXPECT_FALSE(summary["groups"][1].contains("best"));
    EXPECT_NE(r.output.find("holds (1)"), std::string::npos) << r.output;
}

// Played for real: a balance of `holds` runs the eleven positions, each run saying where truck 1
// stood at its last shot, and the table names the position that did best (the fixture's only
// gate is off to the right on seed 1: a hold on the left loses).
TEST(Balance, HoldsPlaysElevenPositionsAndNamesTheBest) {
    auto dir = FreshDir("balance-holds-play");
    RunResult r = RunGame("balance --content " + Q(std::string(TIMBERYARD_FIXTURES_DIR) + "/steer") +
                          " --scene OffCentre --runs 1 --seed 1 --policy holds --jobs 4 --out " + Q(dir / "runs.jsonl"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dir / "runs.jsonl");
    std::map<std::string, json> byPolicy;
    for (std::string line; std::getline(in, line);) {
        json l = json::parse(line);
        byPolicy[l["policy"]] = l;
        EXPECT_EQ(l["of"], "holds");
    }
    ASSERT_EQ(byPolicy.size(), 11u);
    for (int i = -5; i <= 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "hold:%g", i / 5.0);
        ASSERT_TRUE(byPolicy.count(name)) << name;
        EXPECT_NEAR(byPolicy[name]["reachAtLastShot"].get<double>(), i / 5.0, 0.02) << name;
    }
    EXPECT_EQ(byPolicy["hold:1"]["result"], "win");
    EXPECT_EQ(byPolicy["hold:-1"]["result"], "lose");
    const std::regex best(R"(OffCentre +- holds \((0\.\d|1)\) +1 +100%)");  // a position on the gate's side
    EXPECT_TRUE(std::regex_search(r.output, best)) << r.output;
}
