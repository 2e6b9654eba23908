// timberyard: the game. Without options it opens a window at the splash scene, as a player starts
// it; --headless plays without a display, far faster than real time, for tests and balancing.
// This file reads the command line and hands it to the command asked for (app/Commands.h).
#include <CLI/CLI.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "app/Autoplay.h"
#include "app/Boot.h"
#include "app/Commands.h"
#include "app/Options.h"

namespace {
// A number as a person writes it: no trailing zeros, no exponent for everyday values.
CLI::Validator AtLeastZero() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            try {
                size_t used = 0;
                double v = std::stod(s, &used);
                if (used != s.size() || !std::isfinite(v)) return "expected a number of seconds, got '" + s + "'";
                if (v < 0) return "must be 0 or more, got " + s;
            } catch (const std::exception&) {
                return "expected a number of seconds, got '" + s + "'";
            }
            return "";
        },
        "SECONDS >= 0");
}

// The random generator takes any whole number from 0 to 2^64 - 1.
CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos)
                return "expected a whole number from 0 to 18446744073709551615, got '" + s + "'";
            if (s.size() == 20 && s > "18446744073709551615") return "must be at most 18446744073709551615, got " + s;
            return "";
        },
        "0..18446744073709551615");
}

// "I/N" with 1 <= I <= N, both within an int: the check and the use read the option alike.
bool ParseShard(const std::string& s, int& index, int& count) {
    const size_t slash = s.find('/');
    if (slash == std::string::npos) return false;
    auto whole = [](std::string_view t, int& out) {
        if (t.empty() || t.size() > 10 || t[0] == '0' || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
        const long long v = std::stoll(std::string(t));
        if (v > 2147483647) return false;
        out = static_cast<int>(v);
        return true;
    };
    const std::string_view v(s);
    int i = 0, n = 0;
    if (!whole(v.substr(0, slash), i) || !whole(v.substr(slash + 1), n) || i > n) return false;
    index = i;
    count = n;
    return true;
}

#ifdef __GLIBC__
// The heap as a level's start uses it. Loading a level builds and drops documents of several
// megabytes (scene files, their trees): they are kept in the heap, not mapped from the kernel
// and handed back (then faulted in again) each time, and the heap grows in large steps (about
// 2 ms of every start). Huge pages for the first megabytes were tried: the best start was
// 5 ms quicker, but one start in ten or more took 70-120 ms on a busy machine, and the mean
// was worse.
void PrepareHeap() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    // Dropping a scene frees its many small blocks at once; kept apart in "fast" lists they are
    // all walked again at the next large request. Freed blocks are merged as they come instead.
    mallopt(M_MXFAST, 0);
}
#endif
}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    PrepareHeap();
#endif
    CLI::App app{"Timberyard: shoot logs through gates, build the item, raise the tower."};
    app.set_version_flag("--version", std::string("timberyard ") + TIMBERYARD_VERSION);
    RunOptions run;
    std::string screen;
    unsigned long long seed = 0;
    app.add_option("--data-dir", run.dataDir, "Folder for the save file, preferences, log and analytics log");
    app.add_option("--content", run.contentDir, "Content folder (scenes, templates, catalogue)");
    app.add_option("--scene", run.scene, "Load this level in place of the current one");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the shared random generator")->check(Seed());
    app.add_option("--level-number", run.levelNumber,
                   "Start the save record at this level number (the save file is written at start)")
        ->check(CLI::Range(1, 2147483647));
    app.add_option("--screen", screen, "Window or screen size in pixels, WxH (default 540x960)")
        ->check(CLI::Validator(
            [](std::string& s) { return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? "" : "expected WxH, e.g. 540x960"; },
            "WxH"));
    app.add_flag("--headless", run.headless, "Play without a window, as fast as possible");
    app.add_option("--input", run.inputFile, "Scripted input file (SECONDS down|move|up X Y / key NAME)");
    app.add_option("--autoplay", run.autoplay,
                   "Built-in player: none (one touch), tap, sweep, steer (a good player), random (fuzzing), "
                   "hold:X (holds fraction X of the reach, -1 to 1), lanes (a random lane every 2-3 s)")
        ->check(CLI::Validator(
            [](std::string& s) {
                if (Autoplay::Known(s)) return std::string();
                if (s == "holds") return std::string("holds is eleven players, for balance --policy; here take one, hold:X");
                std::string names;
                for (const std::string& n : Autoplay::Policies()) names += n + ", ";
                return "unknown player '" + s + "' (" + names + "hold:X with X from -1 to 1)";
            },
            "POLICY"));
    app.add_option("--max-seconds", run.maxSeconds, "Stop after this many seconds of the run (frames of 1/60 s headless)")->check(AtLeastZero());
    app.add_option("--until", run.until, "Stop when the level is won, lost, or either")->check(CLI::IsMember({"win", "lose", "end"}));
    app.add_option("--trace", run.traceFile, "Write the trace (JSON lines) to FILE");
    app.add_option("--screenshot", run.screenshotFile, "Window runs: write the last frame to FILE (.png, .jpg or .jpeg) at exit");
    app.add_flag("--dev", run.dev, "Add the development tools (pause, screen captures)");
    app.add_flag("--fullscreen", run.fullscreen, "Open the window full screen (F11 or Alt+Enter toggles)");
    app.add_flag("--verbose", run.verbose, "Echo the debug log on the terminal (it always goes to timberyard.log)");
    app.add_option("--record", run.recordFile, "Write the session to a replay FILE as it is played");
    auto* replayOpt = app.add_option("--replay", run.replayFile, "Play a replay FILE again, frame for frame (headless)");
    app.add_flag("--window", run.replayWindow, "With --replay: play it in a window")->needs(replayOpt);
    app.add_option("--check", run.checkTrace, "With --replay: compare its trace with this stored TRACE file")->needs(replayOpt);

    PreviewOptions preview;
    auto* previewCmd = app.add_subcommand("preview", "Draw every layout variant of a level on one contact sheet");
    previewCmd->add_option("--scene", preview.scene, "The level scene")->required();
    previewCmd->add_option("--out", preview.outFile, "The sheet to write (.png or .jpg)")->required();
    previewCmd->add_option("--content", run.contentDir, "Content folder (scenes, templates, catalogue)");
    ValidateOptions validate;
    auto* validateCmd = app.add_subcommand("validate", "Check scene, template and catalogue files");
    validateCmd->add_option("paths", validate.paths, "Files or folders (default: the whole content folder)");
    validateCmd->add_option("--content", run.contentDir, "Content folder (scenes, templates, catalogue)");

    BalanceOptions balance;
    std::string shard;
    auto* balanceCmd = app.add_subcommand("balance", "Play levels many times headless and report the outcomes");
    balanceCmd->add_option("--scene", balance.scenes, "Level scenes (several, or comma-separated)")->delimiter(',');
    balanceCmd->add_flag("--all", balance.all, "Every level of the catalogue, each at its own level number");
    balanceCmd->add_option("--runs", balance.runs, "Runs per level and policy")->check(CLI::Range(1, 1000000));
    balanceCmd->add_option("--seed", balance.seed, "First seed (run i of a level and policy uses seed + i)");
    balanceCmd->add_option("--policy", balance.policies, "Built-in players, comma-separated (as --autoplay takes them)")
        ->delimiter(',');
    balanceCmd->add_option("--level-number", balance.levelNumber, "Play every level at this level number")
        ->check(CLI::Range(1, 2147483647));
    balanceCmd->add_option("--jobs", balance.jobs, "Runs at the same time (default: one per core)")->check(CLI::Range(1, 4096));
    balanceCmd->add_option("--out", balance.outFile, "Write one JSON line per run to FILE");
    balanceCmd->add_option("--report", balance.reportDir, "Write DIR/index.html and DIR/summary.json");
    balanceCmd->add_option("--shard", shard, "Play only the I-th of N slices of the runs (I/N, from 1/N to N/N)")
        ->check(CLI::Validator(
            [](std::string& s) {
                int i = 0, n = 0;
                return ParseShard(s, i, n) ? "" : "expected I/N with 1 <= I <= N <= 2147483647, e.g. 2/8";
            },
            "I/N"));
    balanceCmd->add_option("--max-seconds", balance.maxSeconds,
                           "Limit of a run, in game seconds and in wall seconds (then it is killed); default 300")
        ->check(CLI::PositiveNumber);
    balanceCmd->add_option("--data-dir", balance.dataDir, "Scratch folder for the runs (default: a fresh temporary one)");
    balanceCmd->add_option("--content", balance.contentDir, "Content folder");
    balanceCmd->add_option("--binary", balance.binary, "The game each run executes (default: this program)");
    auto* mergeCmd = balanceCmd->add_subcommand("merge", "Join the run files of several shards; print the table, write the report");
    mergeCmd->add_option("files", balance.mergeInputs, "Run files (JSON lines) written by --out")->required();
    mergeCmd->add_option("--report", balance.reportDir, "Write DIR/index.html and DIR/summary.json");
    mergeCmd->add_option("--out", balance.outFile, "Write the joined runs to FILE");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", app.version().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "timberyard: %s\n%s", e.what(), kUsage);
        return 2;
    }

    const std::string content = run.contentDir.empty() ? DefaultContentDir() : run.contentDir;
    if (*validateCmd) {
        validate.contentDir = content;
        return ValidateCommand(validate);
    }
    if (*previewCmd) {
        preview.contentDir = content;
        return PreviewCommand(preview);
    }
    if (*balanceCmd) {
        if (balance.contentDir.empty()) balance.contentDir = content;
        if (!shard.empty()) ParseShard(shard, balance.shardIndex, balance.shardCount);
        return BalanceCommand(balance, mergeCmd->parsed());
    }
    if (*seedOpt) run.seed = seed;
    if (!screen.empty()) std::sscanf(screen.c_str(), "%dx%d", &run.screenWidth, &run.screenHeight);
    run.contentDir = content;
    return PlayCommand(run);
}
