// The balancing instrument: `timberyard balance` plays levels many times headless, each run a
// process of its own in a fresh data folder, and says how they went: one JSON line per run, a
// table per level and policy, and on request a report page with charts.
//
//   run set      which runs a command asks for, and the slice a shard takes
//   run record   what one run's trace says about it (one line of --out)
//   summary      the numbers per level and policy behind the table and the report
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"

// ---- run set ----

struct BalanceRun {
    size_t index = 0;         // position in the whole run set (before sharding)
    std::string scene;
    int levelNumber = 0;      // 0: the save's own (a new record starts at 1)
    std::string policy;
    unsigned long long seed = 0;
    std::string of;           // the set of players it is one of ("holds"), or empty
};

// The players `holds` stands for: hold:-1, hold:-0.8, ..., hold:1.
const std::vector<std::string>& HoldPositions();

// Scenes of the level catalogue in catalogue order (the splash scene's LevelManager), or an
// empty list with the reason in ERROR.
std::vector<std::string> CatalogueScenes(const std::string& contentDir, std::string& error);

// Every run the options ask for, scene by scene, policy by policy, seed by seed, then only the
// shard's slice (every N-th run from the I-th on). Catalogue levels are played at their own level
// number (their position + 1) unless --level-number says otherwise.
std::vector<BalanceRun> PlanRuns(const BalanceOptions& options, const std::vector<std::string>& catalogue);

// ---- run record ----

// How the child process ended, as the runner saw it.
struct ChildEnd {
    bool exited = false;       // exited by itself (else killed by a signal)
    int exitCode = 0;
    int signal = 0;
    bool killedAtLimit = false;  // the runner's wall-clock guard killed it
    double wallSeconds = 0;
    std::string lastOutput;    // the last line it printed (the reason of a refusal or a crash)
    std::string playerLine;    // what the built-in player said of its play ("Timberyard: player ...")
};

// The line of --out for RUN, from its trace events and how its process ended.
nlohmann::json RunRecord(const BalanceRun& run, const ChildEnd& end, const std::vector<nlohmann::json>& trace,
                         double limitSeconds);

// ---- summary ----

struct Interval {
    double low = 0, high = 0;
};
// The 95 % Wilson score interval of WINS successes in N trials ({0, 1} for no trials).
Interval WilsonInterval(int wins, int n);
// The P-th percentile (0..100) of VALUES by linear interpolation between order statistics.
double Percentile(std::vector<double> values, double p);

// The numbers per level and policy (groups in the order they first appear in RECORDS). The runs
// of a set (`holds`) make one group of the set's name: its best player's numbers (the highest win
// rate, then the highest median score), that player's name in "best" and every member's win rate
// and median score in "members".
nlohmann::json Summarise(const std::vector<nlohmann::json>& records);
// The table printed at the end of a batch.
std::string SummaryTable(const nlohmann::json& summary);

// Writes DIR/summary.json and DIR/index.html (the plotting library inlined, found beside the
// content). Returns an error line, empty when fine.
std::string WriteReport(const std::string& dir, const nlohmann::json& summary, const std::string& contentDir);

// The commands.
int RunBalance(const BalanceOptions& options);
int RunBalanceMerge(const BalanceOptions& options);
