// Drawing cost: the render demo scene with 500, 2,000 and 5,000 logs in view, drawn as the game
// draws it (a whole engine frame: gathering renderers, transforms, instancing, sky, lines,
// labels, then the swap) and, in the same run, a bare instanced draw of the same meshes with the
// instance data made once (sky plus one draw per mesh, then the swap): the limit of this GL.
// The figure that matters is game fps / bare fps at each count, drawn as the game draws (blob
// shadows under the logs on the road, no shadow map); further rows show the price of smooth
// edges (4 samples per pixel, in a window of its own, or FXAA after the world is drawn, as a
// software GL's window draws) and of the sun's shadow map.
//
// Needs a display with OpenGL 3.3 (run under `xvfb-run -a -s "-screen 0 1080x1920x24"`, with
// LP_NUM_THREADS=2 to match a small machine); without one every case is skipped.
//
//   Window       one 540 x 960 window for the whole run, vsync off
//   Benchmark    game and bare frames in alternating blocks, so machine load hits both alike
//   main         the table of frame rates at the end
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "engine/platform/ProcessHeap.h"
#include "bench/support/BareDraw.h"
#include "bench/support/RenderDemoScene.h"
#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/render/GameWindow.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace {
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------------------------

struct Display {
    GameWindow window;
    std::shared_ptr<RenderSystem> renderer;
    std::string error;
    bool ready = false;
};

std::map<int, Display*>& Displays() {
    static std::map<int, Display*> d;
    return d;
}

// The window with `samples` per pixel, made current.
Display& TheDisplay(int samples) {
    Display*& d = Displays()[samples];
    if (!d) {
        d = new Display();
        WindowDesc desc;
        desc.width = 540;
        desc.height = 960;
        desc.vsync = false;
        desc.resizable = false;
        desc.samples = samples;
        desc.samplesOnSoftware = true;  // measured here whatever the GL
        desc.title = "Timberyard render benchmark";
        if (d->window.Open(desc, &d->error)) {
            d->renderer = RenderSystem::Create(&d->error);
            d->ready = d->renderer != nullptr;
            if (d->ready && samples > 1 && d->window.samples() < 2) {
                d->ready = false;
                d->error = "no multisampling on this GL";
            }
        }
    }
    d->window.MakeCurrent();
    return *d;
}

struct Result {
    double gameFps = 0, bareFps = 0;
    long triangles = 0;
    int drawCalls = 0;
};
// By logs, samples per pixel, shadow map, FXAA.
std::map<std::tuple<int, int, int, int>, Result>& Results() {
    static std::map<std::tuple<int, int, int, int>, Result> r;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Benchmark
// ---------------------------------------------------------------------------------------------

void BM_DrawLogs(benchmark::State& state) {
    const int logs = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    const bool shadows = state.range(2) != 0;
    const bool fxaa = state.range(3) != 0;
    Display& d = TheDisplay(samples);
    if (!d.ready) {
        state.SkipWithError(("no OpenGL display: " + d.error).c_str());
        return;
    }
    Engine::Get().ResetForTests();
    d.renderer->SetShadows(shadows);
    d.renderer->SetPostAntiAliasing(fxaa);
    Engine::Get().AddSystem(d.renderer);
    d.renderer->SetViewport(d.window.drawableWidth(), d.window.drawableHeight());
    Input::SetScreenSize(d.window.drawableWidth(), d.window.drawableHeight());
    SceneManager::Register("RenderBench", {nullptr, [logs](Scene& s) { BuildRenderDemoScene(s, logs); }});
    SceneManager::LoadScene("RenderBench");

    auto gameFrame = [&] {
        d.window.PumpEvents();
        Engine::Get().Frame(1.0 / 60.0);
        d.window.Swap();
    };
    for (int i = 0; i < 5; ++i) gameFrame();
    const RenderStats stats = d.renderer->stats();
    std::vector<RenderBatch> batches = d.renderer->LastBatches();
    auto bareFrame = [&] {
        d.window.PumpEvents();
        DrawBare(*d.renderer, batches);
        d.window.Swap();
    };
    for (int i = 0; i < 5; ++i) bareFrame();

    constexpr int kBlock = 5;
    double gameSeconds = 0, bareSeconds = 0;
    long frames = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) gameFrame();
        glFinish();
        Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) bareFrame();
        glFinish();
        Clock::time_point t2 = Clock::now();
        gameSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        frames += kBlock;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    Result r;
    r.gameFps = frames / gameSeconds;
    r.bareFps = frames / bareSeconds;
    r.triangles = stats.triangles;
    r.drawCalls = stats.drawCalls;
    Results()[{logs, samples, shadows ? 1 : 0, fxaa ? 1 : 0}] = r;
    state.counters["game_fps"] = r.gameFps;
    state.counters["bare_fps"] = r.bareFps;
    state.counters["ratio"] = r.gameFps / r.bareFps;
    state.counters["instances"] = stats.instances;
    state.counters["draws"] = stats.drawCalls;

    Engine::Get().RemoveSystem(d.renderer.get());
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_DrawLogs)
    ->ArgNames({"logs", "samples", "shadowmap", "fxaa"})
    ->Args({500, 0, 0, 0})
    ->Args({2000, 0, 0, 0})
    ->Args({5000, 0, 0, 0})
    ->Args({500, 4, 0, 0})
    ->Args({500, 0, 1, 0})
    // Smooth edges where multisampling is refused, as a window on a software GL draws them.
    ->Args({500, 0, 0, 1})
    ->Args({2000, 0, 0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
}  // namespace

// ---------------------------------------------------------------------------------------------
// main
// ---------------------------------------------------------------------------------------------

int main(int argc, char** argv) {
    PrepareProcessHeap();
    InstallEngineSystems();  // as the game's start-up does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!Results().empty()) {
        std::printf("\n%-6s %7s %9s %5s %10s %10s %7s %10s %6s   (540x960, log mesh %zu triangles)\n", "logs", "samples",
                    "shadowmap", "fxaa", "game fps", "bare fps", "ratio", "triangles", "draws", Meshes::Find("Log")->triangleCount());
        for (auto& [key, r] : Results()) {
            auto [n, samples, shadows, fxaa] = key;
            std::printf("%-6d %7d %9s %5s %10.1f %10.1f %7.2f %10ld %6d\n", n, samples, shadows ? "on" : "off",
                        fxaa ? "on" : "off", r.gameFps,
                        r.bareFps, r.gameFps / r.bareFps, r.triangles, r.drawCalls);
        }
    }
    for (auto& [samples, d] : Displays()) {
        d->window.MakeCurrent();
        d->renderer.reset();
        d->window.Close();
    }
    return 0;
}
