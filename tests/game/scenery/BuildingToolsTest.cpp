// The building test scene's tools: the printer head's ray, tag and timer; the raster carrier's
// turns and steps; the spiral carrier's climb and keys; the stage switch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Input.h"
#include "game/scenery/BuildManager.h"
#include "game/scenery/CenterRotator.h"
#include "game/scenery/PrinterRaycast.h"
#include "game/scenery/RoofMovments.h"
#include "tests/support/EngineTest.h"

namespace {
// Layers are kept as plain indices. Block passes them to setLayer as they are, while Head shifts
// this one into a bit for the ray's mask; swapping the two forms would select other layers.
constexpr int kBuildingLayer = 12;
constexpr int kOtherLayer = 3;
}  // namespace

// The shared stage is a manager, the parent the balls go under, and a ball template. Tests add
// blocks and a head, run a known number of frames, then read the head's count and the parent's
// children.
class BuildingTools : public EngineTest {
protected:
    BuildManager* manager = nullptr;
    Transform* balls = nullptr;
    GameObject* ballTemplate = nullptr;

    // Looping tests call ResetEngine and then this again for a fresh world per case, so every
    // member pointer has to be set anew here. The manager is made before any test adds another,
    // which is why it is the one that stays shared.
    void SetUp() override {
        EngineTest::SetUp();
        InstallEngineSystems();
        GameObject* m = GameObject::Create("BuildManager");
        manager = m->AddComponent<BuildManager>();
        balls = GameObject::Create("Balls")->transform();
        manager->buildParent = balls;
        // The template lives in the template scene and not under Balls, so it never adds to the
        // child count the tests compare.
        ballTemplate = GameObject::Create("Ball", Engine::Get().templateScene());
        // A turn of 45 degrees differs from the identity, so a printed ball that ignored the
        // template's rotation would be noticed.
        ballTemplate->transform()->setRotation(Quaternion::Euler(0, 45, 0));
    }
    // A static block: the model (or something in front of it).
    static GameObject* Block(const char* name, Vector3 at, const char* tag, int layer) {
        // The collider keeps its default size, one unit across: a block at z 10 has its near face
        // at 9.5, where the first ball is expected.
        GameObject* g = GameObject::Create(name);
        g->tag = tag;
        g->setLayer(layer);
        g->transform()->setPosition(at);
        g->AddComponent<BoxCollider>();
        return g;
    }
    // A head at the origin looking along +z at the building layer.
    PrinterRaycast* Head(float spawnTime = 0.06f) {
        GameObject* g = GameObject::Create("Head");
        PrinterRaycast* p = g->AddComponent<PrinterRaycast>();
        // The field is a bit mask, so the index is shifted: layer 12 becomes bit 12.
        p->buildingLayer = 1 << kBuildingLayer;
        p->ballTemplate = ballTemplate;
        p->spawnTime = spawnTime;
        return p;
    }
    // Both events are queued before a frame runs, so the next Frames(1) sees one complete press
    // and later frames see nothing held.
    static void Press(const char* key) {
        Input::QueueKeyDown(key);
        Input::QueueKeyUp(key);
    }
};

// spawnTime 0.06 at 60 frames a second: 3 frames gather 0.05, 4 gather 0.067. The first ball
// comes at the 5th frame tick (the timer grows after the ray), then one every 4 ticks.
TEST_F(BuildingTools, ASteadyHitPrintsABallOnlyOnceMoreThanSpawnTimeHasGathered) {
    Block("Model", {0, 0, 10}, "Building", kBuildingLayer);
    PrinterRaycast* head = Head();
    std::vector<int> printedAt;
    for (int frame = 1; frame <= 17; ++frame) {
        // The count is read on both sides of a single frame, which ties each ball to the frame
        // that printed it.
        int before = head->ballCount;
        Frames(1);
        if (head->ballCount != before) printedAt.push_back(frame);
    }
    // The even spacing also shows that the timer restarts from zero. If it carried over the
    // surplus of about 0.007 from each print, the third ball would come at frame 12, not 13.
    EXPECT_EQ(printedAt, (std::vector<int>{5, 9, 13, 17}));
    ASSERT_EQ(balls->childCount(), 4);
    Transform* ball = balls->GetChild(0);
    EXPECT_EQ(ball->position(), Vector3(0, 0, 9.5f)) << "at the hit point on the model's face";
    EXPECT_EQ(ball->rotation(), Quaternion::Euler(0, 45, 0)) << "with the template's own rotation";
}

