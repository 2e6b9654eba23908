// The log: set-up, nudges and extra weight while free, the building move, being taken by a stack,
// the tower or the item, pushes, fire and the dissolve, and the calls its animation events use.
#include <cmath>

#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "tests/game/logs/LogsFixture.h"

class WoodPieceTest : public LogsTest {
protected:
    Level l;
    void SetUp() override {
        LogsTest::SetUp();
        l = BuildLevel({.gameManager = false, .input = false});
        Frames(1);
    }
    static Rigidbody* Body(WoodPiece* w) { return w->gameObject()->GetComponent<Rigidbody>(); }
};

TEST_F(WoodPieceTest, AFreshLogFliesOnLayerNineThenSettlesOnLayerEightWithinHalfASecond) {
    std::vector<WoodPiece*> logs;
    for (int i = 0; i < 8; ++i) logs.push_back(DropLog(l, {20.0f + i, 3, 0}));
    Frames(1);
    for (WoodPiece* w : logs) EXPECT_EQ(w->gameObject()->layer(), 9);
    std::vector<double> settledAt(logs.size(), -1);
    for (int f = 0; f < 40; ++f) {
        Frames(1);
        for (size_t i = 0; i < logs.size(); ++i)
            if (settledAt[i] < 0 && logs[i]->gameObject()->layer() == 8) settledAt[i] = Time::time();
    }
    double earliest = 1e9, latest = -1;
    for (double t : settledAt) {
        ASSERT_GE(t, 0) << "every log reaches layer 8";
        earliest = std::min(earliest, t);
        latest = std::max(latest, t);
    }
    EXPECT_LE(latest - settledAt.front() + 0.0, 0.6);
    EXPECT_GT(latest - earliest, 0.0) << "each log draws its own delay";
}

TEST_F(WoodPieceTest, AStartVelocityIsGivenOnlyWhenSet) {
    l.logTemplate->GetComponent<WoodPiece>()->initialVelocity = {0, 0, 3};
    WoodPiece* moving = DropLog(l, {20, 3, 0});
    l.logTemplate->GetComponent<WoodPiece>()->initialVelocity = Vector3::zero();
    WoodPiece* plain = DropLog(l, {25, 3, 0});
    Body(plain)->setVelocity({1, 0, 0});  // a shot impulse given before set-up stays
    Frames(1);
    EXPECT_NEAR(Body(moving)->velocity().z, 3.0f, 1e-3f);
    EXPECT_NEAR(Body(plain)->velocity().x, 1.0f, 1e-3f);
}

// Standing still adds up over the log's life; moving does not reset it. The nudge fires at the
// tick the total passes pushTime, and the count starts over.
TEST_F(WoodPieceTest, StandingStillTimeAddsUpAcrossPausesUntilANudge) {
    WoodPiece* w = DropLog(l, {20, 3, 0});
    Body(w)->setIsKinematic(true);  // held in place: only the test moves it
    Frames(1);
    w->pushTimer = 0;
    Frames(30);  // half a second still
    EXPECT_NEAR(w->pushTimer, 0.5f, 0.02f);
    for (int i = 0; i < 30; ++i) {  // half a second on the move
        w->transform()->setPosition(w->transform()->position() + Vector3(0.01f, 0, 0));
        Frames(1);
    }
    EXPECT_NEAR(w->pushTimer, 0.5f, 0.02f) << "moving neither adds nor resets";
    Frames(29);
    EXPECT_GT(w->pushTimer, 0.95f);
    Frames(3);
    EXPECT_LT(w->pushTimer, 0.05f) << "the nudge fired and the count started over";
}

