// Whole levels played headless in process, side by side: Level01 and Level10 (the two levels the
// speed targets name), seeds 1 to 5 each, with the player of `--autoplay steer` (it plays well, so the
// levels run their whole course: the stack, the item and the tower), started the way
// `timberyard --headless --scene NAME` starts them (a fresh save, the splash scene, then the
// level in its place). The figure is game seconds per CPU second of the frame loop: what sets the
// turnaround of balancing runs; the player's own share of it (reading the screen, planning its
// lane) is shown apart, as is loading the two scenes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/platform/ProcessHeap.h"
#include "app/Autoplay.h"
#include "app/Boot.h"
#include "bench/support/PlayedLevel.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "game/logs/PlayerManager.h"

namespace {
const char* kDataDir = "/tmp/timberyard-bench-data";
constexpr int kSeeds = 5;
const char* kLevels[] = {"Level01", "Level10"};

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Totals {
    int runs = 0, wins = 0, peakLogs = 0;
    double gameSeconds = 0, loopCpu = 0, loadCpu = 0;
    double playerCpu = 0;  // of the loop, the player's own reading of the screen and planning
};
std::map<std::string, Totals> totals;

void BM_LevelSteer(benchmark::State& state) {
    const std::string level = kLevels[state.range(0)];
    BootInProcess({TIMBERYARD_CONTENT_DIR, kDataDir});
    Totals& sum = totals[level] = {};
    uint64_t seed = 1;
    for (auto _ : state) {
        Engine::Get().ResetForTests();
        std::filesystem::remove_all(kDataDir);
        std::filesystem::create_directories(kDataDir);
        SeedRandom(seed);
        std::unique_ptr<Autoplay> player = Autoplay::Make("steer", seed++);
        PlayedLevel play;
        play.Listen(*player);
        const double load0 = CpuSeconds();
        if (std::string err = LoadStartScenes(level); !err.empty()) {
            state.SkipWithError(err.c_str());
            break;
        }
        const double loop0 = CpuSeconds();
        int peak = 0;
        double playerCpu = 0;
        while (!play.ended && Time::unscaledTime() < 600) {
            const double p0 = CpuSeconds();
            player->Frame(Time::unscaledTime());
            playerCpu += CpuSeconds() - p0;
            HeadlessFrame();
            PlayerManager* launcher = PlayerManager::sharedInstance.get();
            if (launcher && launcher->woodParent) peak = std::max(peak, launcher->woodParent->childCount());
        }
        const double end = CpuSeconds();
        Trace::SetListener(nullptr);
        ++sum.runs;
        sum.wins += play.won;
        sum.peakLogs = std::max(sum.peakLogs, peak);
        sum.gameSeconds += Time::time();
        sum.loopCpu += end - loop0;
        sum.loadCpu += loop0 - load0;
        sum.playerCpu += playerCpu;
    }
    state.counters["game_s_per_cpu_s"] = sum.gameSeconds / sum.loopCpu;
    state.counters["load_cpu_ms"] = 1000 * sum.loadCpu / sum.runs;
    state.counters["peak_logs"] = sum.peakLogs;
    state.counters["player_share"] = sum.playerCpu / sum.loopCpu;
    state.SetLabel(level + ", steer, seeds 1-" + std::to_string(kSeeds));
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_LevelSteer)->DenseRange(0, 1)->Iterations(kSeeds)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    PrepareProcessHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nheadless levels, steer, seeds 1-%d: game seconds per CPU second of the frame loop\n", kSeeds);
    std::printf("%-8s %5s %5s %10s %10s %12s %13s %10s %9s\n", "level", "runs", "wins", "game s", "loop CPU s", "game s/CPU s",
                "load CPU ms", "peak logs", "player %");
    for (auto& [name, t] : totals)
        if (t.runs > 0)
            std::printf("%-8s %5d %5d %10.1f %10.3f %12.0f %13.1f %10d %9.1f\n", name.c_str(), t.runs, t.wins, t.gameSeconds, t.loopCpu,
                        t.gameSeconds / t.loopCpu, 1000 * t.loadCpu / t.runs, t.peakLogs, 100 * t.playerCpu / t.loopCpu);
    return 0;
}