TEST_F(BuildingTools, AnUntaggedObjectInTheWayPrintsNothingButTheTimerRunsOn) {
    Block("Model", {0, 0, 10}, "Building", kBuildingLayer);
    GameObject* crate = Block("Crate", {0, 0, 5}, "Untagged", kBuildingLayer);
    PrinterRaycast* head = Head();
    Frames(30);
    EXPECT_EQ(head->ballCount, 0);
    // Thirty frames at 1/60 make 0.5: a blocked ray neither resets the timer nor holds it back.
    EXPECT_NEAR(head->spawnTimer, 0.5f, 1e-4f);
    crate->SetActive(false);
    Frames(1);
    // The timer stands at more than eight times spawnTime here, yet one frame prints one ball; the
    // time gathered is not paid out as a burst.
    EXPECT_EQ(head->ballCount, 1) << "the next hit on the model prints at once";
    EXPECT_EQ(balls->GetChild(0)->position(), Vector3(0, 0, 9.5f));
}

TEST_F(BuildingTools, TheHeadSeesOnlyItsLayersWithinReach) {
    struct Case {
        const char* what;
        Vector3 modelAt;
        int modelLayer;
        // Adds an untagged block at z 5, in front of the model. If the ray could see it, nothing
        // would print, so a ball proves the mask filtered it out.
        bool blockerOnOtherLayer;
        int expected;
    };
    // The two distances bracket the reach: a model at 99 shows its face at 98.5 and is hit, one at
    // 102 shows it at 101.5 and is missed.
    const Case cases[] = {
        {"a model on a layer outside the mask", {0, 0, 10}, kOtherLayer, false, 0},
        {"a model out of reach", {0, 0, 102}, kBuildingLayer, false, 0},
        {"a model just within reach", {0, 0, 99}, kBuildingLayer, false, 1},
        {"a blocker on a layer outside the mask does not block", {0, 0, 10}, kBuildingLayer, true, 1},
        {"a model behind the head", {0, 0, -10}, kBuildingLayer, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngine();
        SetUp();
        Block("Model", c.modelAt, "Building", c.modelLayer);
        if (c.blockerOnOtherLayer) Block("Glass", {0, 0, 5}, "Untagged", kOtherLayer);
        PrinterRaycast* head = Head(0.0f);
        // The ray is judged before the timer grows, and the timer must exceed spawnTime. Starting
        // from 0 with a spawnTime of 0, the single frame below would print nothing even on a good
        // hit.
        head->spawnTimer = 1.0f;
        Frames(1);
        EXPECT_EQ(head->ballCount, c.expected);
    }
}

// The tag that counts is that of the object hit as a whole: the body's object when the collider
// moves with one. (A body's colliders meet rays on the layer of the body's object.)
TEST_F(BuildingTools, TheTagIsReadFromTheBodyThatOwnsTheCollider) {
    for (bool bodyTagged : {true, false}) {
        SCOPED_TRACE(bodyTagged ? "tagged body, untagged part" : "untagged body, tagged part");
        ResetEngine();
        SetUp();
        GameObject* body = GameObject::Create("House");
        body->tag = bodyTagged ? "Building" : "Untagged";
        body->setLayer(kBuildingLayer);
        body->transform()->setPosition({0, 0, 10});
        Rigidbody* rb = body->AddComponent<Rigidbody>();
        // Kinematic keeps gravity from pulling the house out of the ray's path.
        rb->setIsKinematic(true);
        GameObject* wall = GameObject::Create("Wall", body->transform());
        wall->tag = bodyTagged ? "Untagged" : "Building";
        // Body and wall share the building layer in both rounds, so the tag alone can explain a
        // different result.
        wall->setLayer(kBuildingLayer);
        wall->AddComponent<BoxCollider>();
        PrinterRaycast* head = Head(0.0f);
        head->spawnTimer = 1.0f;
        Frames(1);
        EXPECT_EQ(head->ballCount, bodyTagged ? 1 : 0);
    }
}

TEST_F(BuildingTools, WithoutABuildManagerOrATemplateNothingIsPrinted) {
    Block("Model", {0, 0, 10}, "Building", kBuildingLayer);
    PrinterRaycast* head = Head(0.0f);
    head->ballTemplate = nullptr;
    // Three frames are enough to print if nothing were missing: with spawnTime 0 the first sees a
    // timer of 0, the second already sees 1/60.
    Frames(3);
    EXPECT_EQ(head->ballCount, 0);
    // The template goes back before the manager is destroyed, so the second half tests the missing
    // manager by itself. The manager pointer must not be used after that.
    head->ballTemplate = ballTemplate;
    DestroyImmediate(manager);
    Frames(3);
    EXPECT_EQ(head->ballCount, 0);
    EXPECT_EQ(balls->childCount(), 0);
}

TEST_F(BuildingTools, ThePrinterStopsWhileTheGameIsPaused) {
    Block("Model", {0, 0, 10}, "Building", kBuildingLayer);
    PrinterRaycast* head = Head();
    Frames(5);
    ASSERT_EQ(head->ballCount, 1);
    Time::setTimeScale(0.0f);
    // At normal speed 60 frames would bring 15 more balls; at time scale 0 the frames still run
    // but the timer gathers nothing.
    Frames(60);
    EXPECT_EQ(head->ballCount, 1);
}

// --- The raster carrier ---------------------------------------------------------------------

TEST_F(BuildingTools, TheRasterCarrierTurnsOnlyAtAnEndItIsHeadingFor) {
    // One frame at speed 6 moves the carrier 0.1. In the first case it starts at x 6, past maxX 5
    // and heading right, so it flips dir to -1, steps z to 0.5 and ends at x 5.9, all in that
    // frame. In the second it is past the same bound but marked as heading left, so no turn
    // happens and it drifts on to 6.1.
    struct Case {
        const char* what;
        Vector3 start;
        float yaw;
        float dir;
        bool movingright;
        // After one frame:
        float dirAfter;
        bool movingrightAfter;
        float zAfter;
        float dxSign;  // +1 moved towards +x, -1 towards -x, 0 stood still
    };
    const Case cases[] = {
        {"beyond maxX heading right: turns, steps, heads back", {6, 0, 0}, 0, 1, true, -1, false, 0.5f, -1},
        {"beyond maxX heading left: goes on with its starting dir", {6, 0, 0}, 0, 1, false, 1, false, 0, +1},
        {"below minX heading left: turns, steps, heads right", {-6, 0, 0}, 0, -1, false, 1, true, 0.5f, +1},
        {"dir 0 between the bounds: never moves", {0, 0, 0}, 0, 0, true, 0, true, 0, 0},
        {"turned half round: the sweep runs along its own right axis", {0, 0, 0}, 180, 1, true, 1, true, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngine();
        GameObject* g = GameObject::Create("Carrier");
        g->transform()->setPosition(c.start);
        g->transform()->setRotation(Quaternion::Euler(0, c.yaw, 0));
        RoofMovments* m = g->AddComponent<RoofMovments>();
        m->minX = -5;
        m->maxX = 5;
        m->moveSpeed = 6;
        m->dir = c.dir;
        m->movingright = c.movingright;
        m->stepAmount = 0.5f;
        Frames(1);
        Vector3 p = g->transform()->position();
        EXPECT_EQ(m->dir, c.dirAfter);
        EXPECT_EQ(m->movingright, c.movingrightAfter);
        EXPECT_NEAR(p.z, c.zAfter, 1e-5f);
        EXPECT_NEAR(p.x - c.start.x, c.dxSign * 0.1f, 1e-5f);
        EXPECT_EQ(p.y, 0.0f);
        // Applies to the motionless case; two more seconds show that it does not start moving
        // later.
        if (c.dirAfter == 0) {
            Frames(120);
            EXPECT_EQ(g->transform()->position(), c.start);
        }
    }
}

TEST_F(BuildingTools, TheRasterCarrierSweepsBetweenItsBoundsAndAdvancesOneStepPerTurn) {
    GameObject* g = GameObject::Create("Carrier");
    RoofMovments* m = g->AddComponent<RoofMovments>();
    m->minX = -2;
    m->maxX = 2;
    m->moveSpeed = 6;  // 0.1 a frame
    m->dir = 1;
    m->movingright = true;
    const float step = 0.1f;
    int turns = 0;
    bool last = m->movingright;
    for (int i = 0; i < 60 * 8; ++i) {
        Frames(1);
        const Vector3 p = g->transform()->position();
        // A turn comes after the bound has been passed, so the carrier may overshoot; two frames'
        // travel plus a little rounding is allowed.
        EXPECT_GE(p.x, -2 - 2 * step - 1e-4f);
        EXPECT_LE(p.x, 2 + 2 * step + 1e-4f);
        // The comma keeps both the count and the update of last under the if.
        if (m->movingright != last) ++turns, last = m->movingright;
    }
    // 4 units a sweep at 6 a second: about 12 turns in 8 seconds.
    EXPECT_GE(turns, 11);
    // The first turn comes after about 20 frames, since the carrier starts midway, and later ones
    // 40 to 42 frames apart, so 480 frames hold 11 or 12.
    EXPECT_LE(turns, 12);
    EXPECT_NEAR(g->transform()->position().z, turns * 1.0f, 1e-4f) << "the default step is 1";
}

// --- The spiral carrier ---------------------------------------------------------------------

class SpiralCarrier : public BuildingTools {
protected:
    CenterRotator* Carrier(float speed, float stepAmount = 0.5f) {
        GameObject* g = GameObject::Create("Centre");
        CenterRotator* c = g->AddComponent<CenterRotator>();
        c->rotatSpeed = speed;
        c->stepAmount = stepAmount;
        return c;
    }
    // Game seconds at which the carrier climbed, over `seconds`.
    std::vector<double> Climbs(CenterRotator* c, double seconds) {
        std::vector<double> at;
        float y = c->transform()->position().y;
        // Adding 0.5 before the cast rounds to the nearest frame; a product a hair under a whole
        // number would otherwise lose one.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            Frames(1);
            float now = c->transform()->position().y;
            // The small margin ignores float noise, and downward moves are not recorded. Times are
            // absolute, so callers need a clock that starts near zero.
            if (now > y + 1e-4f) at.push_back(Time::time());
            y = now;
        }
        return at;
    }
};

TEST_F(SpiralCarrier, ClimbsOneStepPerFullTurn) {
    struct Case {
        float speed;
        double period;  // seconds a turn
    };
    // At 60 degrees a second every heading is a whole degree: the turn passes 359 exactly.
    for (Case c : {Case{90, 4}, Case{60, 6}, Case{45, 8}, Case{200, 1.8}}) {
        SCOPED_TRACE(c.speed);
        ResetEngine();
        CenterRotator* carrier = Carrier(c.speed);
        // Three and a half turns leave half a turn of slack on either side of the third climb, so
        // a slightly early or late one cannot change the count.
        std::vector<double> at = Climbs(carrier, c.period * 3.5);
        ASSERT_EQ(at.size(), 3u);
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.period * (i + 1), 0.05 + 1.0 / 60);
        // Three climbs of 0.5 give 1.5. The height catches a double step within one frame, which
        // Climbs would list as a single entry.
        EXPECT_NEAR(carrier->transform()->position().y, 1.5f, 1e-5f);
    }
}

