// The launcher: set-up, shot timing, the shot itself, truck and arrow limits, the end of a run, and
// the hand-overs to truck 2.
#include <cmath>

#include "tests/game/logs/LogsFixture.h"

class PlayerManagerTest : public LogsTest {};

namespace {
int ChildCount(Transform* t) { return t->childCount(); }
}  // namespace

TEST_F(PlayerManagerTest, SetUpHidesCountersFillsTheSupplyAndBuildsTheFirstStack) {
    Level l = BuildLevel();
    Frames(1);
    EXPECT_EQ(l.pm->currentWoodPieces, 10);
    EXPECT_FALSE(l.text1->gameObject()->activeSelf());
    EXPECT_FALSE(l.text2->gameObject()->activeSelf());
    EXPECT_EQ(l.text1->text, "10");
    EXPECT_EQ(l.text2->text, "0");
    EXPECT_TRUE(l.effect->isEmitting() || l.effect->isPlaying());
    EXPECT_FALSE(l.point2->gameObject()->activeSelf());
    EXPECT_FALSE(l.arrow2->gameObject()->activeSelf());
    EXPECT_FALSE(l.arrow->gameObject()->activeSelf()) << "steering mode hides truck 1's arrow";
    EXPECT_EQ(l.first->initialNumber, 10);
    EXPECT_EQ(l.first->woodPieces.size(), 10u) << "the stack set up after the truck, with its supply";
    EXPECT_EQ(l.first->currentWoodIndex, 9);
}

TEST_F(PlayerManagerTest, AimingModeKeepsTruckOnesArrow) {
    Level l = BuildLevel({.aiming = true});
    Frames(1);
    EXPECT_TRUE(l.arrow->gameObject()->activeSelf());
}

TEST_F(PlayerManagerTest, ASecondLauncherRemovesItsOwnObject) {
    Level l = BuildLevel();
    GameObject* other = GameObject::Create("Player2");
    other->AddComponent<PlayerManager>();
    Frames(1);
    EXPECT_EQ(PlayerManager::sharedInstance.get(), l.pm);
    EXPECT_EQ(GameObject::Find("Player2"), nullptr);
}

// First shot 1 s after the touch, then one every 0.5 s: ten logs in 5.5 s, and the run ends one
// pause after the tenth.
TEST_F(PlayerManagerTest, ShotsLeaveOneSecondAfterTheTouchThenEveryHalfSecond) {
    Level l = BuildLevel();
    Frames(1);
    Tap();
    const auto starts = Events("state");
    ASSERT_FALSE(starts.empty());
    const double t0 = starts.back()["t"].get<double>();
    EXPECT_TRUE(l.pm->isCreating);
    Step(7.0);
    const auto shots = Events("shot");
    ASSERT_EQ(shots.size(), 10u);
    for (size_t i = 0; i < shots.size(); ++i) {
        const double expected = t0 + 1.0 + 0.5 * static_cast<double>(i);
        EXPECT_NEAR(shots[i]["t"].get<double>(), expected, 1.5 / 60.0) << "shot " << i;
        EXPECT_EQ(shots[i]["phase"], "First");
        EXPECT_EQ(shots[i]["remaining"], 9 - static_cast<int>(i));
    }
    EXPECT_NEAR(shots.back()["t"].get<double>() - t0, 5.5, 1.5 / 60.0);
    EXPECT_FALSE(l.pm->isCreating);
    EXPECT_EQ(l.pm->currentWoodPieces, 0);
    EXPECT_FALSE(l.point1->gameObject()->activeSelf()) << "the spent truck's creation point is hidden";
}

TEST_F(PlayerManagerTest, TheRunEndsOnePauseAfterTheLastShot) {
    Level l = BuildLevel({.supply = 2});
    Frames(1);
    Tap();
    Step(1.0 + 0.5 + 0.4 - 2 * kFrame);  // both shots made, the pause after the second not yet over
    EXPECT_EQ(Events("shot").size(), 2u);
    EXPECT_TRUE(l.pm->isCreating);
    Step(0.2);
    EXPECT_FALSE(l.pm->isCreating);
}

