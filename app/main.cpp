// timberyard: the game. Without options it opens a window at the splash scene, as a player starts
// it; --headless plays without a display, far faster than real time, for tests and balancing.
// This file reads the command line and hands it to the command asked for (app/Commands.h).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "Version.h"

#include "app/Autoplay.h"
#include "app/Boot.h"
#include "app/Commands.h"
#include "app/Options.h"
#include "app/Session.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/ProcessHeap.h"

namespace {
// A number as a person writes it: no trailing zeros, no exponent for everyday values.
CLI::Validator AtLeastZero() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            try {
                // `used` receives the count of characters that stod consumed. For "5s" it is 1
                // while the text has 2, so a trailing unit or typing slip is refused instead of
                // being dropped.
                size_t used = 0;
                double v = std::stod(s, &used);
                // stod also reads "inf" and "nan" as numbers, hence the test for a finite value.
                // It comes before the sign test because a NaN compares false with 0 and would pass
                // that one.
                if (used != s.size() || !std::isfinite(v)) return "expected a number of seconds, got '" + s + "'";
                if (v < 0) return "must be 0 or more, got " + s;
            } catch (const std::exception&) {
                // stod throws both when it finds no number at all ("abc") and when the number is
                // out of range for a double ("1e999"); the two cases share this message.
                return "expected a number of seconds, got '" + s + "'";
            }
            // An empty string is how a CLI11 validator says the value is accepted; a non-empty one
            // is the error shown to the user.
            return "";
        },
        "SECONDS >= 0");
}

// The random generator takes any whole number from 0 to 2^64 - 1.
CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            // 2^64 - 1 has 20 digits, so a longer text is refused by its length alone, even one
            // padded with zeros. A sign, a space or a decimal point fails the digit test.
            if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos)
                return "expected a whole number from 0 to 18446744073709551615, got '" + s + "'";
            // Both strings have 20 digits here, so comparing them as text gives the same order as
            // comparing the numbers, with no conversion that could overflow. With 19 digits or
            // fewer the value fits anyway.
            if (s.size() == 20 && s > "18446744073709551615") return "must be at most 18446744073709551615, got " + s;
            return "";
        },
        "0..18446744073709551615");
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) that turn a into b.
size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j letters of b. The
    // extra row and column stand for the empty prefix, which makes empty strings work without a
    // special case.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Reaching an empty text from i letters takes i deletions; the next loop is the mirror case, j
    // insertions.
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            // The three ways to get here are dropping a letter of a, adding a letter of b, or
            // pairing the two last letters, which costs 1 only when they differ.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Two swapped neighbours count as one edit: "sede" against "seed" gives 1 here, where
            // substitutions alone would give 2. The tests on i and j keep the indices two back
            // inside the strings and the table.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The closest of `names` to `typed`, when it is close enough to be a slip of the finger (a third
// of its letters at most, and at least one); empty otherwise.
std::string Closest(const std::string& typed, const std::vector<std::string>& names) {
    std::string best;
    // Starts one above the largest distance allowed, because the comparison below is strict. For
    // the 9 characters of "--headles" the limit is 3 and this starts at 4; the two dashes count
    // towards the length.
    size_t bestDistance = std::max<size_t>(1, typed.size() / 3) + 1;
    for (const std::string& n : names)
        if (size_t dist = EditDistance(typed, n); dist < bestDistance) {
            // Lowering the bound makes later names beat this one outright, so on a tie the name
            // listed first stays.
            bestDistance = dist;
            best = n;
        }
    return best;
}

