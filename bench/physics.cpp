// Physics cost: a pile of logs (capsules of radius 0.15 and height 1) poured into a walled bin,
// stepped through the engine (components, transforms, trigger comparison) and, in the same run,
// the same pile built straight on Bullet with the same settings. The figure that matters is the
// ratio engine / raw per physics step.
//
//   Pile layout      where the logs start (the same for both)
//   Raw Bullet       the pile without the engine
//   Engine           the pile as scene objects
//   Benchmark        both, stepped in alternating blocks so that machine load hits them alike
//   main             the ratio table at the end
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/platform/ProcessHeap.h"
#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr float kStep = 0.02f;  // the scenes' fixed step
constexpr int kSteps = 400;    // 8 simulated seconds: the pour and the pile (still moving at the end)
constexpr int kBlock = 20;      // steps per block before switching between engine and raw
constexpr float kRadius = 0.15f, kHeight = 1.0f;
constexpr float kBinHalf = 3.0f;  // a 6 m x 6 m floor
constexpr float kWallHeight = 16.0f;  // tall enough that 4,000 logs stay in

// ---------------------------------------------------------------------------------------------
// Pile layout
// ---------------------------------------------------------------------------------------------

struct Placement {
    Vector3 position;
    Quaternion rotation;
};

// Crib layers of lying logs, alternately along x and z, each slightly tilted, above the bin.
std::vector<Placement> Layout(int n) {
    std::vector<Placement> out;
    Random::InitState(7);
    const int across = 5, along = 14;  // per layer: 5 rows of 14 logs
    for (int i = 0; i < n; ++i) {
        int layer = i / (across * along), k = i % (across * along);
        float a = -kBinHalf + 0.6f + (k / along) * 1.15f;
        float b = -kBinHalf + 0.35f + (k % along) * 0.4f;
        float y = 1.0f + layer * 0.4f;
        bool alongX = layer % 2 == 0;
        Vector3 p = alongX ? Vector3(a, y, b) : Vector3(b, y, a);
        Quaternion q = Quaternion::Euler(Random::Range(-8.0f, 8.0f), (alongX ? 0.0f : 90.0f) + Random::Range(-8.0f, 8.0f), 0);
        out.push_back({p, q});
    }
    return out;
}

struct Wall {
    Vector3 center, size;
};
std::vector<Wall> Walls() {
    const float t = 0.2f, h = kWallHeight, s = 2 * kBinHalf;
    return {{{0, -0.5f, 0}, {s + 2 * t, 1, s + 2 * t}},
            {{kBinHalf + t / 2, h / 2, 0}, {t, h, s}},
            {{-kBinHalf - t / 2, h / 2, 0}, {t, h, s}},
            {{0, h / 2, kBinHalf + t / 2}, {s, h, t}},
            {{0, h / 2, -kBinHalf - t / 2}, {s, h, t}}};
}

// ---------------------------------------------------------------------------------------------
// Raw Bullet: the same world settings the engine uses (default collision configuration, dbvt
// broadphase, sequential impulse solver, friction 0.6, rolling friction 0.01 on bodies, the
// engine's damping for drag 0 and angular drag 0.05 at 0.02 s, and PhysicsWorld::TuneBullet: the
// closed-form capsule tests, rolling friction against scenery only, three solver passes, and
// TuneBody on every log), in Bullet's discrete world, one step of exactly kStep, solved by
// Bullet's sequential impulse solver, as the engine's worlds are.
// ---------------------------------------------------------------------------------------------

struct RawPile {
    btDefaultCollisionConfiguration config{PhysicsWorld::CollisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // The logs at the poses the engine's transforms hold, so both piles start bit for bit alike.
    explicit RawPile(const std::vector<Placement>& logs) {
        PhysicsWorld::TuneBullet(dispatcher, world);
        world.setGravity(btVector3(0, -9.81f, 0));
        for (const Wall& w : Walls()) {
            auto* shape = new btBoxShape(btVector3(w.size.x, w.size.y, w.size.z) * 0.5f);
            shapes.emplace_back(shape);
            auto* o = new btCollisionObject;
            o->setCollisionShape(shape);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(w.center.x, w.center.y, w.center.z)));
            o->setFriction(0.6f);
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            objects.emplace_back(o);
            // Bullet's usual filter for scenery: it never pairs with other scenery.
            world.addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            o->forceActivationState(ISLAND_SLEEPING);
        }
        auto* capsule = new btCapsuleShapeX(kRadius, kHeight - 2 * kRadius);
        shapes.emplace_back(capsule);
        btVector3 inertia;
        capsule->calculateLocalInertia(1.0f, inertia);
        const float angularDamping = 1.0f - std::pow(1.0f - 0.05f * kStep, 1.0f / kStep);
        for (const Placement& p : logs) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, capsule, inertia);
            info.m_friction = 0.6f;
            info.m_rollingFriction = 0.01f;
            info.m_startWorldTransform = btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                                                     btVector3(p.position.x, p.position.y, p.position.z));
            auto* body = new btRigidBody(info);
            body->setDamping(0, angularDamping);
            PhysicsWorld::TuneBody(*body);
            objects.emplace_back(body);
            world.addRigidBody(body);
        }
    }
    ~RawPile() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    void Step() { world.stepSimulation(kStep, 0, kStep); }
    int Awake() const {
        int n = 0;
        for (auto& o : objects) n += o->isActive() && !o->isStaticObject();
        return n;
    }
};

