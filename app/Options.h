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
    std::optional<int> levelNumber;  // start the save record at this level number (written at start)
    int screenWidth = 540, screenHeight = 960;
    bool headless = false;
    std::string inputFile;           // scripted input
    std::string autoplay;            // "" or a built-in player (Autoplay::Policies)
    double maxSeconds = -1;          // seconds of the run (unscaled); < 0: no limit in a window, 600 headless
    std::string until;               // "", "win", "lose" or "end"
    std::string traceFile;
    std::string screenshotFile;
    bool dev = false;
    bool verbose = false;            // the debug log on the terminal too, not only in its file
    bool fullscreen = false;
    std::string recordFile;          // write the session to this replay file
    std::string replayFile;          // play this replay file again (headless unless replayWindow)
    bool replayWindow = false;
    std::string checkTrace;          // with a replay: compare its trace with this stored one
    bool recordByDefault = false;    // window --dev runs: record to DATA/replays (last five kept)
};

struct ValidateOptions {
    std::vector<std::string> paths;
    std::string contentDir;
};

struct BalanceOptions {
    std::vector<std::string> scenes;
    bool all = false;                 // every level of the catalogue
    int runs = 10;                    // runs per scene and policy
    unsigned long long seed = 1;      // run i of a scene and policy uses seed + i
    std::vector<std::string> policies{"sweep"};
    std::optional<int> levelNumber;   // play every scene at this level number
    int jobs = 0;                     // runs at the same time; 0: one per core this process may use
    std::string outFile;              // one JSON line per run
    std::string reportDir;            // index.html and summary.json
    int shardIndex = 1, shardCount = 1;  // the I-th of N slices of the run set
    double maxSeconds = 300;          // per run: game seconds, and wall seconds before it is killed
    std::string contentDir;
    std::string dataDir;              // scratch folder for the runs' data folders (default: a temporary one)
    std::string binary;               // the game each run executes (default: this program)
    std::vector<std::string> mergeInputs;  // `balance merge`: the run files to join
};
