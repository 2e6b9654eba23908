// Pits and burning blocks that cross the track: the run to and fro between the markers, for the
// whole level, and the physics following the moving volume (a pit that slides onto a log takes
// it, a block that sweeps over logs sets them on fire and burns down where it stands then).
#include "tests/game/track/TrackFixture.h"

#include "game/flow/GameManager.h"

class ShuttleTest : public TrackTest {
protected:
    // A pit as the levels shape one: a shallow trigger on the floor.
    DeadZone* MakePit(const std::string& name, Vector3 at) {
        GameObject* g = Make(name, at);
        g->tag = DeadZone::kPitTag;
        Box(g, {1.2f, 0.35f, 1.2f}, true, {0, 0.12f, 0});
        return g->AddComponent<DeadZone>();
    }
    static float X(Component* c) { return c->transform()->position().x; }
};

// From A (x -2) to B (x 2) at 2 units a second, resting half a second at each end: 2 s out, a
// rest, 2 s back, a rest, and so on. Sampled over a minute, and at double time scale.
TEST_F(ShuttleTest, ItRunsToAndFroForTheWholeLevelRestingAtEachEnd) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        Restart();
        Time::setTimeScale(scale);
        GameObject* g = Make("Thing", {-2, 0, 5});
        Shuttle* s = MakeShuttle(g, {{-2, 0, 5}, {2, 0, 5}}, 2.0f, 0.5f);
        Frames(1);
        const double t0 = Time::time();
        auto at = [&](double t) {
            Until([&] { return Time::time() - t0 >= t - 1e-9; }, 120);
            return X(s);
        };
        // It leaves A at once: the design's x0 is where it starts, x1 where it heads.
        EXPECT_NEAR(at(1.0), 0.0f, 0.1f);
        EXPECT_NEAR(at(2.2), 2.0f, 1e-4f) << "resting at B";
        EXPECT_TRUE(s->isWaiting);
        EXPECT_NEAR(at(2.4), 2.0f, 1e-4f);
        EXPECT_NEAR(at(3.5), 0.0f, 0.1f) << "back towards A after half a second";
        EXPECT_NEAR(at(4.7), -2.0f, 1e-4f);
        EXPECT_NEAR(at(6.0), 0.0f, 0.1f);
        // One lap is 5 s; ten laps later it still runs the same.
        EXPECT_NEAR(at(56.0), 0.0f, 0.1f);
        EXPECT_NEAR(at(58.5), 0.0f, 0.1f);
        EXPECT_NEAR(s->transform()->position().z, 5.0f, 1e-5f) << "only across";
    }
}