TEST_F(PlayerManagerTest, AShotLogStartsAtTheCreationPointWithTheTemplatesRotationAndFliesAlongTheArrow) {
    struct Case {
        bool aiming;
        const char* arrowName;
    };
    for (Case c : {Case{false, "arrow2"}, Case{true, "arrow"}}) {
        SCOPED_TRACE(c.arrowName);
        Restart();
        Level l = BuildLevel({.aiming = c.aiming});
        l.logTemplate->transform()->setRotation(Quaternion::Euler(0, 0, 90));
        l.truck1->setRotation(Quaternion::Euler(0, 40, 0));  // the point's rotation must not be used
        Frames(1);
        l.gm->Startgame();
        l.pm->StartCreateAndShootWood();
        // Just before the first shot, then the frame that makes it.
        Step(0.98);
        ASSERT_EQ(ChildCount(l.woodParent), 0);
        const Vector3 at = l.point1->position();
        for (int i = 0; i < 3 && ChildCount(l.woodParent) == 0;) {
            Engine::Get().Frame(kFrame);
            ++i;
        }
        ASSERT_EQ(ChildCount(l.woodParent), 1);
        Transform* log = l.woodParent->GetChild(0);
        EXPECT_TRUE(log->rotation() == Quaternion::Euler(0, 0, 90) ||
                    Quaternion::Angle(log->rotation(), Quaternion::Euler(0, 0, 90)) < 5.0f);
        EXPECT_LT(Vector3::Distance(log->position(), at), 0.3f) << "at most a step of flight from the point";
        const Vector3 aim = (c.aiming ? l.arrow : l.arrow2)->forward();
        const Vector3 v = log->gameObject()->GetComponent<Rigidbody>()->velocity();
        // The impulse over a 1 kg log: shootingPower along the arrow (gravity has had a step at most).
        EXPECT_LT((v - aim * 5.0f).magnitude(), 0.5f) << v.x << " " << v.y << " " << v.z;
    }
}

// The phase's truck counter counts down with each shot in both modes, so the truck and the HUD
// never show two different numbers of logs left.
TEST_F(PlayerManagerTest, TruckCounterCountsDownWithEachShotInBothModes) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aiming" : "steering");
        Restart();
        Level l = BuildLevel({.aiming = aiming});
        Frames(1);
        Tap();
        EXPECT_TRUE(l.text1->gameObject()->activeSelf()) << "both counters show from the first touch";
        EXPECT_TRUE(l.text2->gameObject()->activeSelf());
        Step(2.1);  // three shots
        ASSERT_EQ(l.pm->currentWoodPieces, 7);
        EXPECT_EQ(l.text1->text, "7");
    }
}

TEST_F(PlayerManagerTest, EachShotConsumesTheTopLogOfTheSupplyPile) {
    Level l = BuildLevel();
    Frames(1);
    Tap();
    Step(2.1);
    EXPECT_EQ(l.first->currentWoodIndex, 6);
    EXPECT_EQ(l.first->woodPieces.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<bool>(l.first->woodPieces[i]), i < 7) << i;
}

TEST_F(PlayerManagerTest, AShotResetsTheStuckTimer) {
    Level l = BuildLevel();
    Frames(1);
    Tap();
    Step(0.9);
    EXPECT_GT(l.gm->stuckTimer, 0.8f);
    Step(0.2);  // the first shot
    EXPECT_LT(l.gm->stuckTimer, 0.2f);
}

TEST_F(PlayerManagerTest, ALevelEndedMidRunStopsShootingAtTheNextStep) {
    Level l = BuildLevel();
    Frames(1);
    Tap();
    Step(1.7);  // two shots
    ASSERT_EQ(Events("shot").size(), 2u);
    l.gm->Lose();
    Step(2.0);
    EXPECT_EQ(Events("shot").size(), 2u);
    EXPECT_FALSE(l.pm->isCreating);
    EXPECT_EQ(l.pm->currentWoodPieces, 8);
}

TEST_F(PlayerManagerTest, TheSpentCounterShrinksAwayInTheFirstPhase) {
    Level l = BuildLevel({.supply = 1});
    Frames(1);
    Tap();
    Step(1.6);  // the shot and the pause after it
    ASSERT_FALSE(l.pm->isCreating);
    Step(1.1);
    EXPECT_NEAR(l.text1->transform()->localScale().x, 0.0f, 1e-4f);
    EXPECT_NEAR(l.text2->transform()->localScale().x, 1.0f, 1e-4f);
}

// A drag adds movementSpeed x fixed step x pixels along the truck's right axis, then the truck is
// clamped to [minX, maxX] on world x, however far one tick would have taken it.
TEST_F(PlayerManagerTest, DraggedTrucksStopExactlyOnTheBounds) {
    struct Case {
        float startX;
        float yaw;  // the truck's turn about y: the move is along its own right axis
        float pixels;
        float expectedX;
    };
    // movementSpeed 0.5, fixed step 0.02: one pixel is 0.01 units.
    const Case cases[] = {
        {0.0f, 0, 100.0f, 1.0f},     // inside: moved by the drag
        {2.5f, 0, 100.0f, 3.0f},     // past maxX: on maxX
        {-2.5f, 0, -100.0f, -3.0f},  // past minX: on minX
        {0.0f, 0, 1e6f, 3.0f},       // a very fast drag still ends on the bound
        {0.0f, 0, -1e6f, -3.0f},
        {0.0f, 0, 0.0f, 0.0f},       // no movement: nothing changes
        {0.0f, 60, 100.0f, 0.5f},    // turned truck: along its right axis (cos 60 of the way)
        {0.0f, 60, 1e6f, 3.0f},      // ... and clamped on world x all the same
    };
    Level l = BuildLevel();
    Frames(1);
    Tap();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px at yaw " << c.yaw);
        l.truck1->SetPositionAndRotation({c.startX, 0.25f, 2.0f}, Quaternion::Euler(0, c.yaw, 0));
        const Vector3 right = l.truck1->right();
        InFixedStep([&] { l.pm->MoveTruck(c.pixels); });
        EXPECT_NEAR(l.truck1->position().x, c.expectedX, 1e-3f);
        EXPECT_NEAR(l.truck1->position().y, 0.25f, 1e-4f);
        if (c.expectedX > -3.0f && c.expectedX < 3.0f) {
            EXPECT_NEAR(l.truck1->position().z, 2.0f + right.z * c.pixels * 0.01f, 1e-3f);
        }
    }
}

