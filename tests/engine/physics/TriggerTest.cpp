// Trigger reports: enter once, exit once, none for colliders destroyed or switched off inside,
// layers filtering them, and callbacks that change the world while reports are being delivered.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/PhysicsFixture.h"

using Triggers = PhysicsTest;
using Lines = std::vector<std::string>;

namespace {
// One meeting gives two lines because both objects carry a recorder. The lists are compared
// element by element, so the gate's line has to come before the log's.
const Lines kEnters = {"Gate enter Log", "Log enter Gate"};
Lines Concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
const Lines kExits = {"Gate exit Log", "Log exit Gate"};
}  // namespace

// One run of a log against a gate. The last two fields have defaults so that rows can leave them
// out, but a row that sets logLayer must also spell out secondGate.
struct TriggerCase {
    const char* name;
    Vector3 start;
    Vector3 velocity;
    // Done to the log (or the gate) half a second in, while the log is inside.
    std::function<void(GameObject* log, GameObject* gate)> midway;
    Lines expected;
    bool secondGate = false;
    int logLayer = 0;
};

TEST_F(Triggers, EnterAndExitSequences) {
    // The gate spans x = -0.5 to 0.5 and the log is 1 m long, so at 6 m/s from -3 it touches at
    // about 0.33 s and is clear at about 0.67 s. The second gate is met from x = 2, after the
    // first has been left. Destroying, disabling or deactivating either side ends the overlap
    // silently, whereas losing the body or moving to an ignored layer ends it with exits.
    const TriggerCase cases[] = {
        {"passing through", {-3, 0, 0}, {6, 0, 0}, nullptr, Concat({kEnters, kExits})},
        {"staying, asleep after a while", {0, 0, 0}, {}, nullptr, kEnters},
        {"leaving sideways", {0, 0, 0}, {0, 0, 3}, nullptr, Concat({kEnters, kExits})},
        {"destroyed inside", {0, 0, 0}, {}, [](GameObject* log, GameObject*) { Destroy(log); }, kEnters},
        {"collider disabled inside", {0, 0, 0}, {},
         [](GameObject* log, GameObject*) { log->GetComponent<Collider>()->setEnabled(false); }, kEnters},
        {"object deactivated inside", {0, 0, 0}, {}, [](GameObject* log, GameObject*) { log->SetActive(false); }, kEnters},
        {"volume disabled around it", {0, 0, 0}, {},
         [](GameObject*, GameObject* gate) { gate->GetComponent<Collider>()->setEnabled(false); }, kEnters},
        {"body removed, collider kept: scenery meets no volume", {0, 0, 0}, {},
         [](GameObject* log, GameObject*) { DestroyImmediate(log->GetComponent<Rigidbody>()); },
         Concat({kEnters, kExits})},
        {"layer changed to one that still touches", {0, 0, 0}, {}, [](GameObject* log, GameObject*) { log->setLayer(8); },
         kEnters},
        {"layer changed to one the volume ignores", {0, 0, 0}, {}, [](GameObject* log, GameObject*) { log->setLayer(9); },
         Concat({kEnters, kExits})},
        {"through two volumes", {-3, 0, 0}, {6, 0, 0}, nullptr,
         Concat({kEnters, kExits, {"Gate2 enter Log", "Log enter Gate2", "Gate2 exit Log", "Log exit Gate2"}}), true},
        {"on a layer the volume ignores", {-3, 0, 0}, {6, 0, 0}, nullptr, {}, false, 9},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so every row resets the engine, sets the step again
        // and empties the list before building its own scene.
        Engine::Get().ResetForTests();
        Time::setFixedDeltaTime(kStep);
        log.clear();
        scene().settings.gravity = Vector3::zero();
        // The gate stays on layer 0, so a log on layer 9 is ignored by it while one on layer 8
        // still meets it.
        scene().settings.SetLayersCollide(9, 0, false);
        GameObject* gate = Trigger("Gate", {0, 0, 0}, {1, 2, 2});
        Record(gate);
        if (c.secondGate) Record(Trigger("Gate2", {3, 0, 0}, {1, 2, 2}));
        GameObject* logObj = Log("Log", c.start);
        logObj->setLayer(c.logLayer);
        logObj->GetComponent<Rigidbody>()->setVelocity(c.velocity);
        Record(logObj);
        Seconds(0.5f);
        // This runs between frames, outside the fixed step, yet the exits it leads to must wait
        // for a later step; the flag checked below would catch one sent straight from the call.
        if (c.midway) c.midway(logObj, gate);
        Seconds(3.5f);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(reportedOutsideFixedStep) << "reports come inside the fixed step, after the physics step";
    }
}

