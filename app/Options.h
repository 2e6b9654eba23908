// What the command line asked for (see `timberyard --help` and the README).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RunOptions {
    std::string dataDir;             // empty: the default data folder
    std::string contentDir;          // where scenes, templates and the catalogue live
    std::string scene;               // empty: start at the splash scene, as a player does
    std::optional<unsigned long long> seed;
    int screenWidth = 540, screenHeight = 960;
    bool headless = false;
    std::string inputFile;           // scripted input
    std::string autoplay;            // "" or a built-in player (Autoplay::Policies)
    double maxSeconds = -1;          // seconds of the run (unscaled); < 0: no limit in a window, 600 headless
    std::string until;               // "", "win", "lose" or "end"
    std::string traceFile;
    std::string screenshotFile;
    bool dev = false;
};

struct ValidateOptions {
    std::vector<std::string> paths;
    std::string contentDir;
};

struct BalanceOptions {
    std::string scene;
    int runs = 10;
    unsigned long long seed = 1;
    std::string policy = "sweep";
    std::string contentDir;
    std::string dataDir;
};