TEST_F(ShuttleTest, OddRunsEndWhereAPlayerWouldExpect) {
    struct Case {
        const char* name;
        std::vector<Vector3> markers;
        std::vector<float> seen;  // x at 1, 2, ..., n seconds
    };
    const Case cases[] = {
        {"no markers: it stays put", {}, {0, 0, 0}},
        {"one marker: it goes there and stays", {{1.5f, 0, 0}}, {1, 1.5f, 1.5f}},
        // Out A B C, back B A, rest 0: x 0 -> 1 -> 2 -> 1 -> 0 -> 1.
        {"three markers: out to the last and back the same way", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 2, 1, 0, 1}},
        {"a marker elsewhere first: it goes there before anything", {{-1, 0, 0}, {1, 0, 0}}, {-1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Shuttle* s = MakeShuttle(Make("Thing", {}), c.markers, 1.0f, 0.0f);
        if (c.markers.empty()) s->wayPointsParent = nullptr;
        Frames(1);
        const double t0 = Time::time();
        for (size_t i = 0; i < c.seen.size(); ++i) {
            Until([&] { return Time::time() - t0 >= double(i + 1) - 1e-9; });
            EXPECT_NEAR(X(s), c.seen[i], 0.05f) << "at " << i + 1 << " s";
        }
    }
}

// The pit slides along the floor onto a log: one that has come to rest (asleep in the physics
// world) and one rolling down the track into its path. Both are taken, and counted as lost to a
// pit once.
TEST_F(ShuttleTest, APitThatSlidesOntoALogTakesItRestingOrRolling) {
    struct Case {
        const char* name;
        bool rolling;
    };
    for (Case c : {Case{"resting", false}, Case{"rolling", true}}) {
        SCOPED_TRACE(c.name);
        Restart();
        // The rolling log keeps its pace (no floor, no gravity) and crosses the pit's row just as
        // the pit crosses its lane; the resting one lies on the floor.
        if (c.rolling) NoGravity();
        else Floor();
        GameManager* gm = GameObject::Create("Flow")->AddComponent<GameManager>();
        DeadZone* pit = MakePit("Pit0", {-6, 0, 4});
        Shuttle* s = MakeShuttle(pit->gameObject(), {{-6, 0, 4}, {6, 0, 4}}, 1.5f, 0.5f);
        Ref<WoodPiece> log;
        if (c.rolling) {
            log = Log({2, 0.2f, -6.7f}, {0, 0, 2.0f});
        } else {
            log = Log({2, 0.15f, 4});
            ASSERT_TRUE(Until([&] { return Body(log.get())->IsSleeping(); }, 6)) << "the log comes to rest first";
            ASSERT_LT(X(s), 0.0f) << "before the pit gets there";
        }
        ASSERT_TRUE(Until([&] { return !log; }, 10)) << "the pit at x " << X(s);
        EXPECT_NEAR(X(s), 2.0f, 1.2f) << "taken where the pit met it";
        EXPECT_EQ(CountEvents("log_lost"), 1);
        EXPECT_EQ(gm->logsLostToPits, 1);
    }
}

// A burning block sweeping across logs lying on the track sets each on fire and holds it there,
// like a standing one; at its last log it burns down, stops acting, and its smoke stays where it
// burnt while the block would have moved on.
TEST_F(ShuttleTest, ABlockThatSweepsOverLogsBurnsThemAndBurnsDownWhereItStands) {
    Floor();
    Obstacle* block = MakeObstacle("Obstacle0", {-14, 0, 4}, 3);
    Ref<GameObject> smoke = block->smokeEffect;
    Shuttle* s = MakeShuttle(block->gameObject(), {{-14, 0, 4}, {5, 0, 4}}, 2.0f, 0.5f);
    Frames(1);
    std::vector<Ref<WoodPiece>> lying;
    for (float x : {-2.0f, 0.0f, 2.0f}) lying.push_back(Log({x, 0.15f, 4}));
    ASSERT_TRUE(Until([&] { return lying[0] && Body(lying[0].get())->IsSleeping(); }, 4));
    ASSERT_LT(X(s), -2.5f);

    ASSERT_TRUE(Until([&] { return lying[1] && lying[1]->isFired; }, 5));
    EXPECT_TRUE(lying[0] && lying[0]->isFired) << "the first one it met";
    EXPECT_FALSE(lying[2]->isFired) << "not reached yet";
    EXPECT_TRUE(Body(lying[1].get())->isKinematic()) << "held where it caught fire";
    EXPECT_EQ(block->remainingAmountToBurnText->text, "1");

    ASSERT_TRUE(Until([&] { return lying[2] && lying[2]->isFired; }, 3));
    EXPECT_EQ(block->remainingAmountToBurnText->text, "0");
    EXPECT_FALSE(block->myCollider->enabled());
    ASSERT_TRUE(smoke);
    const Vector3 burntAt = smoke->transform()->position();
    // The block (2 wide) meets the log (1.3 long) at x 2 with its centre at 2 - 1 - 0.65.
    EXPECT_NEAR(burntAt.x, 0.35f, 0.25f) << "the smoke rises where the block met its last log";

    // A log lying further along its run is left alone, and the smoke does not travel on.
    Ref<WoodPiece> spared = Log({4, 0.15f, 4});
    Step(2.5);
    ASSERT_TRUE(spared);
    EXPECT_FALSE(spared->isFired);
    EXPECT_TRUE(smoke && smoke->activeInHierarchy());
    EXPECT_LT((smoke->transform()->position() - burntAt).magnitude(), 1e-4f);
    EXPECT_EQ(CountEvents("obstacle_burnt"), 1);
    EXPECT_EQ(CountEvents("log_lost"), 3);
}