TEST_F(Triggers, ReenablingInsideEntersAgain) {
    scene().settings.gravity = Vector3::zero();
    Record(Trigger("Gate", {0, 0, 0}, {1, 2, 2}));
    GameObject* logObj = Log("Log", {0, 0, 0});
    Steps(5);
    logObj->GetComponent<Collider>()->setEnabled(false);
    Steps(5);
    logObj->GetComponent<Collider>()->setEnabled(true);
    Steps(5);
    // Disabling sends no exit but does forget the overlap, so enabling the collider in the same
    // place counts as a fresh entry.
    EXPECT_EQ(log, Lines({"Gate enter Log", "Gate enter Log"}));
}

TEST_F(Triggers, VolumeSwitchedOnAroundResting) {
    // The tower's volume is switched on late, with a log already lying in it.
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* tower = Trigger("Tower", {0, 0.5f, 0}, {2, 1, 2});
    tower->GetComponent<Collider>()->setEnabled(false);
    Record(tower);
    GameObject* logObj = Log("Log", {0, 0.3f, 0});
    Seconds(4.0f);
    // The log has to be asleep first, because the case is about finding an overlap with a body
    // that no longer moves.
    ASSERT_TRUE(logObj->GetComponent<Rigidbody>()->IsSleeping());
    tower->GetComponent<Collider>()->setEnabled(true);
    Steps(2);
    EXPECT_EQ(log, Lines({"Tower enter Log"}));
}

TEST_F(Triggers, MovingScenerySweepsOverRestingBodies) {
    // A moving gate is a static collider moved by its transform; the logs it meets sleep.
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* logObj = Log("Log", {0, 0.3f, 0});
    GameObject* gate = Trigger("Gate", {-4, 0.5f, 0}, {0.5f, 2, 2});
    Record(gate);
    Seconds(4.0f);
    ASSERT_TRUE(logObj->GetComponent<Rigidbody>()->IsSleeping());
    // The gate goes from -4 to 4 in steps of 0.1 m. It overlaps the log while its centre is within
    // about 0.75 of the log's, a span of 1.5 m, so no single move can jump across.
    for (int i = 1; i <= 80; ++i) {
        gate->transform()->setPosition({-4 + i * 0.1f, 0.5f, 0});
        Steps(1);
    }
    EXPECT_EQ(log, Lines({"Gate enter Log", "Gate exit Log"}));
}

// Neither the post nor the sensor has a Rigidbody of its own; the sensor counts as part of the
// cart's body, and that is what lets it report static scenery. The sensor spans 0.5 m and the post
// 0.2 m, so they meet when the cart is near x = 2.65 and part near 3.35, within the 3.2 s run.
TEST_F(Triggers, VolumeRidingABodyReportsScenery) {
    // A sensor that is a child of a moving body moves with it and meets static colliders.
    scene().settings.gravity = Vector3::zero();
    GameObject* post = Box("Post", {3, 1.5f, 0}, {0.2f, 2, 0.2f});  // above the cart, level with its sensor
    Record(post);
    GameObject* cart = Log("Cart", {0, 0, 0});
    GameObject* sensor = Box("Sensor", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, cart->transform());
    sensor->GetComponent<BoxCollider>()->setIsTrigger(true);
    sensor->transform()->setLocalPosition({0, 1, 0});
    Record(sensor);
    cart->GetComponent<Rigidbody>()->setVelocity({2, 0, 0});
    Seconds(0.2f);
    EXPECT_EQ(sensor->GetComponent<Collider>()->attachedRigidbody(), cart->GetComponent<Rigidbody>());
    Seconds(3.0f);
    EXPECT_EQ(log, Lines({"Post enter Sensor", "Sensor enter Post", "Post exit Sensor", "Sensor exit Post"}));
    EXPECT_NEAR(cart->transform()->position().y, 0.0f, 1e-5f) << "a volume holds nothing back";
}

// Reports name the child collider's object, not the cart that holds the body. The gate and a box
// overlap within 0.4 m of each other's centres along x, and the boxes are 1 m apart, so Front has
// left before Back arrives.
TEST_F(Triggers, CompoundBodyReportsEachColliderThatEnters) {
    scene().settings.gravity = Vector3::zero();
    Record(Trigger("Gate", {0, 0, 0}, {0.5f, 4, 4}));
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->setPosition({-3, 0, 0});
    auto* rb = cart->AddComponent<Rigidbody>();
    Box("Front", {-2.5f, 0, 0}, {0.3f, 0.3f, 0.3f}, cart->transform())->transform()->setPosition({-2.5f, 0, 0});
    Box("Back", {-3.5f, 0, 0}, {0.3f, 0.3f, 0.3f}, cart->transform())->transform()->setPosition({-3.5f, 0, 1});
    rb->setVelocity({2, 0, 0});
    Seconds(4.0f);
    EXPECT_EQ(log, Lines({"Gate enter Front", "Gate exit Front", "Gate enter Back", "Gate exit Back"}));
}