TEST_F(SpiralCarrier, HoldingACancelsTheTurnAndHoldingDDoublesIt) {
    CenterRotator* carrier = Carrier(90);
    Frames(10);
    // Ten frames at 90 degrees a second have turned it by 15 degrees, so the comparison is not
    // made against the starting heading.
    const Quaternion held = carrier->transform()->rotation();
    Input::QueueKeyDown("a");
    Frames(60);
    EXPECT_EQ(carrier->transform()->rotation(), held);
    Input::QueueKeyUp("a");
    Frames(1);
    // The reset puts the clock back, which the absolute times expected below depend on.
    ResetEngine();
    InstallEngineSystems();
    carrier = Carrier(90);
    Input::QueueKeyDown("d");
    std::vector<double> at = Climbs(carrier, 5);
    // With D held 90 becomes 180 degrees a second, a turn every 2 seconds, so 5 seconds hold two
    // climbs.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 2.0, 0.05);
    EXPECT_NEAR(at[1], 4.0, 0.05);
}

TEST_F(SpiralCarrier, WAndSMoveItByOneWhateverItsStep) {
    // Speed 0 rules out climbs from turning, and a step of 0.25 would show up in the height if the
    // keys used it.
    CenterRotator* carrier = Carrier(0, 0.25f);
    Press("w");
    Frames(1);
    EXPECT_NEAR(carrier->transform()->position().y, 1.0f, 1e-5f);
    Press("w");
    Frames(1);
    Press("s");
    Frames(1);
    EXPECT_NEAR(carrier->transform()->position().y, 1.0f, 1e-5f);
    Frames(10);
    EXPECT_NEAR(carrier->transform()->position().y, 1.0f, 1e-5f) << "once per press";
}

