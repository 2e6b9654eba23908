// A small level built in code for the launcher, drag input, log and stack tests: a ground, two
// trucks with creation points and arrows, a log parent, a supply pile off to the side and a
// gathering stack with a trigger right in front of truck 1, the level's managers, and the log
// template (body, capsule, animator, two effect children). Real engine, real physics.
#pragma once


#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "game/audio/HapticManager.h"
#include "game/flow/GameManager.h"
#include "game/logs/InputManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/logs/WoodStack.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TraceRecorder.h"

// Runs a call once inside the next physics tick, where the engine's delta time is the fixed step
// (the drag input drives the launcher from there).
struct FixedStepCall : ComponentBase<FixedStepCall> {
    std::function<void()> call;
    void FixedUpdate() override {
        if (!call) return;
        auto c = std::move(call);
        call = nullptr;
        c();
    }
};

struct LevelOptions {
    bool aiming = false;
    bool gameManager = true;
    bool input = true;
    int supply = 10;
    bool secondStackTrigger = true;
};

struct Level {
    GameManager* gm = nullptr;
    PlayerManager* pm = nullptr;
    InputManager* input = nullptr;
    WoodStack* first = nullptr;
    WoodStack* second = nullptr;
    Transform* woodParent = nullptr;
    Transform *truck1 = nullptr, *truck2 = nullptr;
    Transform *arrow = nullptr, *arrow2 = nullptr;
    Transform *point1 = nullptr, *point2 = nullptr;
    TextLabel *text1 = nullptr, *text2 = nullptr;
    ParticleSystem* effect = nullptr;
    GameObject* logTemplate = nullptr;
};

class LogsTest : public EngineTest {
protected:
    ScratchDataFolder dataFolder;
    TraceRecorder trace;
    std::vector<nlohmann::json>& events = trace.events;

    void SetUp() override {
        EngineTest::SetUp();
        Input::SetScreenSize(540, 960);
        SetUpScene();
        Listen();
    }
    void Listen() override { trace.Start(); }

    static void SetUpScene() {
        // Fresh logs leave the truck together; they must not knock each other off course.
        Engine::Get().activeScene()->settings.SetLayersCollide(9, 9, false);
    }
    // A clean engine inside a test, for tables whose rows each need a level of their own.
    void Restart() {
        ResetEngine();
        Time::setTimeScale(1.0f);
        SetUpScene();
        events.clear();
    }
    // Runs `f` inside the next physics tick.
    void InFixedStep(std::function<void()> f) {
        GameObject* g = GameObject::Create("FixedStepCall");
        auto* c = g->AddComponent<FixedStepCall>();
        c->call = std::move(f);
        for (int i = 0; i < 10 && c->call; ++i) Frames(1);
        Destroy(g);
    }

