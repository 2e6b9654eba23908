// The drag input: presses and drags on the touch area, the threshold, the physics-tick drive of the
// launcher, and what touches do in each state and phase.
#include "tests/game/logs/LogsFixture.h"

class InputManagerTest : public LogsTest {
protected:
    // Press, then pass the drag threshold: the drag begins at `begin`.
    void BeginDrag(Vector2 down, Vector2 begin) {
        Pointer(PointerPhase::Down, down);
        Pointer(PointerPhase::Move, begin);
        Frames(1);
    }
    void MoveTo(Vector2 p) { Pointer(PointerPhase::Move, p); }
};

TEST_F(InputManagerTest, ATapStartsTheLevelAndTheShootingButMovesNothing) {
    Level l = BuildLevel();
    Frames(1);
    const Vector3 truckAt = l.truck1->position();
    Tap();
    EXPECT_EQ(l.gm->gameState, GameState::InGame);
    EXPECT_EQ(l.gm->phase, GamePhase::First);
    EXPECT_TRUE(l.pm->isCreating);
    EXPECT_FALSE(l.input->dragging);
    Step(0.5);
    EXPECT_TRUE(l.truck1->position() == truckAt);
    EXPECT_EQ(Events("state").size(), 2u);  // MainMenu at set-up, InGame on the touch
    EXPECT_TRUE(l.truck1->gameObject()->GetComponent<Animator>()->IsTriggerSet("open"));
}

TEST_F(InputManagerTest, ADragStartedInTheMainMenuStartsTheLevelAndSteersAtOnce) {
    Level l = BuildLevel();
    Frames(1);
    // Down at 270; the drag begins at 290 (20 px past the press); the pointer then goes to 390.
    BeginDrag({270, 300}, {290, 300});
    EXPECT_EQ(l.gm->gameState, GameState::InGame);
    EXPECT_TRUE(l.pm->isCreating);
    EXPECT_TRUE(l.input->dragging);
    MoveTo({390, 300});
    Step(0.2);
    // Measured from where the drag began: 100 px x 0.5 x 0.02 s.
    EXPECT_NEAR(l.truck1->position().x, 1.0f, 1e-4f);
    Pointer(PointerPhase::Up, {390, 300});
    Frames(1);
    EXPECT_FALSE(l.input->dragging);
    MoveTo({500, 300});  // the finger is gone: nothing moves
    Step(0.2);
    EXPECT_NEAR(l.truck1->position().x, 1.0f, 1e-4f);
}

