// The heaviest shipped level, Level10, played headless in process at its own level number (so it
// shows its own track layouts), with the sweeping player: the most logs on the field at once, and
// game seconds simulated per wall second over the whole level and over the stretch where the
// field is fullest (every frame with at least three quarters of the run's peak on it).
//
// One run per iteration, each with its own seed: the gates' rolls and the layout differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/EngineBenchMain.h"
#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "game/GameEvents.h"
#include "game/logs/PlayerManager.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataFile.h"

namespace {
constexpr const char* kLevel = "Level10";
constexpr int kLevelNumber = 10;
constexpr int kLevelCount = 10;  // the shipped catalogue
const char* kDataDir = "/tmp/timberyard-bench-track";

// A save that has reached level 10, as a player who won the nine before it has.
void SaveAtLevel() {
    std::filesystem::remove_all(kDataDir);
    std::filesystem::create_directories(kDataDir);
    PlayerData record;
    record.CreateNewData(kLevelCount);
    record.fakeLevelNumber = kLevelNumber;
    record.realLevelIndex = kLevelNumber - 1;
    PlayerDataFile(DataFolder::Path() + "/player.xr").Save(record);
}

// The sweeping player of --autoplay sweep: touch to start, swing across the screen while the
// truck shoots, touch again once the second truck is ready.
struct Sweeper {
    enum class Stage { Menu, Shooting, Waiting, Done } stage = Stage::Menu;
    double touchAt = 0.5, phaseStart = 0;
    bool held = false, ended = false;
    std::string level;  // the level number the game reported at the start
    void OnTrace(const nlohmann::json& e) {
        const std::string ev = e.value("ev", "");
        const std::string v = ev == GameEvents::kPhase || ev == GameEvents::kState ? e.value("value", "") : "";
        if (ev == EngineEvents::kAnalytics && e.value("report", "") == "level_started") level = e.value("level", "");
        if (ev == GameEvents::kPhase && v == "Second") {
            stage = Stage::Waiting;
            touchAt = Time::time() + 2.5;
        } else if ((ev == GameEvents::kPhase && v == "Third") || (ev == GameEvents::kState && (v == "Win" || v == "Lose"))) {
            stage = Stage::Done;
            Release();
            if (ev == GameEvents::kState) ended = true;
        }
    }
    void Release() {
        if (held) Input::QueuePointer({PointerPhase::Up, Input::pointerPosition()});
        held = false;
    }
    void Frame() {
        const double t = Time::time();
        const Vector2 centre{270, 960 * 0.35f};
        if ((stage == Stage::Menu || stage == Stage::Waiting) && t >= touchAt) {
            Input::QueuePointer({PointerPhase::Down, centre});
            held = true;
            stage = Stage::Shooting;
            phaseStart = t;
        } else if (stage == Stage::Shooting && held) {
            const float x = 540 * (0.5f + 0.3f * std::sin(static_cast<float>(t - phaseStart) * 2.1f));
            Input::QueuePointer({PointerPhase::Move, {x, centre.y}});
        }
    }
};

struct FrameCost {
    int logs;
    double wall;
};

void BM_HeaviestLevelSweep(benchmark::State& state) {
    BootInProcess({TIMBERYARD_CONTENT_DIR, kDataDir});
    double gameSeconds = 0, wallSeconds = 0, peakGame = 0, peakWall = 0;
    int peakLogs = 0, peakBodies = 0, peakAwake = 0, runs = 0;
    double sumPeaks = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Get().ResetForTests();  // input too: the UI's pointer routing listens afresh
        SaveAtLevel();
        SeedRandom(seed++);
        Sweeper player;
        Trace::SetListener([&](const nlohmann::json& e) { player.OnTrace(e); });
        if (std::string err = LoadStartScenes(kLevel); !err.empty()) {  // the lasting managers, then the level
            state.SkipWithError(err.c_str());
            break;
        }
        state.ResumeTiming();

        std::vector<FrameCost> frames;
        int runPeak = 0;
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!player.ended && Time::time() < 300) {
            player.Frame();
            HeadlessFrame();
            const auto now = std::chrono::steady_clock::now();
            PlayerManager* launcher = PlayerManager::sharedInstance.get();
            const int logs = launcher && launcher->woodParent ? launcher->woodParent->childCount() : 0;
            frames.push_back({logs, std::chrono::duration<double>(now - last).count()});
            last = now;
            if (logs > runPeak) {
                runPeak = logs;
                if (logs > peakLogs && launcher) {
                    peakLogs = logs;
                    if (PhysicsWorld* world = PhysicsWorld::For(launcher->gameObject())) {
                        peakBodies = static_cast<int>(world->bodyCount());
                        peakAwake = world->stats().awakeBodies;
                    }
                }
            }
        }
        if (player.level != std::to_string(kLevelNumber)) {
            state.SkipWithError(("played as level " + player.level).c_str());
            break;
        }
        wallSeconds += std::chrono::duration<double>(last - start).count();
        gameSeconds += Time::time();
        for (const FrameCost& f : frames)
            if (f.logs * 4 >= runPeak * 3) {
                peakGame += kHeadlessFrameSeconds;
                peakWall += f.wall;
            }
        sumPeaks += runPeak;
        ++runs;
        Trace::SetListener(nullptr);
    }
    state.counters["peak_logs"] = peakLogs;
    state.counters["mean_peak_logs"] = sumPeaks / std::max(runs, 1);
    state.counters["bodies_at_peak"] = peakBodies;
    state.counters["awake_at_peak"] = peakAwake;
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["game_s_per_wall_s_at_peak"] = peakGame / peakWall;
    state.counters["game_s_per_level"] = gameSeconds / std::max(runs, 1);
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_HeaviestLevelSweep)->Unit(benchmark::kMillisecond)->Iterations(8);
}  // namespace

PREPARED_BENCHMARK_MAIN();
