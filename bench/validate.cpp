// `timberyard validate` on shipped content: one level file (what a designer checks after each
// save) and the whole content folder, with the game's checks of meaning.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench/EngineBenchMain.h"
#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene_io/Validator.h"

namespace {

void Boot() {
    static bool done = false;
    if (done) return;
    done = true;
    Debug::SetQuiet(true);
    Engine::Get().ResetForTests();
    RegisterComponents();
}

void Validate(benchmark::State& state, const std::vector<std::string>& paths) {
    Boot();
    for (auto _ : state) {
        std::ostringstream out;
        const int rc = RunValidate(paths, TIMBERYARD_CONTENT_DIR, out);
        if (rc != 0) state.SkipWithError(out.str().c_str());
        Engine::Get().Frame(0.0);  // the built copies go at the end of a frame
    }
}

void BM_ValidateOneLevel(benchmark::State& state) {
    Validate(state, {std::string(TIMBERYARD_CONTENT_DIR) + "/scenes/Level10.json"});
}
BENCHMARK(BM_ValidateOneLevel)->Unit(benchmark::kMillisecond);

void BM_ValidateAllContent(benchmark::State& state) { Validate(state, {}); }
BENCHMARK(BM_ValidateAllContent)->Unit(benchmark::kMillisecond);

}  // namespace

PREPARED_BENCHMARK_MAIN();