// ---------------------------------------------------------------------------------------------
// Engine: the same pile as scene objects with Rigidbody and CapsuleCollider components, stepped
// by whole engine frames of one fixed step each.
// ---------------------------------------------------------------------------------------------

std::vector<Placement> BuildEnginePile(int n) {
    Engine::Get().ResetForTests();
    Time::setFixedDeltaTime(kStep);
    for (const Wall& w : Walls()) {
        GameObject* g = GameObject::Create("Wall");
        g->transform()->setPosition(w.center);
        g->AddComponent<BoxCollider>()->setSize(w.size);
    }
    std::vector<Placement> placed;
    for (const Placement& p : Layout(n)) {
        GameObject* g = GameObject::Create("Log");
        g->transform()->SetPositionAndRotation(p.position, p.rotation);
        g->AddComponent<Rigidbody>();
        auto* c = g->AddComponent<CapsuleCollider>();
        c->setRadius(kRadius);
        c->setHeight(kHeight);
        c->setDirection(0);
        placed.push_back({g->transform()->position(), g->transform()->rotation()});
    }
    return placed;
}

// ---------------------------------------------------------------------------------------------
// Benchmark
// ---------------------------------------------------------------------------------------------

struct Result {
    double engineMs;    // a whole engine frame of one physics step
    double bulletMs;    // the Bullet step inside it
    double rawMs;       // the raw pile's step
    int engineAwake, rawAwake;
};
std::map<int, Result> results;

double Now() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_LogPile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RawPile raw(BuildEnginePile(n));
        PhysicsWorld& world = Engine::Get().activeScene()->Extension<PhysicsWorld>();
        world.ResetStats();
        double engineMs = 0, rawMs = 0;
        for (int done = 0; done < kSteps; done += kBlock) {
            double t0 = Now();
            for (int i = 0; i < kBlock; ++i) Engine::Get().Frame(kStep);
            double t1 = Now();
            for (int i = 0; i < kBlock; ++i) raw.Step();
            double t2 = Now();
            engineMs += t1 - t0;
            rawMs += t2 - t1;
        }
        Result r{engineMs / kSteps, world.stats().bulletMs / world.stats().steps, rawMs / kSteps,
                 world.stats().awakeBodies, raw.Awake()};
        results[n] = r;
        state.SetIterationTime((engineMs + rawMs) / 1000.0);
        state.counters["engine_ms_per_step"] = r.engineMs;
        state.counters["raw_ms_per_step"] = r.rawMs;
        state.counters["ratio"] = r.engineMs / r.rawMs;
        state.counters["bullet_in_engine_ms_per_step"] = r.bulletMs;
        state.counters["overhead_ratio"] = r.engineMs / r.bulletMs;
        state.counters["awake_at_end"] = r.engineAwake;
        Engine::Get().ResetForTests();
    }
}
BENCHMARK(BM_LogPile)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    // Both piles start alike, but a pile is chaotic: after a few dozen steps the two differ in the
    // last bits and later in which logs sleep when, so engine/raw carries that noise. The frame
    // against the Bullet step inside it is the engine's own cost on the very same pile.
    std::printf("\nms per physics step (%d steps of %.2f s)\n", kSteps, kStep);
    std::printf("%6s %11s %11s %9s %12s %13s %11s %10s\n", "logs", "engine", "raw", "eng/raw", "bullet in", "eng/bullet", "awake eng",
                "awake raw");
    for (auto& [n, r] : results)
        std::printf("%6d %11.3f %11.3f %9.3f %12.3f %13.3f %11d %10d\n", n, r.engineMs, r.rawMs, r.engineMs / r.rawMs, r.bulletMs,
                    r.engineMs / r.bulletMs, r.engineAwake, r.rawAwake);
    return 0;
}
