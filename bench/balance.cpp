// Balance runs per core-second: one headless run of a level as `timberyard balance` starts it (a
// process of its own in a fresh data folder, played by the steering player), timed in wall time
// and in the CPU time of the child. A batch of B runs on C free cores takes about
// B / (C * runs_per_core_second) seconds.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/EngineBenchMain.h"

extern char** environ;

namespace {

double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto s = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// Plays SCENE at LEVEL once, the way the balance runner does; false when the run failed.
bool PlayOnce(const std::string& scene, int level, unsigned seed, const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> args = {TIMBERYARD_BINARY, "--headless",     "--scene",    scene,
                                     "--seed",          std::to_string(seed), "--autoplay", "steer",
                                     "--until",         "end",          "--max-seconds", "300",
                                     "--level-number",  std::to_string(level), "--data-dir", dir.string(),
                                     "--trace",         (dir / "trace.jsonl").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_BalanceRun(benchmark::State& state, const std::string& scene, int level) {
    const auto dir = std::filesystem::temp_directory_path() / ("timberyard-bench-balance-" + scene);
    unsigned seed = 1;
    const double cpuBefore = ChildCpuSeconds();
    for (auto _ : state)
        if (!PlayOnce(scene, level, seed++, dir)) state.SkipWithError("the run failed");
    const double cpu = ChildCpuSeconds() - cpuBefore;
    std::filesystem::remove_all(dir);
    state.counters["runs_per_core_second"] = cpu > 0 ? static_cast<double>(state.iterations()) / cpu : 0.0;
    state.counters["runs_per_wall_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                                benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_BalanceRun, Level01, std::string("Level01"), 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_BalanceRun, Level10, std::string("Level10"), 10)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
PREPARED_BENCHMARK_MAIN();
