// A small physics scene for tests: boxes and capsules made in one line, whole physics steps, and a
// component that records the trigger reports its object receives.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineTest.h"

// Every report as "enter other" / "exit other", in the order received, on one shared list.
struct TriggerRecorder : ComponentBase<TriggerRecorder> {
    std::vector<std::string>* log = nullptr;
    bool* outsideFixedStep = nullptr;
    void OnTriggerEnter(Collider* other) override { Note("enter", other); }
    void OnTriggerExit(Collider* other) override { Note("exit", other); }
    void Note(const char* what, Collider* other) {
        if (outsideFixedStep && !Time::inFixedStep()) *outsideFixedStep = true;
        if (log) log->push_back(gameObject()->name + " " + what + " " + other->gameObject()->name);
    }
};

class PhysicsTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        EngineTest::SetUp();
        Time::setFixedDeltaTime(kStep);
    }
    // Frames of one fixed step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(kStep);
    }
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }

    Scene& scene() { return *Engine::Get().activeScene(); }
    PhysicsWorld& world() { return scene().Extension<PhysicsWorld>(); }

    static GameObject* Box(const std::string& name, Vector3 position, Vector3 size, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform()->setPosition(position);
        g->AddComponent<BoxCollider>()->setSize(size);
        return g;
    }
    static GameObject* Trigger(const std::string& name, Vector3 position, Vector3 size) {
        GameObject* g = Box(name, position, size);
        g->GetComponent<BoxCollider>()->setIsTrigger(true);
        return g;
    }
    // A log: a capsule lying along x, with a body.
    static GameObject* Log(const std::string& name, Vector3 position, float radius = 0.15f, float height = 1.0f) {
        GameObject* g = GameObject::Create(name);
        g->transform()->setPosition(position);
        g->AddComponent<Rigidbody>();
        auto* c = g->AddComponent<CapsuleCollider>();
        c->setRadius(radius);
        c->setHeight(height);
        c->setDirection(0);
        return g;
    }
    static GameObject* Floating(GameObject* g) {
        g->GetComponent<Rigidbody>()->setUseGravity(false);
        return g;
    }
    TriggerRecorder* Record(GameObject* g) {
        auto* r = g->AddComponent<TriggerRecorder>();
        r->log = &log;
        r->outsideFixedStep = &reportedOutsideFixedStep;
        return r;
    }

    std::vector<std::string> log;
    bool reportedOutsideFixedStep = false;
};

inline float Y(GameObject* g) { return g->transform()->position().y; }
inline float X(GameObject* g) { return g->transform()->position().x; }
