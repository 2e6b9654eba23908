// Particle cost per frame: 200 effects of 50 live particles each (a busy level: every log on fire
// and confetti everywhere), stepped through whole engine frames, and the renderer's read of the
// quads on its own.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/EngineBenchMain.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace {
constexpr int kSystems = 200;
constexpr double kFrame = 1.0 / 60.0;

// 50 a second living a second: 50 live particles each once warmed up.
std::vector<ParticleSystem*> MakeEffects(ParticleSimulationSpace space) {
    Engine::Get().ResetForTests();
    Time::setTimeScale(1);
    Random::InitState(1);
    std::vector<ParticleSystem*> out;
    for (int i = 0; i < kSystems; ++i) {
        GameObject* g = GameObject::Create("Fire");
        g->transform()->setPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->rateOverTime = 50;
        ps->startLifetime = 1.0f;
        ps->startSpeed = {1.0f, 2.0f};
        ps->startSize = {0.1f, 0.3f};
        ps->gravityModifier = 0.2f;
        ps->simulationSpace = space;
        out.push_back(ps);
    }
    for (int i = 0; i < 120; ++i) Engine::Get().Frame(kFrame);
    return out;
}

void BM_ParticleFrame(benchmark::State& state) {
    auto space = state.range(0) ? ParticleSimulationSpace::World : ParticleSimulationSpace::Local;
    auto systems = MakeEffects(space);
    for (auto _ : state) Engine::Get().Frame(kFrame);
    long live = 0;
    for (auto* ps : systems) live += ps->particleCount();
    state.counters["particles"] = static_cast<double>(live);
    state.SetLabel(state.range(0) ? "world space" : "local space");
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_ParticleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the renderer does once a frame: every live particle as a world-space quad.
void BM_ParticleQuads(benchmark::State& state) {
    auto space = state.range(0) ? ParticleSimulationSpace::World : ParticleSimulationSpace::Local;
    auto systems = MakeEffects(space);
    std::vector<ParticleQuad> quads;
    quads.reserve(kSystems * 64);
    for (auto _ : state) {
        quads.clear();
        for (auto* ps : systems) ps->GetQuads(quads);
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["quads"] = static_cast<double>(quads.size());
    state.SetLabel(state.range(0) ? "world space" : "local space");
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_ParticleQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An engine frame with the same 200 objects and no effects: the frame's own share of the cost.
void BM_EmptyFrame(benchmark::State& state) {
    Engine::Get().ResetForTests();
    for (int i = 0; i < kSystems; ++i) GameObject::Create("Empty");
    for (auto _ : state) Engine::Get().Frame(kFrame);
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

ENGINE_BENCHMARK_MAIN();
