// What the answers to the player's moves cost a frame at their busiest: 500 logs on the field
// (objects in the frame's lists, as many as a full phase one holds), and every frame 20 gate cuts
// over four gates, 8 logs into pits and 4 into fire, with a wall, a bonus line and a finished item
// every half second: far more than a level ever asks at once. Arg 0 is the same frame with the
// manager and its effects present and no event: the difference is the answers' own share.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/EngineBenchMain.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "game/ui/FeedbackManager.h"

namespace {
constexpr int kLogs = 500;
constexpr double kFrame = 1.0 / 60.0;

ParticleSystem* Effect(GameObject* root, const char* name, int seed, int maxParticles, float life) {
    auto* ps = GameObject::Create(name, root->transform())->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    ps->rateOverTime = 0;
    ps->simulationSpace = ParticleSimulationSpace::World;
    ps->shape = ParticleShape::Sphere;
    ps->shapeRadius = 0.3f;
    ps->startLifetime = {life * 0.6f, life};
    ps->startSpeed = {1.0f, 4.0f};
    ps->gravityModifier = 0.5f;
    ps->maxParticles = maxParticles;
    ps->useAutoRandomSeed = false;
    ps->randomSeed = seed;
    return ps;
}

FeedbackManager* Build() {
    Engine::Get().ResetForTests();
    Time::setTimeScale(1);
    Random::InitState(1);
    for (int i = 0; i < kLogs; ++i)
        GameObject::Create("Log")->transform()->setPosition({static_cast<float>(i % 6), 0, static_cast<float>(i / 6)});
    Engine::AwakeBatch batch;
    GameObject* root = GameObject::Create("Answers");
    auto* fb = root->AddComponent<FeedbackManager>();
    for (int k = 0; k < 8; ++k)
        fb->popLabels.push_back(GameObject::Create("Pop" + std::to_string(k), root->transform())->AddComponent<TextLabel>());
    fb->flash = Effect(root, "Flash", 1, 12, 0.18f);
    fb->puff = Effect(root, "Puff", 2, 200, 0.6f);
    fb->smoke = Effect(root, "Smoke", 3, 200, 0.8f);
    fb->burst = Effect(root, "Burst", 4, 180, 1.2f);
    fb->sparkle = Effect(root, "Sparkle", 5, 160, 0.9f);
    for (int k = 0; k < 4; ++k) fb->confetti.push_back(Effect(root, "Confetti", 10 + k, 400, 3.2f));
    return fb;
}

void BM_AnswersFrame(benchmark::State& state) {
    FeedbackManager* fb = Build();
    const bool busy = state.range(0) != 0;
    long frame = 0;
    auto events = [&] {
        if (!busy) return;
        for (int c = 0; c < 20; ++c) fb->GateCut({static_cast<float>(c % 4), 0, 8}, 100 + c % 4, 3);
        for (int c = 0; c < 8; ++c) fb->LogLostToPit({1, 0, static_cast<float>(c)});
        for (int c = 0; c < 4; ++c) fb->LogLostToFire({-1, 0, static_cast<float>(c)});
        if (frame % 30 == 0) {
            fb->WallBroken({0, 0, 12});
            fb->BonusLineReached({0, 5, 30}, "X3");
            fb->ItemFinished({0, 0, 30}, "BUILT!");
        }
    };
    for (int i = 0; i < 240; ++i, ++frame) {  // warmed up: every pool and effect at its steady fill
        events();
        Engine::Get().Frame(kFrame);
    }
    for (auto _ : state) {
        events();
        Engine::Get().Frame(kFrame);
        ++frame;
    }
    long live = 0;
    for (ParticleSystem* ps : ParticleSystem::Live()) live += ps->particleCount();
    state.counters["particles"] = static_cast<double>(live);
    state.counters["pops"] = fb->livePops();
    state.SetLabel(busy ? "answering every event" : "no events");
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_AnswersFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}  // namespace

ENGINE_BENCHMARK_MAIN();