// For arguments the command line did not expect: one line per unknown option or command with
// the nearest known one. `command` is the sub-command given (or the program itself).
std::string DidYouMean(const CLI::App& program, const CLI::App& command, int argc, char** argv) {
    // `options` holds what may be suggested, the long options of the command in use, while `known`
    // below also takes in the program's own. A program option typed after a sub-command is
    // therefore not reported as unknown, but it is not offered as a suggestion either.
    std::vector<std::string> options, commands;
    for (const CLI::Option* o : command.get_options())
        for (const std::string& n : o->get_lnames()) options.push_back("--" + n);
    // The empty filter asks CLI11 for the sub-commands as defined; the overload without an
    // argument would give only those found on the command line.
    for (const CLI::App* sub : command.get_subcommands({})) commands.push_back(sub->get_name());
    std::vector<std::string> known = options;
    for (const CLI::App* app : {&program, &command})
        for (const CLI::Option* o : app->get_options())
            for (const std::string& n : o->get_lnames()) known.push_back("--" + n);
    std::string out;
    // Words up to and including the sub-command's name are skipped, so only what follows is held
    // against that command's options. When no sub-command was given, checking starts at the first
    // argument.
    bool sawCommand = &command == &program;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!sawCommand) {
            sawCommand = arg == command.get_name();
            continue;
        }
        // The size test leaves out a bare "--", which carries no option name.
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            // Cuts "--sed=5" down to "--sed". Without an equals sign find gives npos and substr
            // keeps the whole argument.
            const std::string name = arg.substr(0, arg.find('='));
            if (std::find(known.begin(), known.end(), name) != known.end()) continue;
            std::string near = Closest(name, options);
            // An unknown option gets its line even when nothing is near enough to suggest; an
            // unknown command below is mentioned only together with a suggestion.
            out += "timberyard: unknown option '" + name + "'" + (near.empty() ? "" : "; did you mean '" + near + "'?") + "\n";
        } else if (!commands.empty() && arg[0] != '-' && (i == 1 || std::string(argv[i - 1]).rfind("--", 0) != 0)) {
            // A word right after a "--" argument is passed over, since it may be that option's
            // value. "blance" is one edit from "balance" and gets the hint; a command spelled
            // correctly is its own nearest name and is left out by the last test.
            if (std::string near = Closest(arg, commands); !near.empty() && near != arg)
                out += "timberyard: unknown command '" + arg + "'; did you mean '" + near + "'?\n";
        }
    }
    return out;
}

// `--reset-progress`: the save file and its backup go; preferences (sound, vibration) stay.
int ResetProgress() {
    namespace fs = std::filesystem;
    // Expects the data folder to be set already, as main does before calling. Gathers the paths
    // really deleted, so that the closing message can tell a reset from a folder with nothing to
    // remove.
    std::string removed;
    for (const char* name : {"player.xr", "player.xr.bak"}) {
        const fs::path p = DataFolder::File(name);
        std::error_code ec;
        // remove returns false with no error for a file that does not exist, so a missing save or
        // backup is simply passed over. Only a set error code counts as failure, and it ends the
        // command with exit code 1.
        if (fs::remove(p, ec)) removed += (removed.empty() ? "" : ", ") + p.string();
        else if (ec) {
            std::fprintf(stderr, "timberyard: --reset-progress: cannot remove %s: %s\n", p.c_str(), ec.message().c_str());
            return 1;
        }
    }
    if (removed.empty()) std::printf("timberyard: no saved progress in %s\n", DataFolder::Path().c_str());
    else std::printf("timberyard: progress reset (removed %s); the next game starts at level 1\n", removed.c_str());
    return 0;
}

// "I/N" with 1 <= I <= N, both within an int: the check and the use read the option alike.
bool ParseShard(const std::string& s, int& index, int& count) {
    const size_t slash = s.find('/');
    if (slash == std::string::npos) return false;
    auto whole = [](std::string_view t, int& out) {
        // Ten digits at most keeps stoll from overflowing. Refusing a leading 0 also refuses 0
        // itself, which is what guarantees an index of at least 1.
        if (t.empty() || t.size() > 10 || t[0] == '0' || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
        const long long v = std::stoll(std::string(t));
        // Ten digits can still exceed an int: 9999999999 passes the length test and is stopped
        // here, before the narrowing cast.
        if (v > 2147483647) return false;
        out = static_cast<int>(v);
        return true;
    };
    const std::string_view v(s);
    int i = 0, n = 0;
    // "2/8" passes and "9/8" fails on i > n. With "1/2/3" the second part is "2/3", whose slash
    // fails the digit test. No test for n >= 1 is needed, since `whole` accepts no zero.
    if (!whole(v.substr(0, slash), i) || !whole(v.substr(slash + 1), n) || i > n) return false;
    // The results are written only after the whole text has passed, so a refused text leaves the
    // caller's numbers untouched.
    index = i;
    count = n;
    return true;
}

}  // namespace

