// Bringing the engine and the game up, the one way the program, the tests and the benchmarks all
// do it: the engine's and the game's components registered, the content folder read, the data
// folder and the screen set, the random generator seeded, the start scenes loaded, and the
// headless frame of 1/60 s.
//
//   Content     where content is found, whether a folder holds any, reading it
//   Starting    the screen, the seed, the splash and the level in its place
//   In process  one call for a benchmark that plays shipped content without the command line
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct LoadProblem;

// A headless frame: 1/60 s of game, run as fast as the machine allows.
inline constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;
void HeadlessFrame();

// --- Content ---
// Where content is read from without --content: $TIMBERYARD_CONTENT, else PREFIX/share/timberyard
// beside an installed binary, else the source tree the binary was built from.
std::string DefaultContentDir();
// Empty when `dir` is a content folder with scenes; else one line saying what is wrong with it.
std::string CheckContentDir(const std::string& dir);
// Registers the engine's and the game's components with the default registry, once per process.
void RegisterComponents();
// The components, then the scenes of `contentDir` in the default scene library (read again on each
// call). Problems in the files go to `reporter` when one is given, else to the debug log.
void UseContent(const std::string& contentDir, std::function<void(const LoadProblem&)> reporter = nullptr);

// --- Starting ---
// The input system, for a screen of this size in pixels.
void UseScreen(int width, int height);
// Seeds the shared random generator with `seed`, or with a fresh random one; returns the seed used.
uint64_t SeedRandom(std::optional<unsigned long long> seed);
// Loads the splash scene (an empty one where the content has none), then `scene` in place of the
// current level, as --scene does. Returns an error line, empty when fine.
std::string LoadStartScenes(const std::string& scene);

// Loads the start scenes of `scene` (as LoadStartScenes would) ahead of a run, before its seed,
// data folder and trace are known, and keeps the trace lines the load wrote: a balance worker
// loads a level once and forks each run from there. The next UseContent(contentDir) and
// LoadStartScenes(scene) of this process then only write those lines. Returns why the level
// cannot be loaded ahead (it would play differently), empty when it is ready.
std::string PrepareStartScenes(const std::string& contentDir, const std::string& scene);

// --- In process ---
struct BootOptions {
    std::string contentDir;  // empty: DefaultContentDir()
    std::string dataDir;     // the save file, preferences and logs
    int screenWidth = 540, screenHeight = 960;
};
// Content, data folder and screen, once per process: what a program playing shipped content
// without the command line needs before it loads a scene.
void BootInProcess(const BootOptions& options);

// What every fuzz target does once before its first input: the program's own start (the
// components and the engine's systems, the shipped content), with the log kept off the terminal
// and a fresh data folder of its own in TMPDIR.
void BootForFuzzing();

// --- The game as it stands ---
// The current level's state as the game holds it, by the names the trace uses ("MainMenu",
// "InGame", "Win", "Lose"; empty while no level is loaded), and its tower's height score.
struct GameStanding {
    std::string state;
    int score = 0;
};
GameStanding CurrentStanding();