    std::vector<nlohmann::json> Events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }

    static GameObject* MakeLogTemplate() {
        GameObject* log = GameObject::Create("Log", Engine::Get().templateScene());
        auto* wood = log->AddComponent<WoodPiece>();
        wood->speed = 4.0f;
        wood->fireSpeed = 2.0f;
        wood->littlePushPower = 0.2f;
        wood->pushTime = 1.0f;
        log->AddComponent<Rigidbody>()->setMass(1.0f);
        auto* capsule = log->AddComponent<CapsuleCollider>();
        capsule->setRadius(0.2f);
        capsule->setHeight(1.0f);
        capsule->setDirection(0);
        log->AddComponent<Animator>();
        GameObject* fire = GameObject::Create("Fire", log->transform());
        fire->SetActive(false);
        GameObject* build = GameObject::Create("BuildEffect", log->transform());
        build->SetActive(false);
        wood->fireEffect = fire;
        wood->woodBuildingEffect = build;
        return log;
    }

    static GameObject* MakeGround() {
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->setSize({200, 1, 200});
        return ground;
    }

    // Four slots at the corners of a square, each with a mesh that must not show in play.
    static WoodStack* MakeStack(const std::string& name, Vector3 at, bool trigger) {
        GameObject* root = GameObject::Create(name);
        root->transform()->setPosition(at);
        const Vector3 corners[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* slot = GameObject::Create("Slot" + std::to_string(i), root->transform());
            slot->transform()->setLocalPosition(corners[i]);
            slot->transform()->setLocalRotation(Quaternion::Euler(0, 90.0f * i, 0));
            slot->transform()->setLocalScale({1.0f, 1.0f, 1.5f});
            slot->AddComponent<MeshRenderer>();
        }
        auto* stack = root->AddComponent<WoodStack>();
        if (trigger) {
            auto* box = root->AddComponent<BoxCollider>();
            box->setIsTrigger(true);
            box->setSize({4, 4, 4});
            box->setCenter({0, 1, 0});
            stack->myCollider = box;
        }
        return stack;
    }

    Level BuildLevel(LevelOptions o = {}) {
        Level l;
        Engine::AwakeBatch batch;  // everything wakes together, as in a scene load
        MakeGround();
        l.logTemplate = MakeLogTemplate();
        if (o.gameManager) l.gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
        GameObject::Create("Haptics")->AddComponent<HapticManager>();

        l.truck1 = GameObject::Create("Truck1")->transform();
        l.truck1->gameObject()->AddComponent<Animator>();
        l.point1 = GameObject::Create("CreationPoint", l.truck1)->transform();
        l.point1->setLocalPosition({0, 1, 1});
        l.arrow = GameObject::Create("Arrow", l.truck1)->transform();
        l.arrow->setRotation(Quaternion::Euler(90, 0, 0));
        l.text1 = GameObject::Create("Counter1", l.truck1)->AddComponent<TextLabel>();

        l.truck2 = GameObject::Create("Truck2")->transform();
        l.truck2->setPosition({0, 0, -30});
        l.truck2->gameObject()->AddComponent<Animator>();
        l.point2 = GameObject::Create("CreationPoint2", l.truck2)->transform();
        l.point2->setLocalPosition({0, 1, 1});
        l.arrow2 = GameObject::Create("Arrow2", l.truck2)->transform();
        // Steering mode shoots along arrow 2 in every phase: forward and a little up.
        l.arrow2->setRotation(o.aiming ? Quaternion::Euler(90, 0, 0)
                                       : Quaternion::LookRotation(Vector3(0, 0.45f, 0.9f).normalized()));
        l.text2 = GameObject::Create("Counter2", l.truck2)->AddComponent<TextLabel>();
        l.effect = GameObject::Create("Effect", l.truck2)->AddComponent<ParticleSystem>();
        l.effect->playOnAwake = false;
        l.effect->looping = false;

        l.woodParent = GameObject::Create("Logs")->transform();
        l.first = MakeStack("SupplyPile", {10, 0, 0}, false);
        l.second = MakeStack("GatherStack", {0, 0, 5}, o.secondStackTrigger);

        GameObject* player = GameObject::Create("Player");
        l.pm = player->AddComponent<PlayerManager>();
        l.pm->gamePlayControlIsAiming = o.aiming;
        l.pm->movementSpeed = 0.5f;
        l.pm->maxX = 3.0f;
        l.pm->minX = -3.0f;
        l.pm->initialNumberOfWoodPieces = o.supply;
        l.pm->rotationSpeed = 10.0f;
        l.pm->shootingPower = 5.0f;
        l.pm->woodTemplate = l.logTemplate;
        l.pm->woodParent = l.woodParent;
        l.pm->woodCreationPoint = l.point1;
        l.pm->arrow = l.arrow;
        l.pm->woodCreationPoint2 = l.point2;
        l.pm->arrow2 = l.arrow2;
        l.pm->firstStack = l.first;
        l.pm->secondStack = l.second;
        l.pm->truck1 = l.truck1;
        l.pm->truck2 = l.truck2;
        l.pm->truckCounterLogText1 = l.text1;
        l.pm->truckCounterLogText2 = l.text2;
        l.pm->secondTruckEffect = {l.effect};

        if (o.input) l.input = GameObject::Create("TouchArea")->AddComponent<InputManager>();
        return l;
    }

    // A log copied from the template under the log parent, as the truck makes them.
    WoodPiece* DropLog(const Level& l, Vector3 at) {
        return Instantiate(l.logTemplate, at, Quaternion::identity(), l.woodParent)->GetComponent<WoodPiece>();
    }

    static void Pointer(PointerPhase phase, Vector2 p) { Input::QueuePointer({phase, p, 0}); }
    void Tap(Vector2 p = {270, 300}) {
        Pointer(PointerPhase::Down, p);
        Frames(1);
        Pointer(PointerPhase::Up, p);
        Frames(1);
    }
};