// Declares the options, parses, then runs exactly one thing: the progress reset, a sub-command, or
// the game itself. Command line mistakes and an unknown data folder for the reset return 2;
// otherwise the exit code comes from the command run.
int main(int argc, char** argv) {
    PrepareProcessHeap();
    CLI::App app{"Timberyard: shoot logs through gates, build the item, raise the tower."};
    app.set_version_flag("--version", std::string("timberyard ") + TIMBERYARD_VERSION + " (commit " + TIMBERYARD_COMMIT + ")");
    // The options below are bound to these locals by reference and parse fills them in, so they
    // must live until it has run. `screen` and `seed` are held apart and copied into `run` only
    // when given.
    RunOptions run;
    std::string screen;
    unsigned long long seed = 0;
    app.add_option("--data-dir", run.dataDir, "Folder for the save file, preferences, log and analytics log");
    app.add_option("--content", run.contentDir, "Content folder (scenes, templates, catalogue; default: the installed content)");
    app.add_option("--scene", run.scene, "Load this level in place of the current one");
    // The option is kept so that the end of main can ask whether it was given: 0 is a valid seed
    // and cannot double as "not set".
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the shared random generator")->check(Seed());
    app.add_option("--level-number", run.levelNumber,
                   "Start the save record at this level number (the save file is written at start)")
        ->check(CLI::Range(1, 2147483647));
    // The pattern allows two to five digits per side with no leading zero, 10 to 99999, so the
    // sscanf near the end of main meets only text it can read into two ints.
    app.add_option("--screen", screen, "Window or screen size in pixels, WxH (default 540x960)")
        ->check(CLI::Validator(
            [](std::string& s) { return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? "" : "expected WxH, e.g. 540x960"; },
            "WxH"));
    app.add_flag("--headless", run.headless, "Play without a window, as fast as possible");
    app.add_option("--input", run.inputFile, "Scripted input file (SECONDS down|move|up X Y / key NAME)");
    app.add_option("--autoplay", run.autoplay,
                   "Built-in player: none (one touch), tap, sweep, steer (a good player), random (fuzzing), "
                   "hold:X (holds fraction X of the reach, -1 to 1), lanes (a random lane every 2-3 s), "
                   "human:1, human:2, human:3 (a person who watches the screen, best to weakest)")
        ->check(CLI::Validator(
            [](std::string& s) {
                if (Autoplay::Known(s)) return std::string();
                // "holds" gets its own answer because it names a group of players, while a run
                // here takes a single one.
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
    bool resetProgress = false;
    app.add_flag("--reset-progress", resetProgress,
                 "Delete the saved progress (save file and backup) in the data folder and exit; preferences stay");
    // Kept so that --window and --check can be tied to it; CLI11 then refuses either of them
    // without --replay.
    auto* replayOpt = app.add_option("--replay", run.replayFile, "Play a replay FILE again, frame for frame (headless)");
    app.add_flag("--window", run.replayWindow, "With --replay: play it in a window")->needs(replayOpt);
    app.add_option("--check", run.checkTrace, "With --replay: compare its trace with this stored TRACE file")->needs(replayOpt);

    PreviewOptions preview;
    auto* previewCmd = app.add_subcommand("preview", "Draw every layout variant of a level on one contact sheet");
    // Required options of a sub-command are asked for only when that sub-command is used, so
    // playing the game does not demand them.
    previewCmd->add_option("--scene", preview.scene, "The level scene")->required();
    previewCmd->add_option("--out", preview.outFile, "The sheet to write (.png or .jpg)")->required();
    // Bound to the same variable as the program's --content, as is the one of validate, so the
    // folder may be given before or after the command's name.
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
    balanceCmd->add_option("--runs", balance.runs, "Runs per level and policy")->check(CLI::Range(1, 1000000))->capture_default_str();
    balanceCmd->add_option("--seed", balance.seed, "First seed (run i of a level and policy uses seed + i)")->capture_default_str();
    // default_str changes only the default shown in the help text; `balance.policies` is not
    // filled in by it.
    balanceCmd->add_option("--policy", balance.policies, "Built-in players, comma-separated (as --autoplay takes them)")
        ->delimiter(',')
        ->default_str("sweep");
    balanceCmd->add_option("--level-number", balance.levelNumber, "Play every level at this level number")
        ->check(CLI::Range(1, 2147483647));
    balanceCmd->add_option("--jobs", balance.jobs, "Runs at the same time (default: one per core this process may use)")->check(CLI::Range(1, 4096));
    balanceCmd->add_option("--out", balance.outFile, "Write one JSON line per run to FILE");
    balanceCmd->add_option("--report", balance.reportDir, "Write DIR/index.html and DIR/summary.json");
    balanceCmd->add_option("--shard", shard, "Play only the I-th of N slices of the runs (I/N, from 1/N to N/N)")
        ->check(CLI::Validator(
            [](std::string& s) {
                // The numbers found here are thrown away: the check only judges the text, and main
                // parses it again into the balance options after the command line is accepted.
                int i = 0, n = 0;
                return ParseShard(s, i, n) ? "" : "expected I/N with 1 <= I <= N <= 2147483647, e.g. 2/8";
            },
            "I/N"));
    balanceCmd->add_option("--max-seconds", balance.maxSeconds,
                           "Limit of a run, in game seconds and in wall seconds (then it is killed)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    balanceCmd->add_option("--data-dir", balance.dataDir, "Scratch folder for the runs (default: a fresh temporary one)");
    balanceCmd->add_option("--content", balance.contentDir, "Content folder (default: the installed content)");
    balanceCmd->add_option("--binary", balance.binary, "The game each run executes (default: this program)");
    // Nested under balance, so it is reached as "balance merge". Its --report and --out fill the
    // same fields as those of balance.
    auto* mergeCmd = balanceCmd->add_subcommand("merge", "Join the run files of several shards; print the table, write the report");
    mergeCmd->add_option("files", balance.mergeInputs, "Run files (JSON lines) written by --out")->required();
    mergeCmd->add_option("--report", balance.reportDir, "Write DIR/index.html and DIR/summary.json");
    mergeCmd->add_option("--out", balance.outFile, "Write the joined runs to FILE");

    // CLI11 reports --help and --version by throwing as well, and both types derive from
    // ParseError. Their handlers must stay ahead of the general one, or asking for help would end
    // as an error with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", app.version().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        // An unknown name may be what made a required option look missing: named whatever the error.
        const CLI::App* command = &app;
        // The hints need the innermost command in use, because that one's options are the ones to
        // suggest. Merge sits inside balance, so it takes precedence when both were parsed.
        for (CLI::App* sub : {validateCmd, previewCmd, balanceCmd})
            if (sub->parsed()) command = mergeCmd->parsed() ? mergeCmd : sub;
        const std::string hint = DidYouMean(app, *command, argc, argv);
        std::fprintf(stderr, "timberyard: %s\n%s%s", e.what(), hint.c_str(), kUsage);
        return 2;
    }

    // Comes before the sub-commands and the game, so with this flag nothing else runs, whatever
    // else was given.
    if (resetProgress) {
        // ResetProgress takes its paths from DataFolder, so the folder has to be set first. When
        // none can be determined, nothing is deleted.
        DataFolder::Set(run.dataDir);
        if (!DataFolder::Known()) {
            std::fprintf(stderr, "timberyard: %s\n", kNoHome);
            return 2;
        }
        return ResetProgress();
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
        // Balance has its own --content; left empty, it falls back to the one given before the
        // command's name, or else to the default folder.
        if (balance.contentDir.empty()) balance.contentDir = content;
        // The result needs no test because the option's check has already accepted this text
        // through the same function. Without --shard the index and count keep their initial
        // values.
        if (!shard.empty()) ParseShard(shard, balance.shardIndex, balance.shardCount);
        return BalanceCommand(balance, mergeCmd->parsed());
    }
    if (*seedOpt) run.seed = seed;
    // Without --screen the width and height keep the values RunOptions starts with.
    if (!screen.empty()) std::sscanf(screen.c_str(), "%dx%d", &run.screenWidth, &run.screenHeight);
    run.contentDir = content;
    return PlayCommand(run);
}