// The drag begins only once the pointer is more than the threshold away from where it went down.
TEST_F(InputManagerTest, TheDragBeginsPastTheThreshold) {
    struct Case {
        float threshold;
        Vector2 move;  // from the press
        bool drags;
    };
    const Case cases[] = {
        {10, {10, 0}, false},  // exactly the threshold is not past it
        {10, {10.5f, 0}, true},
        {10, {0, -11}, true},  // any direction counts towards the threshold
        {10, {6, 8}, false},   // 10 px diagonally
        {30, {20, 0}, false},  // a scene may set its own
        {0, {0.5f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " move " << c.move.x << "," << c.move.y);
        Restart();
        Level l = BuildLevel();
        l.input->dragThreshold = c.threshold;
        Frames(1);
        BeginDrag({270, 300}, Vector2{270, 300} + c.move);
        EXPECT_EQ(l.input->dragging, c.drags);
    }
}

TEST_F(InputManagerTest, SeveralPhysicsTicksInOneFrameShareOneMove) {
    Level l = BuildLevel();
    Frames(1);
    BeginDrag({270, 300}, {290, 300});
    MoveTo({390, 300});
    Engine::Get().Frame(0.06);  // three fixed steps in one frame
    EXPECT_NEAR(l.truck1->position().x, 1.0f, 1e-4f) << "the first tick gets the whole move, the others none";
}

// The drag reaches the truck by the press's own events: a second finger moving elsewhere on the
// screen neither steers nor makes the first finger's next move jump.
TEST_F(InputManagerTest, OnlyTheFingerThatStartedTheDragSteers) {
    Level l = BuildLevel();
    Frames(1);
    BeginDrag({270, 300}, {290, 300});
    const Vector3 truckAt = l.truck1->position();
    Input::QueuePointer({PointerPhase::Down, {100, 600}, 1});
    Input::QueuePointer({PointerPhase::Move, {500, 600}, 1});
    Step(0.2);
    EXPECT_TRUE(l.truck1->position() == truckAt) << "the second finger moved the truck";
    MoveTo({390, 300});
    Step(0.2);
    EXPECT_NEAR(l.truck1->position().x, truckAt.x + 1.0f, 1e-4f) << "100 px of the first finger x 0.5 x 0.02 s";
}

TEST_F(InputManagerTest, APurelyVerticalDragDoesNothing) {
    Level l = BuildLevel();
    Frames(1);
    const Vector3 truckAt = l.truck1->position();
    BeginDrag({270, 300}, {270, 340});
    EXPECT_TRUE(l.input->dragging);
    MoveTo({270, 700});
    Step(0.3);
    EXPECT_TRUE(l.truck1->position() == truckAt);
}

TEST_F(InputManagerTest, InAimingModeADragTurnsTheArrow) {
    Level l = BuildLevel({.aiming = true});
    Frames(1);
    const Vector3 truckAt = l.truck1->position();
    const Quaternion rest = l.arrow->rotation();
    BeginDrag({270, 300}, {290, 300});
    MoveTo({300, 300});  // 10 px x 10 degrees per px per s x 0.02 s: 2 degrees
    Step(0.2);
    EXPECT_NEAR(Quaternion::Angle(rest, l.arrow->rotation()), 2.0f, 0.01f);
    EXPECT_TRUE(l.truck1->position() == truckAt);
}

// Once the level is in its third phase, or won or lost, touches and drags change nothing.
TEST_F(InputManagerTest, TouchesAndDragsDoNothingInTheThirdPhaseOrAfterTheEnd) {
    struct Case {
        const char* name;
        GamePhase phase;
        GameState state;
    };
    const Case cases[] = {
        {"third phase", GamePhase::Third, GameState::InGame},
        {"lost in the second phase", GamePhase::Second, GameState::Lose},
        {"won in the third phase", GamePhase::Third, GameState::Win},
        {"won early in the first phase", GamePhase::First, GameState::Win},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Level l = BuildLevel();
        Frames(1);
        l.gm->phase = c.phase;
        l.gm->gameState = c.state;
        l.pm->isReadyForPhase2 = true;
        const Vector3 truck1At = l.truck1->position(), truck2At = l.truck2->position();
        BeginDrag({270, 300}, {290, 300});
        MoveTo({390, 300});
        Step(0.3);
        Pointer(PointerPhase::Up, {390, 300});
        Frames(1);
        EXPECT_FALSE(l.pm->isCreating);
        EXPECT_EQ(l.gm->gameState, c.state);
        EXPECT_TRUE(l.truck1->position() == truck1At);
        EXPECT_TRUE(l.truck2->position() == truck2At);
    }
}

TEST_F(InputManagerTest, APressOutsideTheTouchAreaIsIgnored) {
    Level l = BuildLevel();
    l.input->touchAreaMax = {1.0f, 0.5f};  // the lower half of the screen
    Frames(1);
    Tap({270, 800});
    EXPECT_EQ(l.gm->gameState, GameState::MainMenu);
    Tap({270, 200});
    EXPECT_EQ(l.gm->gameState, GameState::InGame);
}

TEST_F(InputManagerTest, OnlyTheFirstDragInputCountsAndAGoneOneHearsNothing) {
    Level l = BuildLevel();
    GameObject* extra = GameObject::Create("SecondTouchArea");
    extra->AddComponent<InputManager>();
    Frames(1);
    EXPECT_EQ(InputManager::sharedInstance.get(), l.input);
    EXPECT_EQ(extra->GetComponent<InputManager>(), nullptr) << "the duplicate removes only itself";
    EXPECT_NE(GameObject::Find("SecondTouchArea"), nullptr);

    Destroy(l.input->gameObject());
    Frames(1);
    ASSERT_FALSE(InputManager::sharedInstance);
    Tap();  // the listener of the destroyed component must stay quiet
    EXPECT_EQ(l.gm->gameState, GameState::MainMenu);
}

// After the hand-over the second truck is ready 2 s later: a touch before that starts nothing,
// though a drag already moves truck 2; the first touch after it starts truck 2.
TEST_F(InputManagerTest, TheSecondTruckStartsOnTheFirstTouchAfterItIsReady) {
    Level l = BuildLevel();
    Frames(1);
    Tap();
    // Three logs caught in the gathering stack, then the level is handed over.
    Step(1.0);
    for (int i = 0; i < 3; ++i) l.second->woodPieces.push_back(DropLog(l, {20, 5, 0}));
    l.pm->StopCreateAndShootWood();
    l.gm->SwitchToSecondPhase();
    ASSERT_EQ(l.gm->phase, GamePhase::Second);
    EXPECT_TRUE(l.truck2->gameObject()->GetComponent<Animator>()->IsTriggerSet("ready"));

    Step(1.5);
    const Vector3 truck2At = l.truck2->position();
    BeginDrag({270, 300}, {290, 300});
    EXPECT_FALSE(l.pm->isCreating) << "not ready yet";
    MoveTo({390, 300});
    Step(0.2);
    Pointer(PointerPhase::Up, {390, 300});
    Frames(1);
    EXPECT_NEAR(l.truck2->position().x, truck2At.x + 1.0f, 1e-4f) << "the drag moves truck 2 all the same";

    Step(0.5);
    ASSERT_TRUE(l.pm->isReadyForPhase2);
    Tap();
    EXPECT_TRUE(l.pm->isCreating);
    EXPECT_TRUE(l.truck2->gameObject()->GetComponent<Animator>()->IsTriggerSet("open"));
    Step(1.1);
    const auto shots = Events("shot");
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.back()["phase"], "Second");
    EXPECT_EQ(shots.back()["remaining"], 2);
}
