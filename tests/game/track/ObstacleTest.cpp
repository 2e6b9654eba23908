// Burnable obstacles: logs set on fire and counted down, the burn-down with its smoke left
// behind, and burning logs that lower no count.
#include "tests/game/track/TrackFixture.h"

// Sends logs into obstacles and follows both sides of the contact. The log catches fire, turns
// kinematic and shrinks away, while the obstacle lowers its number and, on reaching zero, switches
// off its collider, releases its smoke and disappears. Tests wait for isFired on one log before
// sending the next, so that each change of the number belongs to a known log. Objects that get
// destroyed during a test are held through Ref, which tests as empty once they are gone.
class ObstacleTest : public TrackTest {
protected:
    // A log rolled along the floor into the obstacle at z = 4.
    WoodPiece* Roll(float x = 0) { return Log({x, 0.15f, 0}, {0, 0, 4}); }
};

TEST_F(ObstacleTest, AnObstacleOfTenCountsDownToItsBurnDownAndIsGoneTwoSecondsLaterLeavingItsSmoke) {
    Floor();
    Obstacle* obstacle = MakeObstacle("Block", {0, 0, 4});
    Ref<GameObject> block = obstacle->gameObject();
    // Held apart from the block, since the smoke is detached from it and has to be checked after
    // the block is destroyed.
    Ref<GameObject> smoke = obstacle->smokeEffect;
    Frames(1);
    EXPECT_EQ(obstacle->remainingAmountToBurnText->text, "10");
    EXPECT_FALSE(smoke->activeSelf()) << "hidden until the burn-down";

    std::vector<std::string> shown;
    for (int i = 0; i < 10; ++i) {
        // Lanes 0.16 apart, from x = -0.8 to 0.64, keep a new log from following the exact path of
        // one already burning.
        WoodPiece* log = Roll(-0.8f + 0.16f * i);
        ASSERT_TRUE(Until([&] { return log->isFired; }, 3)) << "log " << i;
        shown.push_back(obstacle->remainingAmountToBurnText->text);
        EXPECT_TRUE(Body(log)->isKinematic());
        EXPECT_TRUE(log->fireEffect->activeSelf());
        // The collider has to stay on through the ninth log; the tenth switches it off, which is
        // checked after the loop.
        if (i < 9) {
            EXPECT_TRUE(obstacle->myCollider->enabled());
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    const double burntAt = Time::time();

    EXPECT_FALSE(obstacle->myCollider->enabled());
    EXPECT_EQ(smoke->transform()->parent(), nullptr) << "the smoke outlives the block";
    EXPECT_TRUE(smoke->activeSelf());
    EXPECT_EQ(CountEvents("obstacle_burnt"), 1);
    ASSERT_EQ(CountEvents("log_lost"), 10) << "each log set alight is lost once";
    for (const auto& e : events) {
        if (e.value("ev", "") != "log_lost") continue;
        EXPECT_EQ(e["by"], "fire");
        EXPECT_EQ(e["obstacle"], "Block");
    }
    // The collider goes off at once and the shrinking follows, but the object itself remains until
    // about 2 s.
    Step(0.55);
    EXPECT_LT(block->transform()->localScale().magnitude(), 1e-3f) << "shrunk away within 0.5 s";
    // Until serves as a clock here, so its result is not used. The waits to 1.9 s and 2.1 s put
    // the removal between them.
    Until([&] { return Time::time() - burntAt > 1.9; });
    EXPECT_TRUE(block) << "still there just before 2 s";
    Until([&] { return Time::time() - burntAt > 2.1; });
    EXPECT_FALSE(block);
    ASSERT_TRUE(smoke);
    EXPECT_TRUE(smoke->activeInHierarchy());

    // A log now rolls on where the block stood.
    WoodPiece* late = Roll();
    EXPECT_TRUE(Until([&] { return late->transform()->position().z > 5.5f; }, 3));
    EXPECT_FALSE(late->isFired);
}

TEST_F(ObstacleTest, OnlyTheStepFromOneToZeroBurnsAnObstacleDown) {
    struct Case {
        int start, logs;
        const char* shown;
        bool burntDown;
    };
    // The burn-down depends on arriving at exactly 0. Starting from 1, one log gives 0 and burns
    // it down; starting from 0, two logs give -1 and -2, and the obstacle stays up although its
    // number is below zero. Logs still catch fire in all four cases.
    for (Case c : {Case{1, 1, "0", true}, Case{3, 2, "1", false}, Case{0, 2, "-2", false}, Case{-1, 1, "-2", false}}) {
        SCOPED_TRACE("start " + std::to_string(c.start));
        Restart();
        Floor();
        Obstacle* obstacle = MakeObstacle("Block", {0, 0, 4}, c.start);
        Frames(1);
        for (int i = 0; i < c.logs; ++i) {
            WoodPiece* log = Roll(-0.5f + 0.3f * i);
            ASSERT_TRUE(Until([&] { return log->isFired; }, 3));
        }
        EXPECT_EQ(obstacle->remainingAmountToBurnText->text, c.shown);
        EXPECT_EQ(obstacle->myCollider->enabled(), !c.burntDown);
        EXPECT_EQ(obstacle->smokeEffect->activeSelf(), c.burntDown);
    }
}

TEST_F(ObstacleTest, ABurningLogLowersNoCountWhereverItGoes) {
    struct Case {
        const char* name;
        bool intoSecond;
    };
    for (Case c : {Case{"back into the same obstacle", false}, Case{"into a second obstacle", true}}) {
        SCOPED_TRACE(c.name);
        Restart();
        NoGravity();
        Obstacle* first = MakeObstacle("First", {0, 0, 0});
        Obstacle* second = MakeObstacle("Second", {5, 0, 0});
        // The probe sits on the obstacle that the burning log will visit, to show that the visit
        // really took place.
        auto* probe = (c.intoSecond ? second : first)->gameObject()->AddComponent<TriggerProbe>();
        Frames(1);
        WoodPiece* log = Log({0, 0.5f, 0});
        ASSERT_TRUE(Until([&] { return log->isFired; }, 1));
        // The first obstacle has already seen the log enter once when it caught fire, so only an
        // increase from here counts.
        const int entersBefore = probe->enters;
        // A burning log is kinematic: it goes where it is put, and the volumes see it come.
        log->transform()->setPosition({0, 0.5f, -3});
        // The log has to be seen outside first; otherwise putting it back would not be a new
        // entry.
        Frames(3);
        log->transform()->setPosition(c.intoSecond ? Vector3(5, 0.5f, 0) : Vector3(0, 0.5f, 0));
        Frames(3);
        EXPECT_GT(probe->enters, entersBefore) << "the volume saw the burning log enter";
        // The 9 comes from the first contact alone, in both cases, and the second obstacle never
        // loses any of its 10.
        EXPECT_EQ(first->amountToBurn, 9);
        EXPECT_EQ(second->amountToBurn, 10);
        EXPECT_EQ(second->remainingAmountToBurnText->text, "10");
    }
}

TEST_F(ObstacleTest, ABurningLogShrinksAwayAndLeavesPlay) {
    NoGravity();
    MakeObstacle("Block", {0, 0, 0});
    Frames(1);
    Ref<WoodPiece> log = Log({0, 0.5f, 0});
    ASSERT_TRUE(Until([&] { return log->isFired; }, 1));
    // Scale (1, 1, 1) at 1.2 per second: about 1.44 s, then gone at the next step.
    EXPECT_TRUE(Until([&] { return !log; }, 2.0));
    // The empty Ref shows that the log is gone, and the missing child shows that no object stays
    // behind under logs.
    EXPECT_EQ(logs->childCount(), 0);
}
