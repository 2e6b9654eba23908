// The levels played in a window: each shipped level (or those named with --levels=Level08,Level13)
// with the `steer` player, drawn by the game's renderer into a 540 x 960 window, frame after frame
// as a window run paces them (60 a second, the rest of each frame slept out), each frame advancing
// 1/60 s so every run plays the same frames. The figures are the frame times (events, the engine
// frame with its drawing, the swap) per level and per phase of play (the menu before the first
// shot, then First, Second, Third): the 99th percentile of each must stay inside a 60 Hz frame,
// 16.7 ms.
//
// Needs a display with OpenGL 3.3: run under `xvfb-run -a -s "-screen 0 1080x1920x24"`. Mesa's
// software rasteriser gets LP_NUM_THREADS=2 unless told otherwise (a small machine's cores).
// Without a display the cases are skipped. The first level drawn also pays for the GL driver's
// first compiles; --warm-up=Level01 plays a level first and leaves it out of the figures.
// --shots=DIR writes the same frames of each level as PNGs (every 300th from the 150th), to set
// two builds' pictures side by side; the figures of such a run are not ones to quote.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <ctime>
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
#include "engine/render/ScreenCapture.h"
#include "game/GameEvents.h"

namespace {
using Clock = std::chrono::steady_clock;
const char* kDataDir = "/tmp/timberyard-bench-window";
constexpr double kFrame = 1.0 / 60.0;
constexpr double kMaxGameSeconds = 180;
const char* const kPhases[] = {"menu", "First", "Second", "Third"};

struct Figures {
    int frames = 0, over = 0;
    double p50 = 0, p90 = 0, p99 = 0, worst = 0, mean = 0;
    double cpu = 0;  // mean CPU ms a frame, every thread of the process (the rasteriser's too)
};

// CPU time of the whole process: on a loaded machine the wall clock also counts the neighbours,
// this counts only the work of the frame.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
struct LevelFigures {
    std::string level;
    bool won = false;
    Figures all;
    Figures phase[4];
    std::string breakdown;  // the slowest frames against middling ones
};
std::vector<LevelFigures> results;
std::string shotsDir;  // --shots=DIR: PNGs of fixed frames, to compare two builds' pictures
constexpr int kShotEvery = 300;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

Figures Summary(const std::vector<double>& ms, const std::vector<double>& cpu) {
    Figures f;
    for (double c : cpu) f.cpu += c / static_cast<double>(std::max<size_t>(cpu.size(), 1));
    f.frames = static_cast<int>(ms.size());
    for (double m : ms) {
        f.mean += m / static_cast<double>(ms.size());
        f.over += m > 1000 * kFrame;
        f.worst = std::max(f.worst, m);
    }
    f.p50 = Percentile(ms, 0.50);
    f.p90 = Percentile(ms, 0.90);
    f.p99 = Percentile(ms, 0.99);
    return f;
}

int PhaseIndex(const std::string& value) {
    for (int k = 1; k < 4; ++k)
        if (value == kPhases[k]) return k;
    return 0;
}

// The window and its renderer, made once and kept over every level (as a player's session keeps
// them from level to level).
struct Display {
    GameWindow window;
    std::shared_ptr<RenderSystem> renderer;
    std::string error;
    bool tried = false;
    bool Ready() {
        if (tried) return renderer != nullptr;
        tried = true;
        WindowDesc desc;
        desc.samples = 4;  // as the game asks (a software GL opens without)
        desc.title = "Timberyard window benchmark";
        if (!window.Open(desc, &error)) {
            error = "no OpenGL display: " + error;
            return false;
        }
        renderer = RenderSystem::Create(&error);
        if (!renderer) {
            error = "no renderer: " + error;
            return false;
        }
        // As the game's window: refused multisampling, the edges are smoothed by the cheap pass.
        renderer->SetPostAntiAliasing(window.samples() < 2);
        return true;
    }
};
Display& TheDisplay() {
    static Display d;
    return d;
}

void PlayInAWindow(benchmark::State& state, const std::string& level, bool keep) {
    Display& d = TheDisplay();
    if (!d.Ready()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    GameWindow& window = d.window;
    std::shared_ptr<RenderSystem>& renderer = d.renderer;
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
        int phase = 0;
        Trace::SetListener([&](const nlohmann::json& e) {
            const std::string ev = e.value("ev", "");
            if (ev == GameEvents::kState) {
                const std::string v = e.value("value", "");
                if (v == "Win" || v == "Lose") play.ended = true, play.won = v == "Win";
            } else if (ev == GameEvents::kPhase) {
                phase = PhaseIndex(e.value("value", ""));
            }
            player->OnTrace(e);
        });
        SceneManager::LoadScene("Splash");
        if (GameObject* menu = SceneLibrary::Default().Template("PauseMenu")) DontDestroyOnLoad(Instantiate(menu));
        SceneManager::LoadScene(level);
        std::vector<double> ms, byPhase[4], cpu, cpuByPhase[4];
        std::vector<RenderStats> drawn;
        std::vector<double> frameMs;  // the engine frame alone (its drawing calls included), without the swap
        Clock::time_point deadline = Clock::now();
        const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        while (!play.ended && Time::unscaledTime() < kMaxGameSeconds) {
            const Clock::time_point t0 = Clock::now();
            const double c0 = ProcessCpuMs();
            const int framePhase = phase;  // the phase this frame starts in
            window.PumpEvents();
            player->Frame(Time::unscaledTime());
            renderer->SetViewport(window.drawableWidth(), window.drawableHeight());
            const Clock::time_point tf = Clock::now();
            Engine::Get().Frame(kFrame);
            const Clock::time_point ts = Clock::now();
            if (!shotsDir.empty() && ms.size() % kShotEvery == kShotEvery / 2) {
                // The same frame of play in every build (each frame advances 1/60 s). Writing it
                // costs those frames their time: a run with pictures is not one to quote.
                Texture2D shot(window.drawableWidth(), window.drawableHeight());
                shot.ReadPixels(0, 0, shot.width(), shot.height(), 0, 0);
                char name[64];
                std::snprintf(name, sizeof name, "/%s-%05zu.png", level.c_str(), ms.size());
                std::string error;
                if (!ScreenCapture::SaveImage(shot, shotsDir + name, &error)) std::fprintf(stderr, "bench_window: %s\n", error.c_str());
                deadline = Clock::now();
            }
            window.Swap();
            const Clock::time_point t1 = Clock::now();
            // The rasteriser's threads finish their part of this frame inside the swap.
            cpu.push_back(ProcessCpuMs() - c0);
            cpuByPhase[framePhase].push_back(cpu.back());
            frameMs.push_back(std::chrono::duration<double, std::milli>(ts - tf).count());
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            byPhase[framePhase].push_back(ms.back());
            drawn.push_back(renderer->stats());
            // Paced as a window run paces: a late frame starts the next one at once.
            deadline += interval;
            if (deadline > t1) std::this_thread::sleep_until(deadline);
            else deadline = t1;
        }
        Trace::SetListener(nullptr);
        Engine::Get().RemoveSystem(renderer.get());
        LevelFigures f;
        f.level = level;
        f.won = play.won;
        f.all = Summary(ms, cpu);
        for (int k = 0; k < 4; ++k) f.phase[k] = Summary(byPhase[k], cpuByPhase[k]);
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
                std::snprintf(line, sizeof line, "%-8s %-12s %8.2f %9.2f %6.0f %10.0f %10.0f %10.0f %7.0f %9.0f\n", level.c_str(), what,
                              t / n, engine / n, calls / n, inst / n, tris / n, parts / n, glyphs / n, frame / n);
                f.breakdown += line;
            };
            const size_t n = order.size();
            row("middle 10%", n * 45 / 100, n * 55 / 100);
            row("slowest 1%", n * 99 / 100, n);
        }
        if (keep) results.push_back(f);
        state.counters["p50_ms"] = f.all.p50;
        state.counters["p99_ms"] = f.all.p99;
        state.counters["frames"] = f.all.frames;
        state.counters["over_16.7ms"] = f.all.over;
        state.SetIterationTime(static_cast<double>(f.all.frames) * kFrame);
    }
    Engine::Get().ResetForTests();
}