// --- Stages -----------------------------------------------------------------------------------

TEST_F(BuildingTools, KeysOneAndTwoSwitchTheStages) {
    GameObject* one = GameObject::Create("Stage1");
    GameObject* two = GameObject::Create("Stage2");
    // Both stages start hidden, so the first press of 1 has to show stage one itself.
    one->SetActive(false);
    two->SetActive(false);
    manager->stage1 = one;
    manager->stage2 = two;
    Frames(1);
    Press("1");
    Frames(1);
    EXPECT_TRUE(one->activeSelf());
    EXPECT_FALSE(two->activeSelf());
    Press("2");
    Frames(1);
    EXPECT_FALSE(one->activeSelf());
    EXPECT_TRUE(two->activeSelf());
    Press("1");
    Frames(1);
    EXPECT_TRUE(one->activeSelf());
    EXPECT_TRUE(two->activeSelf()) << "stage two is never switched off";
    // Stage two is hidden again, otherwise the last check would pass without key 2 doing anything.
    two->SetActive(false);
    Press("1");
    Press("2");
    Frames(1);
    EXPECT_FALSE(one->activeSelf()) << "1 then 2 in one frame: stage one on, then off again";
    EXPECT_TRUE(two->activeSelf());
}

TEST_F(BuildingTools, ASecondBuildManagerRemovesOnlyItsComponent) {
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<BuildManager>();
    // The newcomer's removal is checked after a frame has run; its object must survive, since it
    // may carry other components.
    Frames(1);
    EXPECT_EQ(other->GetComponent<BuildManager>(), nullptr);
    EXPECT_FALSE(other->IsDestroying());
    EXPECT_EQ(BuildManager::sharedInstance.get(), manager);
}