TEST_F(WoodPieceTest, AStillLogIsNudgedSidewaysAndDown) {
    WoodPiece* w = DropLog(l, {20, 0.3f, 0});
    Step(2.5);  // lands and comes to rest
    ASSERT_GT(w->pushTimer, 0.3f);
    const Vector3 restingAt = w->transform()->position();
    // Run up to the frame of the nudge and read the body right after it.
    Vector3 kick;
    for (int i = 0; i < 120; ++i) {
        const float before = w->pushTimer;
        Frames(1);
        if (w->pushTimer < before) {
            kick = Body(w)->velocity();
            break;
        }
    }
    // littlePushPower 0.2: sideways within +-1, down between 1 and 2 (1 kg).
    EXPECT_LE(std::fabs(kick.x), 1.0f + 1e-3f);
    EXPECT_LE(kick.y, -1.0f + 1e-3f);
    EXPECT_GE(kick.y, -2.0f - 0.1f);
    Frames(10);
    EXPECT_FALSE(w->transform()->position() == restingAt);
}

TEST_F(WoodPieceTest, ATakenOrBurningLogIsNeverNudged) {
    struct Case {
        const char* name;
        bool building, fired;
    };
    for (Case c : {Case{"taken", true, false}, Case{"burning", false, true}}) {
        SCOPED_TRACE(c.name);
        WoodPiece* w = DropLog(l, {20, 3, 0});
        Body(w)->setIsKinematic(true);
        w->isBuilding = c.building;
        w->isreachedDestination = true;
        w->isFired = c.fired;
        w->pushTimer = 0.99f;
        Frames(30);
        EXPECT_NEAR(w->pushTimer, 0.99f, 1e-6f);
        Destroy(w->gameObject());
    }
}

// Each frame tick adds down x littlePushPower x 5 x c, c in [0.5, 1], as a force over the next
// physics step: 60 ticks of up to 1 N on a 1 kg log, 0.02 s each.
TEST_F(WoodPieceTest, AFreeLogCarriesExtraWeightEveryFrame) {
    WoodPiece* w = DropLog(l, {20, 5, 0});
    Frames(1);
    Body(w)->setUseGravity(false);
    Body(w)->setVelocity(Vector3::zero());
    Step(1.0);
    const float vy = Body(w)->velocity().y;
    EXPECT_LT(vy, -60 * 0.5f * 0.02f + 0.05f);
    EXPECT_GT(vy, -60 * 1.0f * 0.02f - 0.05f);
    EXPECT_NEAR(Body(w)->velocity().x, 0.0f, 1e-5f);
}

// Taken by a stack (true) or the tower (false): out of play, frozen, its body and collider gone;
// the stack also removes the animator.
TEST_F(WoodPieceTest, StartStackFreezesTheLog) {
    for (bool destroyAnimator : {true, false}) {
        SCOPED_TRACE(destroyAnimator);
        WoodPiece* w = DropLog(l, {20, 3, 0});
        Frames(1);
        w->transform()->setPosition({20, 2, 1});
        w->StartStack(destroyAnimator);
        EXPECT_TRUE(w->isBuilding);
        EXPECT_EQ(w->transform()->parent(), nullptr);
        EXPECT_TRUE(w->transform()->position() == Vector3(20, 2, 1));
        EXPECT_EQ(Body(w), nullptr);
        EXPECT_FALSE(w->rig);
        EXPECT_EQ(w->gameObject()->GetComponent<CapsuleCollider>(), nullptr);
        EXPECT_EQ(w->gameObject()->GetComponent<Animator>() == nullptr, destroyAnimator);
        EXPECT_EQ(l.woodParent->childCount(), 0);
        w->speed = 0;  // no building move either
        Step(0.5);
        EXPECT_TRUE(w->transform()->position() == Vector3(20, 2, 1)) << "nothing moves a log without a body";
        Destroy(w->gameObject());
        Frames(1);
    }
}

TEST_F(WoodPieceTest, StartBuildKeepsTheBodyButStopsIt) {
    WoodPiece* w = DropLog(l, {20, 3, 0});
    Frames(1);
    w->StartBuild();
    EXPECT_TRUE(w->isBuilding);
    EXPECT_EQ(w->transform()->parent(), nullptr);
    ASSERT_NE(Body(w), nullptr);
    EXPECT_TRUE(Body(w)->isKinematic());
    EXPECT_FALSE(Body(w)->useGravity());
    ASSERT_NE(w->gameObject()->GetComponent<CapsuleCollider>(), nullptr);
    EXPECT_FALSE(w->gameObject()->GetComponent<CapsuleCollider>()->enabled());
}