namespace {
// A catcher like a log stack: takes the log out of physics at once.
struct Catcher : ComponentBase<Catcher> {
    int caught = 0;
    void OnTriggerEnter(Collider* other) override {
        // A collider without a body is ignored. Both components are destroyed inside the callback,
        // while other volumes may still have reports due for this same log, but the GameObject
        // itself stays.
        if (Rigidbody* rb = other->attachedRigidbody()) {
            DestroyImmediate(rb);
            DestroyImmediate(other);
            ++caught;
        }
    }
};
// A splitter like a multiplier gate: every log that enters makes a new one elsewhere.
struct Splitter : ComponentBase<Splitter> {
    int cuts = 0;
    void OnTriggerEnter(Collider* other) override {
        // The copy is renamed after it is made, so this name check keeps copies from being cut
        // again.
        if (other->gameObject()->name != "Log") return;
        GameObject* copy = Instantiate(other->gameObject(), other->transform()->position() + Vector3(0, 10, 0),
                                       Quaternion::identity());
        copy->name = "Copy";
        // With gravity off the copy would not rise by itself, so it gets 1 m/s upwards at once;
        // this also shows that a body made inside a callback can be pushed there.
        copy->GetComponent<Rigidbody>()->AddForce({0, 1, 0}, ForceMode::VelocityChange);
        ++cuts;
    }
};
// Counts the entries it is told about, so a report for a log that was already taken away would
// show in kills.
struct Killer : ComponentBase<Killer> {
    int kills = 0;
    void OnTriggerEnter(Collider* other) override {
        Destroy(other->gameObject());
        ++kills;
    }
};
}  // namespace

TEST_F(Triggers, CallbacksMayRemoveCreateAndDestroyWhileReportsGoOut) {
    scene().settings.gravity = Vector3::zero();
    // Three volumes over the same place, the gate first: every log is cut, then caught, and the
    // killer (reported last) finds nothing left to kill.
    auto* splitter = Trigger("Gate", {0, 0, 0}, {1, 2, 6})->AddComponent<Splitter>();
    auto* catcher = Trigger("Stack", {0, 0, 0}, {1, 2, 6})->AddComponent<Catcher>();
    auto* killer = Trigger("Dead", {0, 0, 0}, {1, 2, 6})->AddComponent<Killer>();
    std::vector<GameObject*> logs;
    for (int i = 0; i < 4; ++i) {
        // The logs sit at z = -1.5 to 1.5, inside the 6 m deep volumes and too far apart to touch
        // each other. They arrive side by side, so several entries are pending while the callbacks
        // change the world.
        logs.push_back(Log("Log", {-2, 0, -1.5f + i}));
        logs.back()->GetComponent<Rigidbody>()->setVelocity({4, 0, 0});
    }
    Seconds(1.0f);
    EXPECT_EQ(splitter->cuts, 4);
    EXPECT_EQ(catcher->caught, 4);
    EXPECT_EQ(killer->kills, 0);
    EXPECT_EQ(world().bodyCount(), 4u) << "the four copies";
    // The catcher removed components, not objects, so these pointers are still good to use.
    for (GameObject* l : logs) EXPECT_EQ(l->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(world().triggerOverlapCount(), 0u);
    auto copies = std::count_if(scene().rootObjects().begin(), scene().rootObjects().end(),
                                [](Transform* t) { return t->gameObject()->name == "Copy" && t->position().y > 10.5f; });
    // The logs reach the volumes after about 0.25 s, which leaves the copies some 0.75 s to climb
    // from 10 to about 10.75, past the 10.5 limit. A copy whose body was not being stepped would
    // stay at 10.
    EXPECT_EQ(copies, 4) << "the copies are live bodies, rising";
}

// The killer is made before the gate in the same place and hears of the log first. The gate's own
// entry, due from the same meeting, must then be dropped, which leaves its list empty.
TEST_F(Triggers, DestroyedInACallbackGetsNoFurtherReports) {
    scene().settings.gravity = Vector3::zero();
    auto* killer = Trigger("Dead", {0, 0, 0}, {1, 2, 2})->AddComponent<Killer>();
    Record(Trigger("Gate", {0, 0, 0}, {1, 2, 2}));
    Log("Log", {-2, 0, 0})->GetComponent<Rigidbody>()->setVelocity({4, 0, 0});
    Seconds(2.0f);
    EXPECT_EQ(killer->kills, 1);
    EXPECT_EQ(log, Lines{});
    EXPECT_EQ(world().bodyCount(), 0u);
}