// A finger's travel steers in points: on a screen drawn at two pixels per point (a phone's
// browser) a drag across 200 pixels moves the truck as 100 pixels do in a desktop window.
TEST_F(PlayerManagerTest, ADragSteersByTheFingersTravelInPoints) {
    struct Case {
        float pixelsPerPoint, dragPixels, expectedX;
    };
    const Case cases[] = {{1.0f, 100.0f, 1.0f}, {2.0f, 200.0f, 1.0f}, {2.0f, 100.0f, 0.5f}, {3.0f, 300.0f, 1.0f}};
    Level l = BuildLevel();
    Frames(1);
    Tap();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragPixels << " px at " << c.pixelsPerPoint << " pixels a point");
        Input::SetPixelsPerPoint(c.pixelsPerPoint);
        l.truck1->SetPositionAndRotation({0.0f, 0.25f, 2.0f}, Quaternion::Euler(0, 0, 0));
        l.input->OnBeginDrag(Vector2{100, 100});
        l.input->OnDrag(Vector2{100 + c.dragPixels, 100});
        InFixedStep([&] { l.input->FixedUpdate(); });
        l.input->OnEndDrag();
        EXPECT_NEAR(l.truck1->position().x, c.expectedX, 1e-3f);
    }
    Input::SetPixelsPerPoint(1);
}

TEST_F(PlayerManagerTest, ThePhasePicksTheTruckAndTheArrow) {
    Level l = BuildLevel({.aiming = true});
    Frames(1);
    Tap();
    const Vector3 truck2At = l.truck2->position();
    InFixedStep([&] { l.pm->MoveTruck(100); });
    EXPECT_NEAR(l.truck1->position().x, 1.0f, 1e-4f);
    EXPECT_TRUE(l.truck2->position() == truck2At);

    l.gm->phase = GamePhase::Second;
    InFixedStep([&] { l.pm->MoveTruck(100); });
    EXPECT_NEAR(l.truck1->position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(l.truck2->position().x, 1.0f, 1e-4f);
    const Quaternion arrowAt = l.arrow->rotation();
    InFixedStep([&] { l.pm->RotateArrow(10); });
    EXPECT_TRUE(l.arrow->rotation() == arrowAt);
    EXPECT_FALSE(l.arrow2->rotation() == Quaternion::Euler(90, 0, 0));

    l.gm->phase = GamePhase::Third;
    const Quaternion arrow2At = l.arrow2->rotation();
    InFixedStep([&] {
        l.pm->MoveTruck(100);
        l.pm->RotateArrow(10);
    });
    EXPECT_NEAR(l.truck2->position().x, 1.0f, 1e-4f);
    EXPECT_TRUE(l.arrow2->rotation() == arrow2At);
}

// The arrow rests a quarter turn about x (quaternion x = cos 45). A turn of a about its own up
// axis gives x = cos 45 cos(a/2): the turn is refused once x would be 0.67 or less, about 37.3
// degrees either way, and the arrow stays at the last rotation that passed.
TEST_F(PlayerManagerTest, AnAimingArrowStopsAtItsLimitAndTurnsBack) {
    Level l = BuildLevel({.aiming = true});
    Frames(1);
    Tap();
    const float limit = 2.0f * std::acos(0.67f / std::cos(Mathf::PI / 4)) * Mathf::Rad2Deg;
    ASSERT_NEAR(limit, 37.3f, 0.1f);
    const Quaternion rest = l.arrow->rotation();
    for (float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(sign);
        l.arrow->setRotation(rest);
        // 5 px a tick at 10 degrees per px per second over 0.02 s: 1 degree a tick.
        for (int i = 0; i < 60; ++i) InFixedStep([&] { l.pm->RotateArrow(5.0f * sign); });
        const float turned = Quaternion::Angle(rest, l.arrow->rotation());
        EXPECT_GT(turned, limit - 1.01f);
        EXPECT_LE(turned, limit + 1e-3f);
        EXPECT_GT(l.arrow->rotation().x, 0.67f);

        // A drag that would pass the limit in one tick leaves the arrow where it was.
        const Quaternion atLimit = l.arrow->rotation();
        InFixedStep([&] { l.pm->RotateArrow(5.0f * sign); });
        EXPECT_TRUE(l.arrow->rotation() == atLimit);

        // Dragging back turns it again.
        for (int i = 0; i < 10; ++i) InFixedStep([&] { l.pm->RotateArrow(-5.0f * sign); });
        EXPECT_NEAR(Quaternion::Angle(rest, l.arrow->rotation()), turned - 10.0f, 0.05f);
    }
}
