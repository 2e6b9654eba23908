// timberyard: the game. Without options it opens a window at the splash scene, as a player starts
// it; --headless plays without a display, far faster than real time, for tests and balancing.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "app/Autoplay.h"
#include "app/Boot.h"
#include "app/Options.h"
#include "app/Session.h"
#include "app/Tools.h"

namespace {
const char* kUsage =
    "usage: timberyard [--data-dir DIR] [--content DIR] [--scene NAME] [--seed N] [--screen WxH]\n"
    "                  [--headless] [--input FILE] [--autoplay POLICY] [--max-seconds S]\n"
    "                  [--until win|lose|end] [--trace FILE] [--screenshot FILE] [--dev]\n"
    "       timberyard validate [FILE|DIR ...]\n"
    "       timberyard balance --scene NAME --runs N [--seed S] [--policy P]\n"
    "       timberyard --help\n"
    "POLICY: none, tap, sweep, steer (a good player) or random\n";

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Timberyard: shoot logs through gates, build the item, raise the tower."};
    RunOptions run;
    std::string screen;
    unsigned long long seed = 0;
    app.add_option("--data-dir", run.dataDir, "Folder for the save file, preferences and analytics log");
    app.add_option("--content", run.contentDir, "Content folder (scenes, templates, catalogue)");
    app.add_option("--scene", run.scene, "Load this level in place of the current one");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the shared random generator");
    app.add_option("--screen", screen, "Window or screen size in pixels, WxH (default 540x960)")
        ->check(CLI::Validator(
            [](std::string& s) { return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? "" : "expected WxH, e.g. 540x960"; },
            "WxH"));
    app.add_flag("--headless", run.headless, "Play without a window, as fast as possible");
    app.add_option("--input", run.inputFile, "Scripted input file (SECONDS down|move|up X Y / key NAME)");
    app.add_option("--autoplay", run.autoplay,
                   "Built-in player: none (one touch), tap, sweep, steer (a good player), random (fuzzing)")
        ->check(CLI::IsMember(Autoplay::Policies()));
    app.add_option("--max-seconds", run.maxSeconds, "Stop after this many seconds of the run (frames of 1/60 s headless)")->check(CLI::NonNegativeNumber);
    app.add_option("--until", run.until, "Stop when the level is won, lost, or either")->check(CLI::IsMember({"win", "lose", "end"}));
    app.add_option("--trace", run.traceFile, "Write the trace (JSON lines) to FILE");
    app.add_option("--screenshot", run.screenshotFile, "Write the last frame to FILE (.png or .jpg) at exit");
    app.add_flag("--dev", run.dev, "Add the development tools (pause, screen captures)");

    ValidateOptions validate;
    auto* validateCmd = app.add_subcommand("validate", "Check scene, template and catalogue files");
    validateCmd->add_option("paths", validate.paths, "Files or folders (default: the whole content folder)");

    BalanceOptions balance;
    auto* balanceCmd = app.add_subcommand("balance", "Play a level many times headless and report the outcomes");
    balanceCmd->add_option("--scene", balance.scene, "Level scene")->required();
    balanceCmd->add_option("--runs", balance.runs, "Number of runs")->required()->check(CLI::Range(1, 100000));
    balanceCmd->add_option("--seed", balance.seed, "First seed (run i uses seed + i)");
    balanceCmd->add_option("--policy", balance.policy, "Built-in player (as --autoplay)")
        ->check(CLI::IsMember(Autoplay::Policies()));
    balanceCmd->add_option("--data-dir", balance.dataDir, "Scratch data folder (default: a fresh temporary one)");
    balanceCmd->add_option("--content", balance.contentDir, "Content folder");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s\n%s", app.get_description().c_str(), app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "timberyard: %s\n%s", e.what(), kUsage);
        return 2;
    }

    const std::string content = run.contentDir.empty() ? DefaultContentDir() : run.contentDir;
    if (*validateCmd) {
        validate.contentDir = content;
        return RunValidateCommand(validate);
    }
    if (*balanceCmd) {
        if (balance.contentDir.empty()) balance.contentDir = content;
        return RunBalanceCommand(balance);
    }

    if (*seedOpt) run.seed = seed;
    if (!screen.empty()) std::sscanf(screen.c_str(), "%dx%d", &run.screenWidth, &run.screenHeight);
    run.contentDir = content;
    if (!run.headless && !HasDisplay()) {
        std::fprintf(stderr, "timberyard: no display; playing headless with the built-in autoplay\n");
        run.headless = true;
        if (run.autoplay.empty() && run.inputFile.empty()) run.autoplay = "sweep";
        if (run.until.empty() && run.maxSeconds < 0) run.until = "end";
    }
    if (run.headless) return RunHeadless(run);
    return RunWindowed(run);
}
