// The launcher together with the game flow: when a phase's logs are spent, the hand-over to truck 2
// with logs still on the track, empty runs started by taps, and the fast shots of the third phase.
#include "game/track/BreakableWood.h"
#include "tests/game/logs/LogsFixture.h"

class LauncherFlowTest : public LogsTest {
protected:
    double PhaseTime(const std::string& value) const {
        for (const auto& e : events)
            if (e["ev"] == "phase" && e["value"] == value) return e["t"].get<double>();
        return -1;
    }
};

// Spent means nothing left to shoot and nothing left under the log parent; a log destroyed this
// frame still counts until the frame's removals.
TEST_F(LauncherFlowTest, LogsAreSpentWhenTheTruckIsEmptyAndNoLogIsInPlay) {
    struct Case {
        const char* name;
        int toShoot;
        int inPlay;
        bool destroyOne;  // destroy one of them, then ask before and after the frame ends
        bool before, after;
    };
    const Case cases[] = {
        {"empty field, empty truck", 0, 0, false, true, true},
        {"a log in flight", 0, 1, false, false, false},
        {"logs left to shoot", 3, 0, false, false, false},
        {"the last log destroyed", 0, 1, true, false, true},
        {"one of two destroyed", 0, 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Level l = BuildLevel({.gameManager = false});
        Frames(1);
        l.pm->currentWoodPieces = c.toShoot;
        std::vector<WoodPiece*> logs;
        for (int i = 0; i < c.inPlay; ++i) logs.push_back(DropLog(l, {20.0f + i, 3, 0}));
        if (c.destroyOne) logs[0]->DestroyWood();
        EXPECT_EQ(l.pm->IsWoodFinished(), c.before);
        Frames(1);
        EXPECT_EQ(l.pm->IsWoodFinished(), c.after);
    }
}

TEST_F(LauncherFlowTest, TakenLogsNoLongerCount) {
    Level l = BuildLevel({.gameManager = false});
    Frames(1);
    l.pm->currentWoodPieces = 0;
    WoodPiece* a = DropLog(l, {20, 3, 0});
    WoodPiece* b = DropLog(l, {21, 3, 0});
    Frames(1);
    a->StartStack(false);
    EXPECT_FALSE(l.pm->IsWoodFinished());
    b->StartBuild();
    EXPECT_TRUE(l.pm->IsWoodFinished());
}

// The whole first phase: ten shots land in the gathering stack, and the catch of the last one
// hands the level over at once, through the stack's own check.
TEST_F(LauncherFlowTest, TheLastLogCaughtHandsOverAtOnce) {
    Level l = BuildLevel();
    Step(3.1);  // the stack's trigger is armed
    Tap();
    for (int i = 0; i < 600 && l.gm->phase == GamePhase::First; ++i) Frames(1);
    ASSERT_EQ(l.gm->phase, GamePhase::Second);
    const auto caught = Events("caught");
    ASSERT_EQ(caught.size(), 10u) << "every shot reached the stack";
    EXPECT_EQ(caught.back()["frame"], Events("phase").back()["frame"]) << "no wait for the next watcher step";
    EXPECT_EQ(l.pm->currentWoodPieces, 10);
    EXPECT_EQ(l.second->currentWoodIndex, 9);
    EXPECT_FALSE(l.second->myCollider->enabled()) << "truck 2's shots must not fall back in";
    EXPECT_EQ(l.text2->text, "10");
    EXPECT_EQ(l.gm->gameState, GameState::InGame);
}

// Logs stuck on the track hold the phase open until the stuck-wood limit; the hand-over lets go
// of them where they lie, and the second phase depends only on truck 2's supply.
TEST_F(LauncherFlowTest, TheHandOverLetsGoOfLogsStuckOnTheTrack) {
    Level l = BuildLevel({.supply = 5, .secondStackTrigger = false});
    l.second->initialNumber = 2;  // two logs gathered already
    Frames(1);
    Tap();
    Step(3.5);  // five shots, the last at about 3 s after the touch
    ASSERT_EQ(Events("shot").size(), 5u);
    const double lastShot = Events("shot").back()["t"].get<double>();
    ASSERT_EQ(l.woodParent->childCount(), 5);
    std::vector<Ref<Transform>> stuck(l.woodParent->children().begin(), l.woodParent->children().end());

    for (int i = 0; i < 300 && l.gm->phase == GamePhase::First; ++i) Frames(1);
    ASSERT_EQ(l.gm->phase, GamePhase::Second);
    EXPECT_NEAR(PhaseTime("Second") - lastShot, 3.0, 2.5 / 60.0);
    EXPECT_EQ(l.woodParent->childCount(), 0);
    for (const Ref<Transform>& t : stuck) {
        ASSERT_TRUE(t) << "stuck logs stay in the scene";
        EXPECT_EQ(t->parent(), nullptr);
    }
    EXPECT_EQ(l.pm->currentWoodPieces, 2);
    EXPECT_EQ(l.second->currentWoodIndex, 1);
    EXPECT_TRUE(l.point2->gameObject()->activeSelf());
    EXPECT_FALSE(l.arrow2->gameObject()->activeSelf()) << "steering mode keeps truck 2's arrow hidden";
    EXPECT_FALSE(l.pm->IsWoodFinished());
    EXPECT_EQ(l.gm->gameState, GameState::InGame);

    // Truck 2 shoots its two logs from the gathered pile, top first.
    Step(2.0);
    Tap();
    Step(2.0);
    EXPECT_EQ(Events("shot").size(), 7u);
    EXPECT_EQ(l.second->currentWoodIndex, -1);
    EXPECT_FALSE(l.point2->gameObject()->activeSelf()) << "the spent truck's creation point is hidden";
}

TEST_F(LauncherFlowTest, AHandOverWithNothingGatheredLosesAtOnce) {
    Level l = BuildLevel({.supply = 2, .secondStackTrigger = false});
    Frames(1);
    Tap();
    for (int i = 0; i < 600 && l.gm->phase == GamePhase::First; ++i) Frames(1);
    ASSERT_EQ(l.gm->phase, GamePhase::Second);
    EXPECT_EQ(l.pm->currentWoodPieces, 0);
    EXPECT_EQ(l.gm->gameState, GameState::Lose);
}

TEST_F(LauncherFlowTest, AimingModeShowsTruckTwosArrowAtTheHandOver) {
    Level l = BuildLevel({.aiming = true});
    Frames(1);
    Tap();
    l.gm->SwitchToSecondPhase();
    EXPECT_TRUE(l.arrow2->gameObject()->activeSelf());
}

// Each tap after the run has ended starts a new, empty run and a new stuck-wood watcher; every
// watcher adds the frame time to the one timer, so with three running the limit comes three
// times as fast. A tap during a run starts nothing.
TEST_F(LauncherFlowTest, TapsOnAnEmptyTruckStartEmptyRunsThatHurryTheHandOver) {
    Level l = BuildLevel({.supply = 1, .secondStackTrigger = false});
    Frames(1);
    Tap();
    Step(1.6);  // the shot, and the run's end half a second later
    ASSERT_EQ(Events("shot").size(), 1u);
    ASSERT_FALSE(l.pm->isCreating);
    ASSERT_EQ(l.gm->RunningCoroutines("CheckStuckWood"), 1);
    ASSERT_GT(l.gm->stuckTimer, 0.5f);

    Tap();
    EXPECT_TRUE(l.pm->isCreating);
    EXPECT_LT(l.gm->stuckTimer, 0.1f) << "the new watcher started the count over";
    Tap();  // the empty run is still waiting out timeBeforeShooting
    EXPECT_EQ(l.gm->RunningCoroutines("CheckStuckWood"), 2);
    Step(1.0);
    ASSERT_FALSE(l.pm->isCreating);
    Tap();
    const double lastTap = Time::time();
    EXPECT_EQ(l.gm->RunningCoroutines("CheckStuckWood"), 3);
    EXPECT_EQ(Events("shot").size(), 1u) << "empty runs shoot nothing";

    for (int i = 0; i < 400 && l.gm->phase == GamePhase::First; ++i) Frames(1);
    ASSERT_EQ(l.gm->phase, GamePhase::Second);
    EXPECT_NEAR(PhaseTime("Second") - lastTap, 1.0, 3.0 / 60.0);
    EXPECT_EQ(l.gm->RunningCoroutines("CheckStuckWood"), 0);
}

// After the hand-over to the third phase the pause between shots is 0.05 s, starting with the
// first pause that begins after it.
TEST_F(LauncherFlowTest, TheThirdPhaseShootsEveryTwentiethOfASecond) {
    Level l = BuildLevel({.secondStackTrigger = false});
    l.second->initialNumber = 12;
    Frames(1);
    Tap();
    l.pm->StopCreateAndShootWood();
    l.gm->SwitchToSecondPhase();
    Step(2.1);
    Tap();
    Step(1.6);  // truck 2's first two shots
    ASSERT_EQ(Events("shot").size(), 2u);
    Step(0.2);  // inside the pause after the second shot
    l.gm->SwitchToThirdPhase();
    EXPECT_FLOAT_EQ(l.pm->creationRate, 0.05f);
    Step(0.8);
    const auto shots = Events("shot");
    ASSERT_GE(shots.size(), 8u);
    EXPECT_NEAR(shots[2]["t"].get<double>() - shots[1]["t"].get<double>(), 0.5, 1.5 / 60.0)
        << "the pause already begun keeps its length";
    EXPECT_EQ(shots[2]["phase"], "Third");
    for (size_t i = 3; i < shots.size(); ++i)
        EXPECT_NEAR(shots[i]["t"].get<double>() - shots[i - 1]["t"].get<double>(), 0.05, 1.5 / 60.0) << i;
    EXPECT_FALSE(l.pm->isCreating && l.pm->currentWoodPieces > 0 && shots.size() == 12u);
}

TEST_F(LauncherFlowTest, TheThirdPhasesSpentCounterShrinksAway) {
    Level l = BuildLevel({.secondStackTrigger = false});
    l.second->initialNumber = 2;
    Frames(1);
    Tap();
    l.pm->StopCreateAndShootWood();
    l.gm->SwitchToSecondPhase();
    Step(2.1);
    Tap();
    Step(0.5);
    l.gm->SwitchToThirdPhase();
    Step(1.0);  // both shots; the run ends
    ASSERT_FALSE(l.pm->isCreating);
    Step(1.1);
    EXPECT_NEAR(l.text2->transform()->localScale().x, 0.0f, 1e-4f);
}

// A supply too big for the third phase's pace goes up in volleys: every step shoots the same
// number of logs, and the truck is spent within the phase's shooting time whatever its supply.
TEST_F(LauncherFlowTest, ABigThirdPhaseSupplyGoesUpInVolleysWithinItsShootingTime) {
    struct Case { int supply; int perStep; };
    for (Case c : {Case{100, 1}, Case{140, 1}, Case{141, 2}, Case{420, 3}}) {
        SCOPED_TRACE(c.supply);
        Restart();
        Level l = BuildLevel({.secondStackTrigger = false});
        l.second->initialNumber = c.supply;
        Frames(1);
        Tap();
        l.pm->StopCreateAndShootWood();
        l.gm->SwitchToSecondPhase();
        Step(2.1);
        Tap();
        l.gm->SwitchToThirdPhase();  // as if the item were complete before truck two's first shot
        EXPECT_EQ(l.pm->shotsPerStep, c.perStep);
        Step(1.0 + PlayerManager::kThirdPhaseShootingSeconds + 0.2);
        EXPECT_EQ(l.pm->currentWoodPieces, 0);
        const auto shots = Events("shot");
        ASSERT_EQ(static_cast<int>(shots.size()), c.supply);
        const double first = shots.front()["t"].get<double>(), last = shots.back()["t"].get<double>();
        EXPECT_LE(last - first, PlayerManager::kThirdPhaseShootingSeconds + 0.05);
        // Volleys of perStep logs, each in a frame of its own.
        for (size_t i = 1; i < shots.size(); ++i) {
            const bool sameVolley = i % static_cast<size_t>(c.perStep) != 0;
            EXPECT_EQ(shots[i]["frame"] == shots[i - 1]["frame"], sameVolley) << i;
        }
    }
}

// The track of phase one keeps its logs moving: a log in play that lies jammed is thrown clear
// down the track and towards its middle; logs elsewhere, or in another phase, are left alone.
class TrackFlowTest : public LauncherFlowTest {
protected:
    Level l;
    void Ready(GamePhase phase = GamePhase::First, int left = 4) {
        l = BuildLevel();
        Frames(1);
        l.gm->gameState = GameState::InGame;
        l.gm->phase = phase;
        l.pm->currentWoodPieces = left;  // truck one still has logs: nothing hurries the track
    }
    static GameObject* Wall(Vector3 at, Vector3 size) {
        GameObject* g = GameObject::Create("Cage");
        g->transform()->setPosition(at);
        g->AddComponent<BoxCollider>()->setSize(size);
        return g;
    }
};

TEST_F(TrackFlowTest, ALogLyingJammedOnTheTrackIsThrownClearDownIt) {
    struct Case { const char* what; bool inPlay; GamePhase phase; bool thrown; };
    for (Case c : {Case{"in play in phase one", true, GamePhase::First, true},
                   Case{"not in play", false, GamePhase::First, false},
                   Case{"in phase two", true, GamePhase::Second, false}}) {
        SCOPED_TRACE(c.what);
        Restart();
        Ready(c.phase);
        const Vector3 at{2.0f, 0.2f, -5.0f};
        WoodPiece* log = c.inPlay ? DropLog(l, at)
                                  : Instantiate(l.logTemplate, at, Quaternion::identity())->GetComponent<WoodPiece>();
        Step(0.6);
        EXPECT_TRUE(Events("log_jammed").empty()) << "not yet";
        const Vector3 before = log->transform()->position();
        Step(0.5);
        ASSERT_EQ(Events("log_jammed").size(), c.thrown ? 1u : 0u);
        const Vector3 moved = log->transform()->position() - before;
        if (c.thrown) {
            EXPECT_EQ(Events("log_jammed")[0]["throws"], 1);
            EXPECT_GT(moved.z, 0.2f) << "down the track, towards the gathering stack";
            EXPECT_LT(moved.x, -0.05f) << "off towards the middle";
        } else {
            EXPECT_LT(moved.magnitude(), 0.05f);
        }
    }
}

// With truck one spent, nothing more comes down behind the logs on the track: they are hurried on.
TEST_F(TrackFlowTest, OnceTruckOneIsSpentTheLogsLeftAreHurriedDownTheTrack) {
    for (int left : {3, 0}) {
        SCOPED_TRACE(left);
        Restart();
        Ready(GamePhase::First, left);
        WoodPiece* log = DropLog(l, {0, 0.2f, -5.0f});
        Step(0.7);  // short of a jam
        const float z = log->transform()->position().z;
        if (left == 0) EXPECT_GT(z, -4.6f) << "hurried on towards the stack";
        else EXPECT_NEAR(z, -5.0f, 0.05f) << "left to lie";
    }
}

// A log caged where no throw can free it will never arrive: with truck one spent, phase one hands
// over once it has been thrown twice, without waiting out the stuck-wood limit.
TEST_F(TrackFlowTest, PhaseOneEndsOnceTheOnlyLogsLeftAreStuckForGood) {
    Ready(GamePhase::First, 0);
    const Vector3 at{0, 0.2f, -5.0f};
    Wall(at + Vector3(0, 0, 0.45f), {2, 2, 0.5f});
    Wall(at + Vector3(0, 0, -0.45f), {2, 2, 0.5f});
    Wall(at + Vector3(0.85f, 0, 0), {0.5f, 2, 2});
    Wall(at + Vector3(-0.85f, 0, 0), {0.5f, 2, 2});
    Wall(at + Vector3(0, 0.65f, 0), {2, 0.5f, 2});
    DropLog(l, at);
    Step(1.2);
    EXPECT_EQ(l.gm->phase, GamePhase::First) << "thrown once: it may yet come clear";
    Step(0.6);
    EXPECT_EQ(l.gm->phase, GamePhase::Second);
    ASSERT_EQ(Events("log_jammed").size(), 2u);
    EXPECT_EQ(Events("log_jammed")[1]["throws"], 2);
    EXPECT_LT(PhaseTime("Second"), 2.0) << "well inside the stuck-wood limit";
}

// Logs waiting at an unbroken wall are where the level means them to be: they are not thrown
// over it, and once truck one is spent with no other log left, phase one ends without waiting.
TEST_F(TrackFlowTest, LogsWaitingAtAWallAreLeftThereAndEndPhaseOneOnceNothingElseMoves) {
    for (int left : {3, 0}) {
        SCOPED_TRACE(left);
        Restart();
        Ready(GamePhase::First, left);
        GameObject* wall = GameObject::Create("Wall");
        wall->transform()->setPosition({0, 0.5f, -5.0f});
        auto* volume = wall->AddComponent<BoxCollider>();
        volume->setIsTrigger(true);
        volume->setSize({4, 1, 2});
        wall->AddComponent<BreakableWood>()->numberTobreak = 5;
        WoodPiece* log = DropLog(l, {0, 0.2f, -5.0f});
        Step(0.1);
        ASSERT_TRUE(log->IsHeldAtAWall());
        if (left == 0) {
            EXPECT_EQ(l.gm->phase, GamePhase::Second) << "nothing is left to break the wall";
            continue;
        }
        Step(2.5);
        EXPECT_TRUE(Events("log_jammed").empty()) << "left to wait at the wall";
        EXPECT_EQ(l.gm->phase, GamePhase::First);
        wall->GetComponent<BreakableWood>()->Break();
        EXPECT_FALSE(log->IsHeldAtAWall()) << "free to go on once the wall is down";
    }
}