TEST_F(WoodPieceTest, ALogCaughtInTheFrameItWasMadeIsStillFrozen) {
    WoodPiece* w = DropLog(l, {20, 3, 0});
    w->StartStack(true);  // before its set-up has run
    Frames(2);
    EXPECT_EQ(Body(w), nullptr);
    EXPECT_EQ(w->gameObject()->GetComponent<CapsuleCollider>(), nullptr);
    EXPECT_EQ(w->gameObject()->GetComponent<Animator>(), nullptr);
}

// The building move: each tick at most speed x t closer, a share speed x 3 x t of the remaining
// turn, scale at most speed x 3 x t closer; it ends within 0.1 of the destination and nothing
// snaps into place.
TEST_F(WoodPieceTest, ATakenLogFliesToItsDestinationAndStopsJustShort) {
    struct Case {
        bool buildAnimation;
        int expectedBuildTriggers;
    };
    for (Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.buildAnimation);
        WoodPiece* w = DropLog(l, {20, 3, 0});
        Frames(1);
        w->StartStack(false);  // as the tower takes it: the animator stays
        w->positionDestination = {20, 3, 4};
        w->rotationDestination = Quaternion::Euler(0, 90, 0);
        w->scaleDestination = {2, 2, 2};
        w->isMakingBuildAnimation = c.buildAnimation;
        Animator* animator = w->gameObject()->GetComponent<Animator>();
        int triggers = 0;
        Vector3 last = w->transform()->position();
        for (int i = 0; i < 120 && !w->isreachedDestination; ++i) {
            Frames(1);
            const Vector3 now = w->transform()->position();
            EXPECT_LE(Vector3::Distance(last, now), 4.0f * Time::deltaTime() + 1e-4f);
            last = now;
            if (animator->IsTriggerSet("build")) {
                ++triggers;
                animator->ResetTrigger("build");
            }
        }
        ASSERT_TRUE(w->isreachedDestination);
        const float left = Vector3::Distance(w->transform()->position(), w->positionDestination);
        EXPECT_LT(left, 0.1f);
        EXPECT_GT(left, 0.0f) << "the move ends short of the spot";
        // 4 units at 4 per second take a second; the rotation closes 12 x t of what is left each
        // tick, so it is all but there; the scale (sqrt 3 away at 12 per second) arrived long ago.
        EXPECT_LT(Quaternion::Angle(w->transform()->rotation(), w->rotationDestination), 1.0f);
        EXPECT_TRUE(w->transform()->localScale() == Vector3(2, 2, 2));
        const Vector3 stopped = w->transform()->position();
        Frames(10);
        EXPECT_TRUE(w->transform()->position() == stopped);
        EXPECT_EQ(triggers + (animator->IsTriggerSet("build") ? 1 : 0), c.expectedBuildTriggers);
        Destroy(w->gameObject());
        Frames(1);
    }
}

TEST_F(WoodPieceTest, WithSpeedZeroATakenLogNeverMoves) {
    WoodPiece* w = DropLog(l, {20, 3, 0});
    Frames(1);
    w->StartStack(true);
    const Vector3 at = w->transform()->position();
    w->speed = 0;
    w->positionDestination = at + Vector3(0, 0, 4);
    w->scaleDestination = {2, 2, 2};
    Step(2.0);
    EXPECT_FALSE(w->isreachedDestination);
    EXPECT_TRUE(w->transform()->position() == at);
    EXPECT_TRUE(w->transform()->localScale() == Vector3::one());
}

TEST_F(WoodPieceTest, APushThrowsTheLogOnceAndPutsItBackOnLayerNineForAMoment) {
    WoodPiece* w = DropLog(l, {20, 3, 0});
    Step(0.6);
    ASSERT_EQ(w->gameObject()->layer(), 8);
    const Vector3 before = Body(w)->velocity();
    w->PushForward({0, 0, 4});
    EXPECT_TRUE(w->isPushed);
    EXPECT_EQ(w->gameObject()->layer(), 9);
    EXPECT_NEAR(Body(w)->velocity().z - before.z, 4.0f, 1e-3f);
    Step(0.55);
    EXPECT_EQ(w->gameObject()->layer(), 8);
}

