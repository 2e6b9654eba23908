// The building test scene once its printers have dropped 2,000 balls: the cost of a frame with the
// balls at rest on and around the model, headless (scripts, physics, ray casts) and in a window
// (the same plus drawing). Filling the scene and letting the pile settle are timed too.
//
// The window case needs OpenGL 3.3 (run under `xvfb-run -a -s "-screen 0 1080x1920x24"`); where no
// window can be opened it is skipped with the reason.
//
//   Filling     stage one's raster over the roof, then key 2 and the spiral, up to 2,000 balls
//   Benchmarks  headless frames, window frames
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/EngineBenchMain.h"
#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Input.h"
#include "engine/render/GameWindow.h"
#include "engine/render/RenderSystem.h"
#include "game/scenery/BuildManager.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kBalls = 2000;
constexpr int kSettleSeconds = 10;

// ---------------------------------------------------------------------------------------------
// Filling
// ---------------------------------------------------------------------------------------------

struct Filled {
    bool ready = false;
    std::string error;
    double gameSeconds = 0, wallSeconds = 0;
    double settleMsPerFrame = 0;  // headless, the printers stopped and the pile coming to rest
    int balls = 0;
};

int BallCount() {
    BuildManager* m = BuildManager::sharedInstance.get();
    return m && m->buildParent ? m->buildParent->childCount() : 0;
}

int AwakeBalls() {
    int awake = 0;
    if (BuildManager* m = BuildManager::sharedInstance.get(); m && m->buildParent)
        for (Transform* t : m->buildParent->children())
            if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) awake += !rb->IsSleeping();
    return awake;
}

Filled& Fill() {
    static Filled f = [] {
        Filled f;
        BootInProcess({TIMBERYARD_CONTENT_DIR, "/tmp/timberyard-bench-data"});
        SeedRandom(1);
        if (!SceneManager::LoadScene("BuildingTest") || !BuildManager::sharedInstance) {
            f.error = "the BuildingTest scene did not load";
            return f;
        }
        Ref<Transform> raster = GameObject::Find("RoofCarrier")->transform();
        bool spiral = false;
        const Clock::time_point t0 = Clock::now();
        // The raster is done once the carrier has stepped past the back of the roof.
        for (int frame = 0; BallCount() < kBalls && frame < 60 * 600; ++frame) {
            if (!spiral && raster && raster->position().z > 3.5f) {
                Input::QueueKeyDown("2");
                Input::QueueKeyUp("2");
                spiral = true;
            }
            HeadlessFrame();
        }
        f.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        f.gameSeconds = Time::time();
        f.balls = BallCount();
        if (f.balls < kBalls) {
            f.error = "the printers dropped only " + std::to_string(f.balls) + " balls in 600 game seconds";
            return f;
        }
        // The printers stop: what is measured is the scene holding its 2,000 balls, once the pile
        // has come to rest (the balls slide to a stop and sleep within about 8 seconds).
        BuildManager* m = BuildManager::sharedInstance.get();
        if (m->stage1) m->stage1->SetActive(false);
        if (m->stage2) m->stage2->SetActive(false);
        const Clock::time_point s0 = Clock::now();
        for (int i = 0; i < 60 * kSettleSeconds; ++i) HeadlessFrame();
        f.settleMsPerFrame = 1000.0 * std::chrono::duration<double>(Clock::now() - s0).count() / (60 * kSettleSeconds);
        f.ready = true;
        std::printf("filled: %d balls after %.1f game s in %.2f wall s (%.2f ms a frame while filling); "
                    "%.2f ms a frame while the pile settles (%d s)\n",
                    f.balls, f.gameSeconds, f.wallSeconds, 1000.0 * f.wallSeconds / (f.gameSeconds * 60.0),
                    f.settleMsPerFrame, kSettleSeconds);
        return f;
    }();
    return f;
}

// ---------------------------------------------------------------------------------------------
// Benchmarks
// ---------------------------------------------------------------------------------------------

void BM_BuildingSceneHeadless(benchmark::State& state) {
    Filled& f = Fill();
    if (!f.ready) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    for (auto _ : state) HeadlessFrame();
    state.counters["balls"] = BallCount();
    state.counters["awake"] = AwakeBalls();
    state.counters["frame_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildingSceneHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BuildingSceneWindow(benchmark::State& state) {
    Filled& f = Fill();
    if (!f.ready) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    static GameWindow window;
    static std::shared_ptr<RenderSystem> renderer;
    static std::string why;
    if (!window.isOpen() && why.empty()) {
        WindowDesc desc;
        desc.width = 540;
        desc.height = 960;
        desc.vsync = false;
        desc.resizable = false;
        desc.title = "Timberyard building scene benchmark";
        if (window.Open(desc, &why)) renderer = RenderSystem::Create(&why);
        if (!renderer && why.empty()) why = "no renderer";
    }
    if (!renderer) {
        state.SkipWithError(("no OpenGL window: " + why).c_str());
        return;
    }
    Engine::Get().AddSystem(renderer);
    renderer->SetViewport(window.drawableWidth(), window.drawableHeight());
    auto frame = [&] {
        window.PumpEvents();
        Engine::Get().Frame(kHeadlessFrameSeconds);
        window.Swap();
    };
    for (int i = 0; i < 5; ++i) frame();
    glFinish();
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        frame();
        glFinish();  // the frame is done when the GL has drawn it
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const RenderStats& s = renderer->stats();
    state.counters["balls"] = BallCount();
    state.counters["awake"] = AwakeBalls();
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["draws"] = s.drawCalls;
    Engine::Get().RemoveSystem(renderer.get());
}
BENCHMARK(BM_BuildingSceneWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
}  // namespace

PREPARED_BENCHMARK_MAIN();
