// Engine core costs on the hot paths of phase three: copying the log template, and many live
// routines stepped every frame.
#include <benchmark/benchmark.h>

#include "bench/EngineBenchMain.h"
#include "engine/core/Engine.h"

namespace {
// Stand-ins with the shape of a log's parts: settings, references into the tree and out of it.
struct PartA : ComponentBase<PartA> {
    // MakeLogTemplate points these two at children of the same template, so they are references
    // into the tree; destination stays unassigned.
    Ref<GameObject> fire, build;
    Ref<Transform> destination;
    float speed = 1, fireSpeed = 2, push = 0.5f;
    bool isBuilding = false, isFired = false;
    void Update() override { speed += 0.0f; }
};
struct PartB : ComponentBase<PartB> {
    float mass = 1;
    Vector3 velocity;
};
struct PartC : ComponentBase<PartC> {
    float radius = 0.15f, height = 1;
};
// A non-empty vector needs heap memory of its own in each copy, a cost the plain numbers above
// don't have.
struct PartD : ComponentBase<PartD> {
    std::vector<std::string> triggers{"build"};
    Ref<PartA> owner;
};

GameObject* MakeLogTemplate() {
    auto* t = GameObject::Create("Log", Engine::Get().templateScene());
    auto* fire = GameObject::Create("Fire", t->transform());
    auto* build = GameObject::Create("Build", t->transform());
    fire->SetActive(false);
    build->SetActive(false);
    auto* a = t->AddComponent<PartA>();
    a->fire = fire;
    a->build = build;
    t->AddComponent<PartB>();
    t->AddComponent<PartC>();
    t->AddComponent<PartD>()->owner = a;
    return t;
}

void BM_CopyLogTemplate(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Clearing the engine and rebuilding the template stay off the clock. Without the reset,
        // the second iteration would start with the first one's copies still alive.
        state.PauseTiming();
        Engine::Get().ResetForTests();
        GameObject* tmpl = MakeLogTemplate();
        auto* parent = GameObject::Create("Logs");
        state.ResumeTiming();
        // Copies stand in rows of ten: i = 37 goes to x 7, z 3, so 10,000 copies fill 1,000 rows.
        for (int i = 0; i < copies; ++i)
            benchmark::DoNotOptimize(Instantiate(tmpl, Vector3{float(i % 10), 0, float(i / 10)}, Quaternion::identity(), parent->transform()));
    }
    state.SetItemsProcessed(state.iterations() * copies);
    // The 10,000 is fixed text, tied by hand to the Arg below.
    state.SetLabel("log-like template: 3 objects, 5 components on the root, 10,000 copies per iteration");
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_CopyLogTemplate)->Arg(10000)->Unit(benchmark::kMillisecond);

struct Walker : ComponentBase<Walker> {
    // The co_await hands control back once per step; without it the endless loop would never
    // return.
    Routine Walk() {
        for (;;) {
            transform()->Translate({0, 0, 0.01f});
            co_await NextFrame{};
        }
    }
    // At 1/60 s a frame, 0.5 s is about 30 frames between wake-ups.
    Routine Wait() {
        for (;;) co_await WaitForSeconds(0.5f);
    }
};

void BM_LiveRoutinesPerFrame(benchmark::State& state) {
    Engine::Get().ResetForTests();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* w = GameObject::Create("w")->AddComponent<Walker>();
        // Odd indices walk and even ones wait, so n = 10,000 gives 5,000 of each.
        if (i % 2) w->StartCoroutine("walk", w->Walk());
        else w->StartCoroutine("wait", w->Wait());
    }
    // One untimed frame keeps first-frame work out of the measurement.
    Engine::Get().Frame(1.0 / 60.0);
    for (auto _ : state) Engine::Get().Frame(1.0 / 60.0);
    state.SetLabel(std::to_string(n) + " routines, half stepping every frame, half waiting 0.5 s");
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_LiveRoutinesPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace

// The macro ends in a bare declaration of main, which this semicolon completes.
ENGINE_BENCHMARK_MAIN();