// Burning (an obstacle) or dissolving (the hidden item): the log stops falling, turns layer 9,
// shows its effect and shrinks by fireSpeed of scale length per second until it is removed.
TEST_F(WoodPieceTest, ABurningOrDissolvingLogShrinksAwayAndIsRemoved) {
    struct Case {
        const char* name;
        bool fire;
    };
    for (Case c : {Case{"fire", true}, Case{"build effect", false}}) {
        SCOPED_TRACE(c.name);
        WoodPiece* w = DropLog(l, {20, 3, 0});
        Step(0.6);
        Ref<GameObject> log = w->gameObject();
        GameObject* fire = w->fireEffect.get();
        GameObject* build = w->woodBuildingEffect.get();
        if (c.fire) w->GetFire();
        else w->MakeBuildEffect();
        const double start = Time::time();
        EXPECT_TRUE(w->isFired);
        EXPECT_EQ(fire->activeSelf(), c.fire);
        EXPECT_EQ(build->activeSelf(), !c.fire);
        EXPECT_TRUE(Body(w)->isKinematic());
        EXPECT_FALSE(Body(w)->useGravity());
        EXPECT_EQ(w->gameObject()->layer(), 9);
        const float firstLength = w->transform()->localScale().magnitude();
        EXPECT_LT(firstLength, std::sqrt(3.0f)) << "the first step runs inside the call";
        Step(0.5);
        ASSERT_TRUE(log);
        // Scale length sqrt 3 at 2 per second: gone after about 0.87 s.
        EXPECT_NEAR(log->transform()->localScale().magnitude(), std::sqrt(3.0f) - 2.0f * 0.5f, 0.1f);
        double goneAt = -1;
        for (int i = 0; i < 60 && goneAt < 0; ++i) {
            Frames(1);
            if (!log) goneAt = Time::time();
        }
        ASSERT_GT(goneAt, 0);
        EXPECT_NEAR(goneAt - start, std::sqrt(3.0f) / 2.0f, 0.06);
    }
}

TEST_F(WoodPieceTest, ALogOfZeroScaleIsRemovedOnTheDissolvesFirstStep) {
    WoodPiece* w = DropLog(l, {20, 3, 0});
    Frames(1);
    Ref<GameObject> log = w->gameObject();
    w->transform()->setLocalScale(Vector3::zero());
    w->MakeBuildEffect();
    EXPECT_TRUE(log->IsDestroying());
    Frames(1);
    EXPECT_FALSE(log);
}

TEST_F(WoodPieceTest, AnimationEventsCanDisableTheAnimatorAndRemoveTheLogLater) {
    ComponentRegistry r;
    RegisterLogsComponents(r);
    const ComponentType* type = r.Find("WoodPiece");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->FindMethod("DisableAnimator"), nullptr);
    const MethodInfo* destroyLater = type->FindMethod("DestryAfterTime");
    ASSERT_NE(destroyLater, nullptr);
    EXPECT_EQ(destroyLater->arg, MethodInfo::Arg::Float);

    WoodPiece* w = DropLog(l, {20, 3, 0});
    Frames(1);
    Ref<GameObject> log = w->gameObject();
    type->FindMethod("DisableAnimator")->call(*w, {});
    EXPECT_FALSE(w->gameObject()->GetComponent<Animator>()->enabled());
    destroyLater->call(*w, MethodArg{1.0f});
    Step(0.9);
    EXPECT_TRUE(log);
    Step(0.2);
    EXPECT_FALSE(log);
}

TEST_F(WoodPieceTest, ADeadZoneRemovesTheLogAtTheEndOfTheFrame) {
    WoodPiece* w = DropLog(l, {20, 3, 0});
    Frames(1);
    Ref<GameObject> log = w->gameObject();
    w->DestroyWood();
    EXPECT_EQ(l.woodParent->childCount(), 1) << "still counted until the frame's removals";
    Frames(1);
    EXPECT_FALSE(log);
    EXPECT_EQ(l.woodParent->childCount(), 0);
}
