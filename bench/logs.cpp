// Logs in play: the cost of one frame with N free logs on the ground (each log's frame tick, its
// nudges and extra weight, and the physics under them), of shooting a log from the template, and
// of copying the shipped log template with its body and without it (its body and collider taken
// off, as a log frozen in a stack has them): the copy, its waking, and the physics world building
// its body before the next step.
#include <benchmark/benchmark.h>

#include "app/Boot.h"
#include "bench/EngineBenchMain.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/logs/WoodPiece.h"

namespace {
GameObject* LogTemplate() {
    GameObject* log = GameObject::Create("Log", Engine::Get().templateScene());
    auto* wood = log->AddComponent<WoodPiece>();
    wood->speed = 6;
    wood->fireSpeed = 1.2f;
    wood->littlePushPower = 0.2f;
    wood->pushTime = 1;
    log->AddComponent<Rigidbody>();
    auto* capsule = log->AddComponent<CapsuleCollider>();
    capsule->setRadius(0.15f);
    capsule->setHeight(1.0f);
    capsule->setDirection(0);
    log->AddComponent<Animator>();
    GameObject::Create("Fire", log->transform())->SetActive(false);
    GameObject::Create("BuildEffect", log->transform())->SetActive(false);
    return log;
}

void Reset() {
    Debug::SetQuiet(true);
    Engine::Get().ResetForTests();
    Time::setTimeScale(1);
    Random::InitState(1);
    Engine::Get().activeScene()->settings.SetLayersCollide(9, 9, false);
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->setPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->setSize({200, 1, 200});
}
}  // namespace

static void BM_FrameWithFreeLogs(benchmark::State& state) {
    Reset();
    GameObject* tmpl = LogTemplate();
    Transform* parent = GameObject::Create("Logs")->transform();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        Instantiate(tmpl, {static_cast<float>(i % 20) - 10.0f, 0.5f + 0.4f * (i / 20), 0}, Quaternion::identity(), parent);
    for (int i = 0; i < 120; ++i) HeadlessFrame();  // settle
    for (auto _ : state) HeadlessFrame();
    state.SetLabel("logs " + std::to_string(n));
}
BENCHMARK(BM_FrameWithFreeLogs)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

static void BM_ShootOneLog(benchmark::State& state) {
    Reset();
    GameObject* tmpl = LogTemplate();
    Transform* parent = GameObject::Create("Logs")->transform();
    int made = 0;
    for (auto _ : state) {
        GameObject* log = Instantiate(tmpl, {0, 1, 0}, tmpl->transform()->rotation(), parent);
        log->GetComponent<Rigidbody>()->AddForce({0, 2, 5}, ForceMode::Impulse);
        if (++made % 50 == 0) {
            state.PauseTiming();
            for (int i = 0; i < parent->childCount(); ++i) Destroy(parent->GetChild(i)->gameObject());
            HeadlessFrame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ShootOneLog)->Unit(benchmark::kMicrosecond);
static void BM_CopyShippedLogTemplate(benchmark::State& state) {
    const bool withBody = state.range(0) != 0;
    BootInProcess({TIMBERYARD_CONTENT_DIR, "/tmp/timberyard-bench-logs"});
    Reset();
    const GameObject* shipped = SceneLibrary::Default().Template("Log");
    if (!shipped) {
        state.SkipWithError("no Log template in the shipped content");
        return;
    }
    // The comparison is only worth its name with the real template: a log with its body.
    if (!shipped->GetComponent<Rigidbody>() || !shipped->GetComponent<CapsuleCollider>()) {
        state.SkipWithError("the shipped Log template has no body or no collider");
        return;
    }
    const GameObject* tmpl = shipped;
    if (!withBody) {  // a stored copy of the template without its body and collider
        Transform* store = GameObject::Create("Bodiless", Engine::Get().templateScene())->transform();
        GameObject* bare = Instantiate(shipped, store);
        DestroyImmediate(bare->GetComponent<Rigidbody>());
        DestroyImmediate(bare->GetComponent<CapsuleCollider>());
        if (bare->GetComponent<Rigidbody>() || bare->GetComponent<CapsuleCollider>()) {
            state.SkipWithError("the bodiless copy still has a body");
            return;
        }
        tmpl = bare;
    }
    Transform* parent = GameObject::Create("Logs")->transform();
    PhysicsWorld& world = Engine::Get().activeScene()->Extension<PhysicsWorld>();
    constexpr int kBatch = 100;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(Instantiate(tmpl, {static_cast<float>(i % 10), 1, static_cast<float>(i / 10)},
                                                 Quaternion::identity(), parent));
        world.Flush();
        state.PauseTiming();
        for (int i = 0; i < parent->childCount(); ++i) Destroy(parent->GetChild(i)->gameObject());
        HeadlessFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(withBody ? "shipped Log template, with its body" : "shipped Log template, body and collider taken off");
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_CopyShippedLogTemplate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

ENGINE_BENCHMARK_MAIN();