// The shipped levels, in their order: LevelNN scenes of the content folder.
std::vector<std::string> ShippedLevels() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TIMBERYARD_CONTENT_DIR) + "/scenes")) {
        const std::string name = e.path().stem().string();
        if (e.path().extension() == ".json" && name.size() == 7 && name.rfind("Level", 0) == 0 && std::isdigit(name[5]) &&
            std::isdigit(name[6]))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) out.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

void PrintFigures(const Figures& f, const char* level, const char* phase, const char* won) {
    std::printf("%-8s %-7s %7d %7.2f %7.2f %7.2f %7.2f %7.2f %9d %7.2f %5s\n", level, phase, f.frames, f.mean, f.p50, f.p90, f.p99,
                f.worst, f.over, f.cpu, won);
}
}  // namespace

int main(int argc, char** argv) {
    PrepareProcessHeap();
    setenv("LP_NUM_THREADS", "2", 0);
    // Our own options first; the rest are Google Benchmark's.
    std::vector<std::string> levels;
    std::string warmUp;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--levels=", 0) == 0) levels = Split(a.substr(9));
        else if (a.rfind("--warm-up=", 0) == 0) warmUp = a.substr(10);
        else if (a.rfind("--shots=", 0) == 0) shotsDir = a.substr(8);
        else rest.push_back(argv[i]);
    }
    if (levels.empty()) levels = ShippedLevels();
    int restCount = static_cast<int>(rest.size());
    BootInProcess({TIMBERYARD_CONTENT_DIR, kDataDir});
    Debug::SetQuiet(true);
    if (!warmUp.empty())
        benchmark::RegisterBenchmark(("BM_WarmUp/" + warmUp).c_str(), [warmUp](benchmark::State& s) { PlayInAWindow(s, warmUp, false); })
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const std::string& level : levels)
        benchmark::RegisterBenchmark(("BM_InAWindow/" + level).c_str(), [level](benchmark::State& s) { PlayInAWindow(s, level, true); })
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Display& d = TheDisplay();
    if (d.renderer) {
        d.renderer.reset();  // GL objects go while their context still exists
        d.window.Close();
    }
    if (results.empty()) return 0;
    std::printf("\nlevels in a 540x960 window, steer, seed 1, LP_NUM_THREADS=%s: frame times in ms, per phase of play\n",
                std::getenv("LP_NUM_THREADS"));
    std::printf("%-8s %-7s %7s %7s %7s %7s %7s %7s %9s %7s %5s\n", "level", "phase", "frames", "mean", "p50", "p90", "p99", "worst", ">16.7ms",
                "cpu ms", "won");
    for (const LevelFigures& f : results) {
        PrintFigures(f.all, f.level.c_str(), "all", f.won ? "yes" : "no");
        for (int k = 0; k < 4; ++k)
            if (f.phase[k].frames > 0) PrintFigures(f.phase[k], f.level.c_str(), kPhases[k], "");
    }
    std::printf("\nwhere the time goes (engine ms: the engine frame with its drawing calls, without the swap)\n");
    std::printf("%-8s %-12s %8s %9s %6s %10s %10s %10s %7s %9s\n", "level", "frames", "ms", "engine ms", "draws", "instances", "triangles",
                "particles", "glyphs", "at frame");
    for (const LevelFigures& f : results) std::printf("%s", f.breakdown.c_str());
    return 0;
}
