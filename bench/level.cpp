// A whole level played headless with the sweeping autoplay, in process: game seconds simulated
// per wall second, the figure that says how fast tests and balancing runs go.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "bench/BenchContent.h"
#include "game/GameRegistration.h"

namespace {
void Boot() { BootShippedContent("/tmp/timberyard-bench-data"); }

// Touch to start, sweep while truck 1 shoots, touch again for truck 2 once it is ready.
struct Sweeper {
    std::string phase = "menu";
    double nextTouch = 0.5;
    bool held = false;
    bool ended = false;
    void OnTrace(const nlohmann::json& e) {
        std::string ev = e.value("ev", "");
        if (ev == "phase" && e.value("value", "") == "Second") {
            phase = "waiting";
            nextTouch = Time::time() + 2.5;
            Release();
        }
        if (ev == "state" && (e.value("value", "") == "Win" || e.value("value", "") == "Lose")) ended = true;
    }
    void Release() {
        if (held) Input::QueuePointer({PointerPhase::Up, Input::pointerPosition()});
        held = false;
    }
    void Frame() {
        double t = Time::time();
        if ((phase == "menu" || phase == "waiting") && t >= nextTouch) {
            Input::QueuePointer({PointerPhase::Down, {270, 330}});
            held = true;
            phase = "shooting";
        } else if (phase == "shooting" && held) {
            float x = 270 + 160 * std::sin(static_cast<float>(t) * 2.1f);
            Input::QueuePointer({PointerPhase::Move, {x, 330}});
        }
    }
};

void BM_Level01Sweep(benchmark::State& state) {
    Boot();
    double gameSeconds = 0, wallSeconds = 0;
    int seed = 1;
    for (auto _ : state) {
        Engine::Get().ResetForTests();
        Random::InitState(seed++);
        Sweeper player;
        Trace::SetListener([&](const nlohmann::json& e) { player.OnTrace(e); });
        SceneManager::LoadScene("Level01");
        auto start = std::chrono::steady_clock::now();
        while (!player.ended && Time::time() < 120) {
            player.Frame();
            Engine::Get().Frame(1.0 / 60.0);
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += Time::time();
        Trace::SetListener(nullptr);
    }
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["game_s_per_level"] = gameSeconds / static_cast<double>(state.iterations());
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_Level01Sweep)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

BENCHMARK_MAIN();
