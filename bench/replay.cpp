// Replaying a session against playing it: the same level, the same frames, as whole processes of
// the game (a replay reads its file and feeds the recorded input; nothing else should cost more).
// Reports game seconds per wall second of each; the goal is a replay within 10 % of the plain run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/EngineBenchMain.h"

namespace {
const std::string kDir = "/tmp/timberyard-bench-replay";

double Run(const std::string& args) {
    const std::string cmd = "SDL_AUDIODRIVER=dummy '" TIMBERYARD_BINARY "' " + args + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const std::string& Recording(const std::string& scene) {
    static std::string path;
    if (path.empty()) {
        std::filesystem::remove_all(kDir);
        std::filesystem::create_directories(kDir);
        path = kDir + "/" + scene + ".tyreplay";
        Run("--headless --scene " + scene + " --seed 3 --autoplay sweep --max-seconds 40 --data-dir " + kDir +
            "/rec --record " + path);
    }
    return path;
}

void BM_PlainRun(benchmark::State& state) {
    for (auto _ : state) {
        std::filesystem::remove_all(kDir + "/plain");
        const double s = Run("--headless --scene Level10 --seed 3 --autoplay sweep --max-seconds 40 --data-dir " + kDir + "/plain");
        state.SetIterationTime(s);
        state.counters["game_s_per_wall_s"] = 40.0 / s;
    }
}

void BM_Replay(benchmark::State& state) {
    const std::string& file = Recording("Level10");
    for (auto _ : state) {
        const double s = Run("--replay " + file);
        state.SetIterationTime(s);
        state.counters["game_s_per_wall_s"] = 40.0 / s;
    }
}
}  // namespace

BENCHMARK(BM_PlainRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Replay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
PREPARED_BENCHMARK_MAIN();
