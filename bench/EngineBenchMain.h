// BENCHMARK_MAIN for programs that run the engine: its systems are installed first, as the game's
// start-up does, so every benchmark in the program finds them whichever runs first.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/all/EngineSystems.h"

#define ENGINE_BENCHMARK_MAIN()                                              \
    int main(int argc, char** argv) {                                        \
        InstallEngineSystems();                                              \
        benchmark::Initialize(&argc, argv);                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;   \
        benchmark::RunSpecifiedBenchmarks();                                 \
        benchmark::Shutdown();                                               \
        return 0;                                                            \
    }                                                                        \
    int main(int, char**)
