// A level played in a window: Level10 (the heaviest) with the `steer` player, drawn by the game's
// renderer into a 540 x 960 window, frame after frame as a window run paces them (60 a second,
// the rest of each frame slept out), each frame advancing 1/60 s so every run plays the same
// frames. The figure is the distribution of frame times (events, the engine frame with its
// drawing, the swap): the 99th percentile must stay inside a 60 Hz frame, 16.7 ms.
//
// Needs a display with OpenGL 3.3: run under `xvfb-run -a -s "-screen 0 1080x1920x24"`. Mesa's
// software rasteriser gets LP_NUM_THREADS=2 unless told otherwise (a small machine's cores).
// Without a display the case is skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/ProcessHeap.h"
#include "app/Autoplay.h"
#include "app/Boot.h"
#include "bench/support/PlayedLevel.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/SceneLibrary.h"
#include "engine/render/GameWindow.h"
#include "engine/render/RenderSystem.h"

namespace {
using Clock = std::chrono::steady_clock;
const char* kDataDir = "/tmp/timberyard-bench-window";
const char* kLevel = "Level10";
constexpr double kFrame = 1.0 / 60.0;
constexpr double kMaxGameSeconds = 180;

struct Figures {
    int frames = 0, over = 0;
    double p50 = 0, p90 = 0, p99 = 0, worst = 0, mean = 0;
    bool won = false;
    std::string breakdown;  // the slowest frames against middling ones
};
Figures figures;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_Level10InAWindow(benchmark::State& state) {
    BootInProcess({TIMBERYARD_CONTENT_DIR, kDataDir});
    Debug::SetQuiet(true);
    GameWindow window;
    WindowDesc desc;
    desc.samples = 4;  // as the game asks (a software GL opens without)
    desc.title = "Timberyard window benchmark";
    std::string error;
    if (!window.Open(desc, &error)) {
        state.SkipWithError(("no OpenGL display: " + error).c_str());
        return;
    }
    std::shared_ptr<RenderSystem> renderer = RenderSystem::Create(&error);
    if (!renderer) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    // As the game's window: refused multisampling, the edges are smoothed by the cheap pass.
    renderer->SetPostAntiAliasing(window.samples() < 2);
    state.counters["smoothing"] = window.samples() < 2 ? 1 : 0;
    for (auto _ : state) {
        Engine::Get().ResetForTests();
        std::filesystem::remove_all(kDataDir);
        std::filesystem::create_directories(kDataDir);
        SeedRandom(1);
        Engine::Get().AddSystem(renderer);
        Input::SetScreenSize(window.drawableWidth(), window.drawableHeight());
        std::unique_ptr<Autoplay> player = Autoplay::Make("steer", 1);
        PlayedLevel play;
        play.Listen(*player);
        SceneManager::LoadScene("Splash");
        if (GameObject* menu = SceneLibrary::Default().Template("PauseMenu")) DontDestroyOnLoad(Instantiate(menu));
        SceneManager::LoadScene(kLevel);
        std::vector<double> ms;
        std::vector<RenderStats> drawn;
        std::vector<double> frameMs;  // the engine frame alone (its drawing calls included), without the swap
        Clock::time_point deadline = Clock::now();
        const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        while (!play.ended && Time::unscaledTime() < kMaxGameSeconds) {
            const Clock::time_point t0 = Clock::now();
            window.PumpEvents();
            player->Frame(Time::unscaledTime());
            renderer->SetViewport(window.drawableWidth(), window.drawableHeight());
            const Clock::time_point tf = Clock::now();
            Engine::Get().Frame(kFrame);
            const Clock::time_point ts = Clock::now();
            window.Swap();
            const Clock::time_point t1 = Clock::now();
            frameMs.push_back(std::chrono::duration<double, std::milli>(ts - tf).count());
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            drawn.push_back(renderer->stats());
            // Paced as a window run paces: a late frame starts the next one at once.
            deadline += interval;
            if (deadline > t1) std::this_thread::sleep_until(deadline);
            else deadline = t1;
        }
        Trace::SetListener(nullptr);
        Engine::Get().RemoveSystem(renderer.get());
        Figures f;
        f.frames = static_cast<int>(ms.size());
        for (double m : ms) {
            f.mean += m / static_cast<double>(ms.size());
            f.over += m > 1000 * kFrame;
            f.worst = std::max(f.worst, m);
        }
        f.p50 = Percentile(ms, 0.50);
        f.p90 = Percentile(ms, 0.90);
        f.p99 = Percentile(ms, 0.99);
        f.won = play.won;
        // What the slowest frames draw against a middling one: where their time goes.
        {
            std::vector<size_t> order(ms.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ms[a] < ms[b]; });
            auto row = [&](const char* what, size_t from, size_t to) {
                double t = 0, engine = 0, calls = 0, inst = 0, tris = 0, parts = 0, glyphs = 0, frame = 0;
                for (size_t k = from; k < to; ++k) {
                    const size_t i = order[k];
                    const RenderStats& r = drawn[i];
                    t += ms[i], engine += frameMs[i], calls += r.drawCalls, inst += r.instances, tris += r.triangles, parts += r.particles,
                        glyphs += r.glyphs, frame += static_cast<double>(i);
                }
                const double n = static_cast<double>(std::max<size_t>(to - from, 1));
                char line[200];
                std::snprintf(line, sizeof line, "%-12s %8.2f %9.2f %6.0f %10.0f %10.0f %10.0f %7.0f %9.0f\n", what, t / n, engine / n, calls / n,
                              inst / n, tris / n, parts / n, glyphs / n, frame / n);
                f.breakdown += line;
            };
            char head[200];
            std::snprintf(head, sizeof head, "%-12s %8s %9s %6s %10s %10s %10s %7s %9s\n", "frames", "ms", "engine ms", "draws", "instances",
                          "triangles", "particles", "glyphs", "at frame");
            f.breakdown += head;
            const size_t n = order.size();
            row("middle 10%", n * 45 / 100, n * 55 / 100);
            row("slowest 1%", n * 99 / 100, n);
        }
        figures = f;
        state.counters["p50_ms"] = f.p50;
        state.counters["p99_ms"] = f.p99;
        state.counters["frames"] = f.frames;
        state.counters["over_16.7ms"] = f.over;
        state.SetIterationTime(static_cast<double>(f.frames) * kFrame);
    }
    Engine::Get().ResetForTests();
    renderer.reset();
    window.Close();
}
BENCHMARK(BM_Level10InAWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    PrepareProcessHeap();
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.frames == 0) return 0;
    std::printf("\n%s in a 540x960 window, steer, seed 1, LP_NUM_THREADS=%s: frame times in ms\n", kLevel, std::getenv("LP_NUM_THREADS"));
    std::printf("%7s %7s %7s %7s %7s %7s %10s %5s\n", "frames", "mean", "p50", "p90", "p99", "worst", ">16.7 ms", "won");
    std::printf("%7d %7.2f %7.2f %7.2f %7.2f %7.2f %10d %5s\n", figures.frames, figures.mean, figures.p50, figures.p90, figures.p99,
                figures.worst, figures.over, figures.won ? "yes" : "no");
    std::printf("\nwhere the time goes (engine ms: the engine frame with its drawing calls, without the swap)\n%s", figures.breakdown.c_str());
    return 0;
}
