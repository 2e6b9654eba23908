// BENCHMARK_MAIN for programs that run the engine: its systems are installed first, as the game's
// start-up does, so every benchmark in the program finds them whichever runs first. Every bench
// program starts with the program's own heap (PREPARED_BENCHMARK_MAIN where no engine is needed).
#pragma once

#include <benchmark/benchmark.h>

#include "engine/all/EngineSystems.h"
#include "engine/platform/ProcessHeap.h"

// The one body of both mains: the program's heap, then (for the engine's benches) its systems,
// then Google Benchmark's own start.
inline int RunBenchmarks(int argc, char** argv, bool installEngine) {
    PrepareProcessHeap();
    if (installEngine) InstallEngineSystems();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define ENGINE_BENCHMARK_MAIN()                                                 \
    int main(int argc, char** argv) { return RunBenchmarks(argc, argv, true); } \
    int main(int, char**)

#define PREPARED_BENCHMARK_MAIN()                                                \
    int main(int argc, char** argv) { return RunBenchmarks(argc, argv, false); } \
    int main(int, char**)
